#pragma once

#include "core/platform/save_file_dialog.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

// The folder the program's file dialogs open in: the user's documents folder, or the home
// folder when there is none (never the process's working directory).
QString fileDialogStartFolder();

// The save dialog of the desktop: a QFileDialog over `window` (the system's own where the
// platform has one), opened in fileDialogStartFolder, offering every file type and
// asking before it replaces a file; the bytes are written durably (writeFileDurably). Call on
// the UI thread.
class QtSaveFileDialog : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget *window) : _window(window) {}

    void save(const QString &title, const QString &suggestedName, const QByteArray &bytes, Done done) override;

private:
    QPointer<QWidget> _window;
};

} // namespace orvel
