/*
 * Shows a deleted document read-only and offers to bring it back. The restore is a function given
 * from outside that answers through a callback, so the dialog moves between waiting, failed and
 * done: `_restoreDocument` sets the flags and `_refresh` turns them into text, colour and button
 * states. Success pops `true`, while failure leaves the dialog open for another try. Of the two
 * functions at the end, the second supplies a restore bound to an archive store and opens the
 * dialog through the first.
 */
#include "features/shared/recovery/creator_archived_document_dialog.h"

#include "features/shared/recovery/creator_document_snapshot_preview.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <tuple>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kArchivedWidth = 900;
constexpr int kArchivedMaxHeight = 720;
const QString kArchivedKey = u"creator-archived-document-"_s;
const QString kArchivedExplanation =
    u"Bu önizleme belgeyi değiştirmez. “İçeriği geri getir” metni, sütunları ve süre geçmişini koruyarak kaydı aktif "
    u"listeye döndürür; Sync açıksa diğer cihazlara da yansır. Taslaklar ve sürüm geçmişi, geri getirdikten sonra "
    u"editördeki “Kurtarma ve geçmiş” menüsündedir."_s;
const QString kArchivedRestoreFailed =
    u"İçerik geri getirilemedi. Belge veya oturum değişmiş olabilir; kapatıp önizlemeyi yeniden açın. Kayıtlar "
    u"değiştirilmedi."_s;

// `_restoring` holds while an answer is awaited and `_failed` after an unsuccessful one; the two
// are never set together.
class CreatorArchivedDocumentDialog : public QDialog {
public:
    CreatorArchivedDocumentDialog(QWidget *root, DocumentRevisionSnapshot snapshot,
                                  std::function<void(RecoveryAnswer<bool>)> restore, DialogPop<bool> pop)
        : QDialog(root), _restoreAction(std::move(restore)), _pop(std::move(pop))
    {
        setObjectName(kArchivedKey + u"dialog"_s);
        setWindowTitle(u"Silinen içerik"_s);
        auto *title = new QLabel(u"Silinen içerik"_s);
        QFont large = title->font();
        large.setPixelSize(22);
        title->setFont(large);
        _text = recoveryDialogNote(kArchivedKey + u"text"_s, kArchivedExplanation);
        QScrollArea *textScroll = recoveryScrollArea(_text);
        // Both buttons must be assigned before the constructor's closing `_refresh`, which
        // dereferences them.
        std::tie(_cancel, _restore) = recoveryDialogActions(this, kArchivedKey, kArchivedKey + u"restore"_s,
                                                                   [this] { _restoreDocument(); });

        // A root 600 px high gives 568; from 752 on the height stays at 720, and a root under 32
        // gives 0 rather than a negative height.
        const int height = std::clamp(root->height() - 32, 0, kArchivedMaxHeight);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        column->addWidget(title);
        // The text and the preview share the free height one to four.
        column->addWidget(textScroll, 1);
        column->addWidget(recoveryDialogDivider());
        column->addWidget(new CreatorDocumentSnapshotPreview(std::move(snapshot)), 4);
        column->addLayout(dialogActionRow({_cancel, _restore}));
        // Caps the explanation at a fifth of the dialog, 113 px for a height of 568, but never
        // caps it below 48.
        textScroll->setMaximumHeight(std::max(48, height / 5));
        resize(std::min(kArchivedWidth, root->width()), height);
        _refresh();
    }

    // Escape and the window's close arrive here, so neither can end the dialog while a restore is
    // running.
    void reject() override
    {
        if (!_restoring)
            QDialog::reject();
    }

private:
    void _restoreDocument()
    {
        if (_restoring)
            return;
        _restoring = true;
        _failed = false;
        // The waiting state is shown before the action starts, so an action that answers at once
        // still has the last word on the flags and texts.
        _refresh();
        // The answer may come after the dialog has been destroyed; the guarded pointer is then
        // null and the answer is dropped.
        const QPointer<CreatorArchivedDocumentDialog> alive(this);
        _restoreAction([alive](std::optional<bool> restored, std::exception_ptr failure) {
            if (!alive)
                return;
            // Cleared before either outcome, because `reject` ignores requests to close while it
            // is set.
            alive->_restoring = false;
            // An answer without a value counts as a failure, just as an exception does.
            if (!failure && restored) {
                alive->_pop(true);
                return;
            }
            alive->_failed = true;
            alive->_refresh();
        });
    }

    void _refresh()
    {
        _text->setText(_failed ? kArchivedRestoreFailed : kArchivedExplanation);
        // The normal colour comes from the dialog's palette, since the label's own may still hold
        // the error colour of the previous attempt.
        QPalette colours = _text->palette();
        colours.setColor(QPalette::WindowText, _failed ? OrvelTheme::of(palette()).error()
                                                       : palette().color(QPalette::WindowText));
        _text->setPalette(colours);
        _cancel->setEnabled(!_restoring);
        _restore->setEnabled(!_restoring);
        _restore->setText(_restoring ? u"Geri getiriliyor…"_s : u"İçeriği geri getir"_s);
        _restore->setIcon(orvelIcon(_restoring ? OrvelIcon::schedule : OrvelIcon::restoreFromTrash, OrvelTheme::onPrimary()));
    }

    std::function<void(RecoveryAnswer<bool>)> _restoreAction;
    DialogPop<bool> _pop;
    bool _restoring = false;
    bool _failed = false;
    QLabel *_text;
    QPushButton *_cancel;
    QPushButton *_restore;
};

} // namespace

QDialog *showCreatorArchivedDocumentDialog(QWidget *context, DocumentRevisionSnapshot snapshot,
                                           std::function<void(RecoveryAnswer<bool> done)> restore,
                                           std::function<void(bool restored)> onResult)
{
    // The builder moves the snapshot and the action out of its captures, so it can make only one
    // dialog.
    return showOrvelDialog<bool>(
        context,
        [snapshot = std::move(snapshot), restore = std::move(restore)](QWidget *root, DialogPop<bool> pop) mutable
        -> QDialog * { return new CreatorArchivedDocumentDialog(root, std::move(snapshot), std::move(restore), std::move(pop)); },
        [onResult = std::move(onResult)](std::optional<bool> restored) { onResult(restored.value_or(false)); });
}

QDialog *showCreatorArchivedDocument(QWidget *context, CreatorArchiveRecoveryPort &store,
                                     const CreatorArchivedDocumentPreview &preview,
                                     std::function<void(bool restored)> onResult)
{
    // `store` is captured by reference and used when the restore runs, so it must outlive the
    // dialog. The preview is copied because the caller's may be gone by then.
    return showCreatorArchivedDocumentDialog(
        context, preview.snapshot,
        [&store, preview](RecoveryAnswer<bool> done) {
            // Reaching `true` means that the store's restore returned without throwing.
            answerRecovery(done, [&] {
                store.restore(preview);
                return true;
            });
        },
        std::move(onResult));
}

} // namespace orvel
