#pragma once

#include "features/shared/recovery/recovery_paged_list.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {

// What the dialogs that copy a record out of a recovery store share (the drafts of deleted
// ideas, the sync conflicts): a header with its close button, notes, the list beside its preview,
// the copy's error line and "Vazgeç" beside the copy action. While busy the dialog stays open;
// once it closes, no page load or read that is still out may answer.
class RecoveryCopyDialog : public QDialog {
public:
    void reject() override;
    void done(int result) override;

protected:
    struct Frame {
        QString title;
        int padding = 20;
        QSize size;
        // A dialog too small for its parts scrolls them, the list and preview at least this high.
        bool scrolls = false;
        int minimumBodyHeight = 0;
        QString copyError;
        std::function<void()> copy;
    };

    RecoveryCopyDialog(QWidget *root, QString key);

    // Lays the frame out: `leading` before the title (a way back to the list), the notes, a
    // divider, `body`, the copy error line and then `messages`, above the closing pair.
    void buildFrame(const Frame &frame, QWidget *leading, const std::vector<QWidget *> &notes, QWidget *body,
                    const std::vector<QWidget *> &messages = {});
    virtual bool busy() const = 0;

    const QString _key;
    std::unique_ptr<RecoveryPagedList> _paged;
    quint64 _readGeneration = 0;
    QToolButton *_close = nullptr;
    QLabel *_copyError = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_copy = nullptr;
};

} // namespace orvel
