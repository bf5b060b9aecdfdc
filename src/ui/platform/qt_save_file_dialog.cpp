/*
 * Asks for a target file and writes the bytes there. save() returns once the dialog is open; the
 * finished handler does the rest and gives `done` the path, the exception of a failed write, or
 * neither when the user cancelled.
 */
#include "ui/platform/qt_save_file_dialog.h"

#include "core/platform/durable_file_write.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace orvel {

QString fileDialogStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void QtSaveFileDialog::save(const QString &title, const QString &suggestedName, const QByteArray &bytes, Done done)
{
    auto *dialog = new QFileDialog(_window, title);
    dialog->setObjectName(u"orvel-save-file-dialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"Tüm dosyalar (*)"_s);
    dialog->setDirectory(fileDialogStartFolder());
    dialog->selectFile(suggestedName);
    // Holds its own copies of `bytes` and `done`, since save() has returned by the time this runs.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, bytes, done = std::move(done)](int result) {
        const QString path = dialog->selectedFiles().value(0);
        if (result != QDialog::Accepted || path.isEmpty()) {
            done(std::nullopt, nullptr);
            return;
        }
        try {
            writeFileDurably(path, bytes);
        } catch (...) {
            done(std::nullopt, std::current_exception());
            return;
        }
        // Outside the try block, so an exception from `done` itself is not taken for a failed
        // write.
        done(path, nullptr);
    });
    dialog->open();
}

} // namespace orvel
