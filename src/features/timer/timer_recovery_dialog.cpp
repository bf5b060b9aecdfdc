/*
 * Reads the focus timer's recovery state and, when there is one, shows it in a dialog that can be
 * answered with keep, retry or discard. One function builds the window from a copy of the state,
 * and its buttons send an action back through the pop callback. The result callback then runs the
 * matching controller call and turns its outcome, exceptions included, into one message on the
 * page. Nothing touches the protected record before that callback runs.
 */
#include "features/timer/timer_recovery_dialog.h"

#include "features/shared/texts/error_text.h"
#include "features/timer/timer_record_editor.h"
#include "features/timer/timer_texts.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Keeping the record has no value here: that button rejects the dialog, and the result callback
// returns early on an empty action.
enum class TimerRecoveryAction { retry, discard };

QDialog *recoveryDialog(QWidget *root, const FocusTimerRecoveryState &recovery, DialogPop<TimerRecoveryAction> pop)
{
    auto *dialog = new QDialog(root);
    dialog->setObjectName(u"active-timer-recovery"_s);
    dialog->setWindowTitle(u"Kronometre kaydı korunuyor"_s);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto *title = new QLabel(u"Kronometre kaydı korunuyor"_s);
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);
    column->addWidget(title);
    QStringList lines{recovery.message, u"Hedef: "_s + recovery.targetTitleSnapshot,
                      u"Kaydedilmiş süre: "_s + formatTimerDuration(recovery.elapsed.count())};
    if (recovery.startedAt)
        lines << u"Başlangıç: "_s + formatTimerDateTime(*recovery.startedAt);
    lines << u"“Korunan kaydı kaldır” yalnız bu yerel aktif kaydı siler; geçmişe süre eklemez. Bu işlem geri alınamaz."_s;
    int number = 0;
    for (const QString &line : lines) {
        auto *text = new QLabel(line);
        text->setObjectName(u"active-timer-recovery-line-%1"_s.arg(number++));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    auto *keep = new QPushButton(u"Kayıt kalsın"_s);
    keep->setObjectName(u"active-timer-recovery-keep"_s);
    styleTextDialogAction(*keep);
    auto *retry = new QPushButton(u"Yeniden dene"_s);
    retry->setObjectName(u"active-timer-recovery-retry"_s);
    auto *discard = new QPushButton(u"Korunan kaydı kaldır"_s);
    discard->setObjectName(u"active-timer-recovery-discard"_s);
    styleFilledDialogAction(*discard, false);
    // Retry and discard each capture their own copy of `pop`, because the parameter is gone once
    // this function has returned and the clicks come later.
    QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(retry, &QPushButton::clicked, dialog, [pop] { pop(TimerRecoveryAction::retry); });
    QObject::connect(discard, &QPushButton::clicked, dialog, [pop] { pop(TimerRecoveryAction::discard); });
    column->addSpacing(8);
    column->addLayout(dialogActionRow({keep, retry, discard}));
    dialog->setMaximumWidth(560);
    return dialog;
}

} // namespace

void showActiveTimerRecoveryDialog(QWidget *page, const ProviderContainer &container)
{
    const std::optional<FocusTimerRecoveryState> recovery = container.read(focusTimerProvider).recovery();
    if (!recovery)
        return showTimerEditorMessage(page, u"Kurtarma bekleyen kronometre kaydı yok."_s);
    // The page can be destroyed while the dialog is open; the QPointer then turns null instead of
    // dangling.
    const QPointer<QWidget> alive(page);
    // The builder owns a copy of the recovery state, but the result callback holds `container` by
    // reference, so the container must outlive the dialog.
    showOrvelDialog<TimerRecoveryAction>(
        page,
        [recovery = *recovery](QWidget *root, DialogPop<TimerRecoveryAction> pop) {
            return recoveryDialog(root, recovery, std::move(pop));
        },
        [alive, &container](std::optional<TimerRecoveryAction> action) {
            if (!action || !alive)
                return;
            FocusTimerController &timer = *container.controller(focusTimerProvider);
            // Each call names its own failure: a retry that fails did not remove anything.
            const bool retrying = *action == TimerRecoveryAction::retry;
            QString message;
            try {
                // A retry that returns false is an ordinary outcome with its own message; only an
                // exception reaches the catch below.
                if (retrying)
                    message = timer.retryRecoveryTimer() ? u"Korunan kronometre yeniden açıldı."_s
                                                         : u"Kayıt hâlâ kurtarma bekliyor; hiçbir veri değiştirilmedi."_s;
                else {
                    // The removal gives no result to test: reaching the next line means it did not
                    // throw.
                    timer.discardRecoveryTimer();
                    message = u"Korunan aktif kronometre kaydı kaldırıldı."_s;
                }
            } catch (...) {
                // The current exception has to be read inside the handler, and catching everything
                // keeps it from travelling into Qt's event loop.
                message = (retrying ? u"Korunan kronometre yeniden açılamadı: "_s
                                    : u"Korunan kronometre kaydı kaldırılamadı: "_s)
                          + errorText(std::current_exception());
            }
            // Tested again because the controller call ran since the first check and the page may
            // have gone in the meantime.
            if (alive)
                showTimerEditorMessage(alive, message);
        },
        {.barrierDismissible = false});
}

} // namespace orvel
