/*
 * Draws one settings card for a sync account and runs the actions offered on it. The body is
 * thrown away and built anew from the controller's current state each time the controller or the
 * interval service notifies a listener, and after a palette change, so button handlers do not
 * update the body's widgets themselves. Most actions take a guard that records the controller's
 * action generation, then move through dialogs and asynchronous controller calls, asking the guard
 * again before going on; an answer that comes too late is dropped. Closing messages go to a snack
 * bar, which is not part of the rebuilt body. File choosing, page opening, the data-changed hook
 * and the interval controller come in as services, and an absent one switches its feature off.
 */
#include "features/settings/sync_account_settings_card.h"

#include "features/settings/sync_account_dialogs.h"
#include "features/settings/sync_account_entry_panel.h"
#include "features/settings/sync_audit_events.h"
#include "features/settings/sync_credentials_dialog.h"
#include "features/settings/sync_registration_code_dialog.h"
#include "features/settings/sync_status_presentation.h"
#include "features/shared/widgets/alert_dialog.h"
#include "sync/config/sync_device_label.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/platform/qt_save_file_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {

namespace {

constexpr auto kSyncCardSnackDuration = 4000ms;

// Returned without a parent; the layout it is added to hands it to that layout's widget. The
// colour is written into the style sheet as a fixed value, so the label does not follow a later
// palette change by itself and relies on the card being rebuilt.
QLabel *syncMutedLabel(const QString &text, const QPalette &palette, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: %1;"_s.arg(OrvelTheme::of(palette).colors().mutedText.name()));
    return label;
}

QPushButton *syncCardButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QFrame *syncDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Revocation wins over everything else: a revoked device shows neither the "this device" prefix
// nor its last connection, even if it is the current one.
QString deviceSubtitle(const SyncDevice &device)
{
    if (device.revokedAt)
        return u"İptal edildi"_s;
    return (device.isCurrent ? u"Bu cihaz · "_s : QString()) + u"Son bağlantı "_s + syncLocalDateTime(device.lastSeenAt);
}

// With 2 active devices, a limit of 5 and an unverified address, the line reads as the address
// followed by " · 2/5 cihaz · E-posta doğrulanmadı". An account without credentials returns early,
// so its device count never appears here.
QString accountLine(const SyncAccount &account)
{
    if (!account.hasCredentials)
        return u"Bu deneme hesabı henüz e-posta ve parolayla korunmuyor."_s;
    QString line = account.email.value_or(QString()) + u" · "_s + QString::number(account.activeDeviceCount) + u"/"_s +
                   QString::number(account.deviceLimit) + u" cihaz"_s;
    if (!account.emailVerified)
        line += u" · E-posta doğrulanmadı"_s;
    return line;
}

// Wording of one yes/no question. The name becomes the dialog's object name and is not shown;
// confirmText labels the confirming button, while the cancel label is the same for every question.
struct Confirmation {
    QString name;
    QString title;
    QString text;
    QString confirmText;
};

// Returns without the answer; the callback runs later, and only after an explicit yes. The
// question and the callback are held by value because the caller's own copies may be gone by then.
void confirm(QWidget *context, const Confirmation &question, std::function<void()> confirmed)
{
    showOrvelDialog<bool>(
        context,
        [question](QWidget *root, DialogPop<bool> pop) {
            auto *dialog = new AlertDialog(root, question.title, u"Vazgeç"_s, question.confirmText);
            dialog->setObjectName(question.name);
            auto *text = new QLabel(question.text);
            text->setWordWrap(true);
            dialog->content()->addWidget(text);
            // Each button closes the dialog by popping its answer. With the dialog as context
            // object, the connection ends together with it.
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            return dialog;
        },
        [confirmed = std::move(confirmed)](std::optional<bool> answer) {
            // An empty optional does not equal true, so a dialog closed without an answer counts
            // as a refusal, just like the cancel button.
            if (answer == true)
                confirmed();
        });
}

} // namespace

// The desktop set of services. Both arguments are moved into the result; a null interval is
// allowed and leaves the interval drop-down out of the card.
SyncAccountCardServices desktopSyncAccountCardServices(std::function<void()> onDataChanged,
                                                       std::shared_ptr<SyncIntervalController> interval)
{
    return {
        .onDataChanged = std::move(onDataChanged),
        .chooseExportPath =
            [](QWidget *card, const QString &title, const QString &suggestedName,
               std::function<void(std::optional<QString>)> chosen) {
                // The parent is the card's window rather than the card, so the dialog can outlive
                // the card. The callback may therefore run with no card left, and the caller has
                // to check for that.
                auto *dialog = new QFileDialog(card->window(), title, fileDialogStartFolder());
                // Nobody keeps a pointer to the dialog, so closing it is what frees it.
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->setAcceptMode(QFileDialog::AcceptSave);
                // A name typed without an extension gets one: "backup" becomes "backup.ndjson".
                dialog->setDefaultSuffix(u"ndjson"_s);
                dialog->setNameFilter(u"NDJSON (*.ndjson)"_s);
                dialog->selectFile(suggestedName);
                // Shared by the two handlers below so that the callback gets one answer.
                // fileSelected sets it and passes the path on; the finished handler reports
                // nullopt only if no file was selected. This depends on fileSelected arriving
                // before finished.
                auto answered = std::make_shared<bool>(false);
                QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, answered](const QString &file) {
                    *answered = true;
                    chosen(file.isEmpty() ? std::nullopt : std::optional(file));
                });
                QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, answered](int) {
                    if (!*answered)
                        chosen(std::nullopt);
                });
                // Does not block: the function returns at once and the answer arrives through the
                // signals connected above, which is why they are connected first.
                dialog->open();
            },
        .openPage =
            [](QWidget *card, QWidget *page) {
                // The window flag makes the page a top-level window of its own, while the card's
                // window still owns it. Changing the parent hides a widget, so the show() below is
                // needed.
                page->setParent(card->window(), Qt::Window);
                // Closing the page frees it; otherwise it would stay allocated until the owning
                // window is destroyed.
                page->setAttribute(Qt::WA_DeleteOnClose);
                page->resize(card->window()->size());
                page->show();
            },
        .interval = std::move(interval),
    };
}

// The time is converted to UTC first, so the trailing Z in the name is true wherever the user is.
QString SyncAccountSettingsCard::exportFileName(const Instant &at)
{
    const Instant utc = at.toUtc();
    const QChar zero(u'0');
    // Each arg() fills the lowest-numbered marker still left, so the order of the calls is the
    // order in the name. Fields are zero-padded to a fixed width: month 3 gives "03" and 9:05:02
    // gives "T090502Z", which makes names sort by time.
    return u"orvel-account-export-%1%2%3T%4%5%6Z.ndjson"_s.arg(utc.year(), 4, 10, zero)
        .arg(utc.month(), 2, 10, zero)
        .arg(utc.day(), 2, 10, zero)
        .arg(utc.hour(), 2, 10, zero)
        .arg(utc.minute(), 2, 10, zero)
        .arg(utc.second(), 2, 10, zero);
}

// Everything behind the card: its collaborators, the replaceable body and the action flows. The
// card owns it through a unique_ptr, so the reference back to the card stays valid as long as this
// object exists.
struct SyncAccountSettingsCard::Impl {
    SyncAccountSettingsCard &card;
    std::shared_ptr<SyncAccountController> controller;
    SyncAccountCardServices services;
    // Permanent outer layout. It holds the current body at index 0 and a stretch after it; only
    // the body is ever replaced.
    QVBoxLayout *column = nullptr;
    // Root of everything rebuild() creates. Pointers to widgets below it are good only until the
    // next rebuild.
    QWidget *body = nullptr;
    // Registration number from the controller, needed by the destructor to unregister.
    int listener = 0;
    // Stays 0 and unused when there is no interval service; the destructor tests the same
    // condition as the constructor.
    int intervalListener = 0;
    // True while a rebuild after a palette change is queued, so that a burst of such events leads
    // to one rebuild.
    bool restylePending = false;

    // The generation an action started under; every later step asks it again.
    struct Guard {
        // Both references are weak, so a dialog or pending call holding a guard keeps neither the
        // card nor the controller alive. The QPointer turns null when the card is destroyed.
        QPointer<SyncAccountSettingsCard> card;
        std::weak_ptr<SyncAccountController> controller;
        qint64 generation = 0;

        // The weaker test, for steps that follow a call which moves the generation on by itself.
        // There accepts() would refuse a flow that is still wanted, and all that matters is that a
        // card is left to show the next step.
        bool mounted() const { return !card.isNull(); }
        bool accepts() const
        {
            // True only if the card exists, the controller exists and it still accepts the
            // recorded generation. Callers that dereference controller.lock() without a null test
            // do so right after this returned true.
            const auto c = controller.lock();
            return card && c && c->acceptsAction(generation);
        }
        void snack(const QString &message) const
        {
            // Asks for the card only, not for the generation: a completed action may have moved
            // the generation on, and its message should still appear.
            if (card)
                SnackBarOverlay::of(card).showMessage(message, kSyncCardSnackDuration);
        }
        // A flow's closing message, once its last call reports success.
        void snackOnSuccess(const UiFuture<bool> &result, const QString &message) const
        {
            // The result is captured in its own callback so it can be read there, and the guard is
            // copied because the original may be a temporary in a dialog handler. hasError() comes
            // before get(). An error or a false result shows no message here.
            result.whenDone([result, guard = *this, message] {
                if (!result.hasError() && result.get())
                    guard.snack(message);
            });
        }
    };
    // Takes a snapshot of the generation and tests it at once. An empty result means the
    // controller takes no action now, and callers then return before opening any dialog.
    std::optional<Guard> startAction() const
    {
        Guard guard{&card, controller, controller->actionGeneration()};
        return guard.accepts() ? std::optional(guard) : std::nullopt;
    }

    // False during recovery, while loading and while busy. This one test disables the card's
    // action buttons and drop-down and also makes the header show its spinner.
    bool idle() const
    {
        const SyncAccountState &s = controller->state();
        return !s.recovery && s.phase != SyncAccountPhase::loading && s.phase != SyncAccountPhase::busy;
    }

    void rebuild();
    QWidget *header(const SyncAccountState &state);
    QWidget *failureBox(const SyncAccountState &state, const SyncFailurePresentation &failure);
    QWidget *outboxBox(const SyncOutboxDiagnostics &diagnostics);
    QWidget *intervalChoice();
    QWidget *accountArea(const SyncAccountState &state);
    QWidget *deviceTile(const SyncDevice &device);
    QPushButton *action(const QString &name, const QString &text, std::function<void()> run) const;

    void syncNow();
    void credentialsAction(bool registration);
    void registrationLoop(Guard guard, SyncCredentials credentials, SyncRegistration registration);
    void claimAction();
    void pairAction();
    void showPairingCode();
    void emailVerificationAction();
    void changePasswordAction();
    void passwordResetAction();
    void passwordResetConfirmation(Guard guard, QString email);
    void revokeAction(const SyncDevice &device);
    void purgeAction(const SyncDevice &device);
    void deleteAccountAction();
    void accountExportAction();
    void auditEventsAction();
};

// The enabled state is fixed when the button is made. That is enough because a state change
// notifies the listener, which rebuilds the card and asks idle() again. The button has no parent
// until the caller puts it into a layout.
QPushButton *SyncAccountSettingsCard::Impl::action(const QString &name, const QString &text, std::function<void()> run) const
{
    QPushButton *button = syncCardButton(name, text, nullptr);
    button->setEnabled(idle());
    QObject::connect(button, &QPushButton::clicked, &card, std::move(run));
    return button;
}

// Replaces the whole body instead of patching it, so no widget can keep showing an older state.
// The order of the addWidget calls below is the order on screen.
void SyncAccountSettingsCard::Impl::rebuild()
{
    // One snapshot feeds all sections of this round, so header, boxes and account area agree with
    // each other. Only idle() goes back to the controller.
    const SyncAccountStatePtr state = controller->statePointer();
    // Deletes the old widgets with all their connections and takes them out of the layout at once.
    // On the first call body is null, and deleting null does nothing.
    delete body;
    body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    list->addWidget(header(*state));
    // Without an account there is no limit to read, so the text falls back to 5.
    const qint64 limit = state->account ? state->account->deviceLimit : 5;
    list->addWidget(syncMutedLabel(u"En fazla "_s + QString::number(limit) + u" cihaz. "_s +
                                   u"Orvel Sync (Bulut), sınırlı sayıda kullanıcı için 1 Ocak 2027’ye kadar ücretsizdir."_s,
                               card.palette(), u"sync-card-limit"_s));
    list->addWidget(syncMutedLabel(u"Bağlantı sorunları eşitlemeyi geciktirebilir; eşitlenmeyen değişikliklerin durumu "
                               u"burada gösterilir."_s,
                               card.palette()));
    // Does not depend on an account, so a failure is visible to a signed-out user as well.
    if (state->failure)
        list->addWidget(failureBox(*state, *state->failure));
    const SyncOutboxDiagnostics &d = state->diagnostics;
    // One positive count is enough: 0 failed, 0 dead and 3 blocked still shows the box. With all
    // three at zero it is left out altogether.
    if (state->account && (d.failedCount > 0 || d.deadLetterCount > 0 || d.blockedCount > 0))
        list->addWidget(outboxBox(d));
    if (services.interval)
        list->addWidget(intervalChoice());
    if (!state->account) {
        // The panel gets the opposite of idle(), since it is built anew for each state like the
        // rest. Signing in and registering share one flow and differ only in the flag.
        list->addWidget(new SyncAccountEntryPanel(
            !idle(), {
                         .onSignIn = [this] { credentialsAction(false); },
                         .onRegister = [this] { credentialsAction(true); },
                         .onPair = [this] { pairAction(); },
                         .onResetPassword = [this] { passwordResetAction(); },
                     }));
    } else {
        list->addWidget(accountArea(*state));
    }
    // Index 0 puts the body before the stretch added by the constructor, which keeps the content
    // at the top. Inserting also makes the card the body's parent.
    column->insertWidget(0, body);
    // A child added to a parent that is already visible does not appear at once by itself, as
    // happens on each rebuild after the first.
    body->show();
}

// The failure look follows the phase, whereas the failure box follows state.failure; they are
// separate conditions. Progress bar, account line and spinner each appear only when the state
// calls for them.
QWidget *SyncAccountSettingsCard::Impl::header(const SyncAccountState &state)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const OrvelTheme &theme = OrvelTheme::of(card.palette());
    const bool failed = state.phase == SyncAccountPhase::failure;
    auto *icon = new QLabel;
    icon->setObjectName(failed ? u"sync-card-icon-failure"_s : u"sync-card-icon"_s);
    icon->setPixmap(orvelIconPixmap(failed ? OrvelIcon::warning : OrvelIcon::cloudDone,
                                    failed ? theme.error() : theme.accentText(), 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(u"Orvel Sync · Deneysel Sync V1"_s);
    title->setObjectName(u"sync-card-title"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *summary = new QLabel(state.syncSummary());
    summary->setObjectName(u"sync-card-summary"_s);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    if (state.progress) {
        auto *bar = new QProgressBar;
        bar->setObjectName(u"sync-card-progress"_s);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        // The phase is turned into a fraction and scaled to the bar's 0 to 100 range; 0.5 gives
        // 50.
        bar->setValue(qRound(syncRunProgressValue(state.progress->phase) * 100));
        texts->addWidget(bar);
    }
    if (state.account) {
        auto *line = new QLabel(accountLine(*state.account));
        line->setObjectName(u"sync-card-account"_s);
        line->setWordWrap(true);
        // An account without credentials gets its warning text in the error colour.
        if (!state.account->hasCredentials)
            line->setStyleSheet(u"color: %1;"_s.arg(theme.error().name()));
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    if (!idle()) {
        auto *spinner = new QProgressBar;
        spinner->setObjectName(u"sync-card-spinner"_s);
        // An equal minimum and maximum of 0 makes Qt show a moving busy indicator instead of a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setFixedWidth(48);
        spinner->setTextVisible(false);
        row->addWidget(spinner, 0, Qt::AlignTop);
    }
    return box;
}

// Shows the advice and the code, plus at most one action button chosen by failure.action().
// Retrying also needs an account, since there is nothing to sync without one. Other action values
// leave just the text and the copy button.
QWidget *SyncAccountSettingsCard::Impl::failureBox(const SyncAccountState &state, const SyncFailurePresentation &failure)
{
    auto *box = new QFrame;
    box->setObjectName(u"sync-card-failure"_s);
    const OrvelTheme &theme = OrvelTheme::of(card.palette());
    // The rule names the frame by its object name because QLabel is itself a QFrame: a plain
    // QFrame rule would also paint the labels inside. The name set above and the one in the
    // selector must match.
    box->setStyleSheet(u"QFrame#sync-card-failure { background: %1; border-radius: 10px; }"_s.arg(
        mixColors(theme.colors().surface, theme.error(), 0.16).name()));
    auto *row = new QHBoxLayout(box);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::warning, theme.error(), 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *advice = new QLabel(failure.advice());
    advice->setWordWrap(true);
    texts->addWidget(advice);
    texts->addWidget(syncMutedLabel(failure.code(), card.palette(), u"sync-card-failure-code"_s));
    row->addLayout(texts, 1);
    if (failure.action() == SyncFailureAction::retryNow && state.account)
        row->addWidget(action(u"sync-card-retry-now"_s, u"Şimdi tekrar dene"_s, [this] { syncNow(); }));
    if (failure.action() == SyncFailureAction::signInAgain)
        row->addWidget(action(u"sync-card-sign-in-again"_s, u"Yeniden giriş yap"_s,
                              [this] { controller->prepareSignInAfterFailure(); }));
    auto *copy = new QToolButton;
    copy->setObjectName(u"sync-card-copy-summary"_s);
    copy->setToolTip(u"Güvenli hata özetini kopyala"_s);
    copy->setIcon(orvelIcon(OrvelIcon::copy, card.palette().color(QPalette::ButtonText)));
    // The summary is taken when the box is built, so the click copies the text of the failure on
    // display and needs no reference to the state. Unlike the action buttons, this one stays
    // enabled while the controller is busy.
    QObject::connect(copy, &QToolButton::clicked, &card, [this, summary = failure.safeDiagnosticSummary()] {
        QApplication::clipboard()->setText(summary);
        SnackBarOverlay::of(&card).showMessage(u"Güvenli Sync özeti kopyalandı."_s, kSyncCardSnackDuration);
    });
    row->addWidget(copy, 0, Qt::AlignTop);
    return box;
}

// Dead letters decide the look: with at least one, the box turns to the error colours and gains a
// retry button. Failed or blocked changes alone give a neutral box with text only.
QWidget *SyncAccountSettingsCard::Impl::outboxBox(const SyncOutboxDiagnostics &d)
{
    auto *box = new QFrame;
    box->setObjectName(u"sync-card-outbox"_s);
    const OrvelTheme &theme = OrvelTheme::of(card.palette());
    const bool dead = d.deadLetterCount > 0;
    box->setProperty("alarming", dead);
    box->setStyleSheet(u"QFrame#sync-card-outbox { background: %1; border-radius: 10px; }"_s.arg(
        dead ? mixColors(theme.colors().surface, theme.error(), 0.16).name()
             : mixColors(theme.colors().surface, theme.colors().outline, 0.25).name()));
    auto *row = new QHBoxLayout(box);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(dead ? OrvelIcon::warning : OrvelIcon::info,
                                    dead ? theme.error() : theme.colors().mutedText, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    // Adds one line for a positive count and nothing otherwise. The texts begin with a space
    // because the number is put directly in front: 3 and " değişiklik" give "3 değişiklik".
    const auto line = [lines](qint64 count, const QString &text, const QString &name, bool emphasised) {
        if (count <= 0)
            return;
        auto *label = new QLabel(QString::number(count) + text);
        label->setObjectName(name);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(emphasised);
        label->setFont(font);
        lines->addWidget(label);
    };
    line(d.deadLetterCount, u" yerel değişiklik tekrarlanan hatalar nedeniyle eşitlenemedi."_s,
         u"sync-card-outbox-dead"_s, true);
    line(d.failedCount, u" değişiklik bağlantı uygun olduğunda yeniden denenecek."_s, u"sync-card-outbox-failed"_s, false);
    line(d.blockedCount, u" öğe mevcut deneysel Sync kapsamı dışında; yalnızca bu cihazda tutuluyor."_s,
         u"sync-card-outbox-blocked"_s, false);
    row->addLayout(lines, 1);
    if (dead)
        row->addWidget(action(u"sync-card-retry-failed"_s, u"Tekrar dene"_s, [this] {
            // The callback may run after the card is gone, so it checks this pointer and carries
            // its own copy of onDataChanged rather than reaching through the Impl. No generation
            // is checked, and the hook runs only when the call returned true.
            QPointer<SyncAccountSettingsCard> shown(&card);
            const auto result = controller->retryFailedChanges();
            result.whenDone([result, shown, onDataChanged = services.onDataChanged] {
                if (!result.hasError() && result.get() && shown && onDataChanged)
                    onDataChanged();
            });
        }));
    return box;
}

// Needs state.account to be set, as it is dereferenced at once; rebuild() calls it only in that
// case. Without credentials the area offers claiming plus the device list; with them it offers
// syncing, pairing, verification if still due, and the account management row.
QWidget *SyncAccountSettingsCard::Impl::accountArea(const SyncAccountState &state)
{
    auto *area = new QWidget;
    auto *list = new QVBoxLayout(area);
    list->setContentsMargins(0, 0, 0, 0);
    const SyncAccount &account = *state.account;
    if (!account.hasCredentials) {
        list->addWidget(action(u"sync-card-claim"_s, u"Bu hesabı güvenceye al"_s, [this] { claimAction(); }), 0,
                        Qt::AlignLeft);
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(action(u"sync-card-sync-now"_s, u"Şimdi eşitle"_s, [this] { syncNow(); }));
        row->addWidget(action(u"sync-card-pair-device"_s, u"Cihaz eşleştir"_s, [this] { showPairingCode(); }));
        row->addStretch(1);
        list->addLayout(row);
        if (!account.emailVerified)
            list->addWidget(action(u"sync-card-verify-email"_s, u"E-postayı doğrula"_s,
                                   [this] { emailVerificationAction(); }),
                            0, Qt::AlignLeft);
    }
    // The list does not depend on credentials, so an unclaimed account shows its devices too. An
    // empty list also drops the divider.
    if (!state.devices.empty()) {
        list->addWidget(syncDivider());
        for (const SyncDevice &device : state.devices)
            list->addWidget(deviceTile(device));
    }
    if (account.hasCredentials) {
        list->addWidget(syncDivider());
        auto *row = new QHBoxLayout;
        row->addWidget(action(u"sync-card-change-password"_s, u"Parolayı değiştir"_s, [this] { changePasswordAction(); }));
        row->addWidget(action(u"sync-card-audit"_s, u"Hesap hareketleri"_s, [this] { auditEventsAction(); }));
        row->addWidget(action(u"sync-card-export"_s, u"Hesap verilerini indir"_s, [this] { accountExportAction(); }));
        QPushButton *remove = action(u"sync-card-delete"_s, u"Bulut hesabını sil"_s, [this] { deleteAccountAction(); });
        remove->setFlat(true);
        remove->setStyleSheet(u"color: %1;"_s.arg(OrvelTheme::of(card.palette()).error().name()));
        row->addWidget(remove);
        row->addStretch(1);
        list->addLayout(row);
    }
    return area;
}

// Needs services.interval, which rebuild() tests before calling. The items carry the enum value as
// an int, so selection and storage depend on the value and not on the position in the list.
QWidget *SyncAccountSettingsCard::Impl::intervalChoice()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::schedule, card.palette().color(QPalette::Text), 20));
    row->addWidget(icon);
    auto *caption = new QLabel(u"Otomatik eşitleme"_s);
    row->addWidget(caption);
    auto *choice = new QComboBox;
    choice->setObjectName(u"sync-card-interval"_s);
    caption->setBuddy(choice);
    choice->setAccessibleName(caption->text());
    for (const SyncIntervalPreference preference : {SyncIntervalPreference::standard, SyncIntervalPreference::powerSaver})
        choice->addItem(syncIntervalPreference::label(preference), int(preference));
    // Looks the stored preference up by value. Setting the index here does not emit activated,
    // which is sent for user choices only, so a rebuild never writes the preference back.
    choice->setCurrentIndex(choice->findData(int(services.interval->state())));
    choice->setEnabled(idle());
    QObject::connect(choice, &QComboBox::activated, &card, [this, choice](int index) {
        if (index < 0)
            return;
        // Read now, while the drop-down exists; the queued call carries only the value and must
        // not touch the widget.
        const auto preference = SyncIntervalPreference(choice->itemData(index).toInt());
        // Storing rebuilds the card, this drop-down with it: not while its own signal runs.
        QMetaObject::invokeMethod(
            &card,
            [interval = services.interval, preference] {
                // Qt does not support exceptions passing through its event loop, so one thrown by
                // the queued call has to be caught here. The captured shared pointer keeps the
                // interval controller alive until then, and the card as context cancels the call
                // if it is destroyed first.
                try {
                    interval->setPreference(preference);
                } catch (const std::exception &) {
                    // The controller shows the stored choice again; there is nothing to add.
                }
            },
            Qt::QueuedConnection);
    });
    row->addWidget(choice);
    row->addStretch(1);
    return box;
}

// One row per device with a single trailing button. A revoked device can be purged, the current
// one signed out and any other revoked; the revoked test comes first, so it also decides for a
// current device that has been revoked.
QWidget *SyncAccountSettingsCard::Impl::deviceTile(const SyncDevice &device)
{
    auto *tile = new QWidget;
    tile->setObjectName(u"sync-device-"_s + device.deviceId);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 2, 0, 2);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(device.revokedAt ? OrvelIcon::eventBusy : OrvelIcon::devices,
                                    card.palette().color(QPalette::Text), 22));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(SyncDeviceLabel::displayName(device.deviceId, device.deviceName));
    name->setObjectName(u"sync-device-name"_s);
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(syncMutedLabel(deviceSubtitle(device), card.palette(), u"sync-device-subtitle"_s));
    row->addLayout(texts, 1);
    auto *trailing = new QToolButton;
    trailing->setEnabled(idle());
    if (device.revokedAt) {
        trailing->setObjectName(u"sync-device-purge"_s);
        trailing->setToolTip(u"İptal edilmiş cihazı kaldır"_s);
        trailing->setIcon(orvelIcon(OrvelIcon::deleteBin, card.palette().color(QPalette::ButtonText)));
        // The device is copied into the handler, since the state it came from may be replaced
        // while the tile is on screen.
        QObject::connect(trailing, &QToolButton::clicked, &card, [this, device] { purgeAction(device); });
    } else {
        trailing->setObjectName(device.isCurrent ? u"sync-device-sign-out"_s : u"sync-device-revoke"_s);
        trailing->setToolTip(device.isCurrent ? u"Bu cihazdan çıkış yap"_s : u"Cihaz erişimini iptal et"_s);
        trailing->setIcon(orvelIcon(device.isCurrent ? OrvelIcon::back : OrvelIcon::close,
                                    card.palette().color(QPalette::ButtonText)));
        // Signing out and revoking share one action, which tells them apart by isCurrent again.
        QObject::connect(trailing, &QToolButton::clicked, &card, [this, device] { revokeAction(device); });
    }
    row->addWidget(trailing);
    return tile;
}

// Takes no guard: there is no dialog in between that could make the request stale. The
// data-changed hook runs if the call returned true and the card still exists, even if the
// generation has moved on meanwhile.
void SyncAccountSettingsCard::Impl::syncNow()
{
    QPointer<SyncAccountSettingsCard> shown(&card);
    const auto result = controller->syncNowRequestedByUser();
    result.whenDone([result, shown, onDataChanged = services.onDataChanged] {
        if (!result.hasError() && result.get() && shown && onDataChanged)
            onDataChanged();
    });
}

// Sign-in ends after one dialog. Registration goes on: the credentials start it, and its result
// opens the code dialog in registrationLoop().
void SyncAccountSettingsCard::Impl::credentialsAction(bool registration)
{
    const auto guard = startAction();
    if (!guard)
        return;
    const QString title = registration ? u"Orvel Sync hesabı oluştur"_s : u"Orvel Sync’e giriş yap"_s;
    const QString label = registration ? u"Hesap oluştur"_s : u"Giriş yap"_s;
    showSyncCredentialsDialog(
        &card, title, label,
        [g = *guard, registration](std::optional<SyncCredentials> credentials) {
            // An empty optional means the dialog was given up. The second test covers a generation
            // that moved on while the dialog was open.
            if (!credentials || !g.accepts())
                return;
            const auto controller = g.controller.lock();
            if (!registration) {
                g.snackOnSuccess(controller->login(credentials->email, credentials->password), u"Giriş yapıldı."_s);
                return;
            }
            const auto started = controller->startRegistration(credentials->crossBorderTransferNoticeAcknowledged,
                                                               credentials->email, credentials->password,
                                                               credentials->privacyNoticeAcknowledged);
            // The credentials are copied along because resending a code and confirming it both
            // need the email and password again.
            started.whenDone([started, g, c = *credentials] {
                // Asks mounted() and not accepts(), because starting the registration has already
                // made the old generation stale. registrationLoop() then takes a fresh one.
                if (started.hasError() || !started.get() || !g.mounted())
                    return;
                g.card->_impl->registrationLoop(g, c, *started.get());
            });
        },
        registration);
}

// One round of code entry. It repeats not by a loop statement but by calling itself from the
// resend callback, each time with the registration that was just returned, so the dialog gets the
// new expiry time and the confirmation the new id.
void SyncAccountSettingsCard::Impl::registrationLoop(Guard flow, SyncCredentials credentials,
                                                     SyncRegistration registration)
{
    // Each round asks the generation anew: the registration itself moved it on.
    Guard guard{flow.card, flow.controller, controller->actionGeneration()};
    if (!guard.accepts())
        return;
    // The dialog also receives the guard's test, so it can ask for itself whether the flow still
    // holds.
    showSyncRegistrationCodeDialog(
        &card, registration.expiresAt, [guard] { return guard.accepts(); },
        [guard, credentials, registration](std::optional<SyncRegistrationCodeAction> answer) {
            if (!answer || !guard.accepts())
                return;
            const auto controller = guard.controller.lock();
            // Resending starts the registration again with the same credentials and the same two
            // acknowledgements. If it fails or returns nothing, no new dialog opens.
            if (answer->resend) {
                const auto again = controller->startRegistration(credentials.crossBorderTransferNoticeAcknowledged,
                                                                 credentials.email, credentials.password,
                                                                 credentials.privacyNoticeAcknowledged);
                again.whenDone([again, guard, credentials] {
                    if (again.hasError() || !again.get() || !guard.mounted())
                        return;
                    guard.card->_impl->registrationLoop(guard, credentials, *again.get());
                });
                return;
            }
            const auto confirmed = controller->confirmRegistration(answer->code, credentials.email,
                                                                   credentials.password, registration.registrationId);
            confirmed.whenDone([confirmed, guard] {
                // Only the card is required here, so the outcome is told even when confirming has
                // changed the generation.
                if (!guard.mounted())
                    return;
                if (!confirmed.hasError() && confirmed.get())
                    return guard.snack(u"Orvel Sync hesabı oluşturuldu."_s);
                const auto c = guard.controller.lock();
                // A failed confirmation is reported in the controller's own words if it has any,
                // and with the general text below otherwise or when the controller is gone.
                const std::optional<QString> message = c ? c->state().message : std::nullopt;
                guard.snack(message.value_or(u"Giriş tamamlanamadı. Hesap durumunu inceleyip yeniden deneyin."_s));
            });
        });
}

// Adds an email and password to an account that has none; accountArea() offers it only in that
// case. The credentials dialog is the one used for sign-in, without the registration flag.
void SyncAccountSettingsCard::Impl::claimAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    showSyncCredentialsDialog(&card, u"Deneme hesabını güvenceye al"_s, u"Hesabı koru"_s,
                              [g = *guard](std::optional<SyncCredentials> credentials) {
                                  if (!credentials || !g.accepts())
                                      return;
                                  g.snackOnSuccess(g.controller.lock()->claim(credentials->email, credentials->password),
                                                   u"Hesap e-posta ve parolayla korundu."_s);
                              });
}

// Joins this device to an existing account using a code shown elsewhere; showPairingCode() is the
// other side. A code of spaces only counts as giving up, and " 123 " is sent as "123".
void SyncAccountSettingsCard::Impl::pairAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    showSyncPairingCodeDialog(&card, [g = *guard] { return g.accepts(); }, [g = *guard](std::optional<QString> code) {
        if (!code || code->trimmed().isEmpty() || !g.accepts())
            return;
        g.snackOnSuccess(g.controller.lock()->pair(code->trimmed()), u"Cihaz Orvel Sync hesabına bağlandı."_s);
    });
}

// The order is reversed compared with most actions: the controller creates the code first and the
// dialog only displays it. If creation fails, or the generation moves on before it finishes,
// nothing opens.
void SyncAccountSettingsCard::Impl::showPairingCode()
{
    const auto guard = startAction();
    if (!guard)
        return;
    const auto created = controller->createPairingCode();
    created.whenDone([created, g = *guard] {
        if (created.hasError() || !created.get() || !g.accepts())
            return;
        showSyncPairingCodeShownDialog(g.card, *created.get(), [g] { return g.accepts(); });
    });
}

// Two calls with a dialog between them: the first requests the code, the second confirms what was
// typed. The same guard serves all steps, so the request must leave the generation accepted for
// the dialog to open.
void SyncAccountSettingsCard::Impl::emailVerificationAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    const auto requested = controller->requestEmailVerification();
    requested.whenDone([requested, g = *guard] {
        if (requested.hasError() || !requested.get() || !g.accepts())
            return;
        showSyncVerificationCodeDialog(g.card, [g](std::optional<QString> code) {
            if (!code || !g.accepts())
                return;
            g.snackOnSuccess(g.controller.lock()->confirmEmailVerification(*code), u"E-posta adresi doğrulandı."_s);
        });
    });
}

// The dialog yields both the current and the new password, and an empty answer changes nothing.
// The closing message tells the user to sign in again, so it must survive a change of generation;
// snack() asks only for the card.
void SyncAccountSettingsCard::Impl::changePasswordAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    showSyncPasswordChangeDialog(&card, [g = *guard](std::optional<SyncPasswordChange> change) {
        if (!change || !g.accepts())
            return;
        g.snackOnSuccess(g.controller.lock()->changePassword(change->current, change->replacement),
                         u"Parola değiştirildi. Tüm cihazlarda yeniden giriş yapın."_s);
    });
}

// First half of the reset: ask for the address and request a code. The address is carried on by
// value because the confirmation has to send it again with the code.
void SyncAccountSettingsCard::Impl::passwordResetAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    showSyncResetEmailDialog(&card, [g = *guard](std::optional<QString> email) {
        if (!email || !g.accepts())
            return;
        const auto requested = g.controller.lock()->requestPasswordReset(*email);
        requested.whenDone([requested, g, address = *email] {
            if (requested.hasError() || !requested.get() || !g.accepts())
                return;
            // Goes through the guard's card instead of a captured this, which would dangle if the
            // card had been closed during the request; accepts() has just shown that the card
            // exists.
            g.card->_impl->passwordResetConfirmation(g, address);
        });
    });
}

// Second half of the reset. It keeps the guard it is given instead of calling startAction(), so
// both dialogs belong to one generation and a change in between ends the flow.
void SyncAccountSettingsCard::Impl::passwordResetConfirmation(Guard guard, QString email)
{
    showSyncNewPasswordDialog(&card, [guard, email](std::optional<SyncPasswordReset> reset) {
        if (!reset || !guard.accepts())
            return;
        guard.snackOnSuccess(guard.controller.lock()->confirmPasswordReset(reset->code, email, reset->newPassword),
                             u"Parola yenilendi. Yeni parolanızla giriş yapın."_s);
    });
}

// Handles signing out this device as well as revoking another. The wording and the controller call
// both follow isCurrent, so the question asked always matches what is done.
void SyncAccountSettingsCard::Impl::revokeAction(const SyncDevice &device)
{
    const auto guard = startAction();
    if (!guard)
        return;
    const QString name = SyncDeviceLabel::displayName(device.deviceId, device.deviceName);
    const Confirmation question =
        device.isCurrent ? Confirmation{u"sync-revoke-confirm"_s, u"Bu cihazdan çıkış yapılsın mı?"_s,
                                        u"Bu cihazdaki yerel veriler silinmez; Orvel Sync oturumu kapatılır."_s,
                                        u"Çıkış yap"_s}
                         : Confirmation{u"sync-revoke-confirm"_s, u"Cihaz iptal edilsin mi?"_s,
                                        name + u" artık Orvel Sync verilerine erişemez."_s, u"İptal et"_s};
    // Only the id and the flag are taken, by value: the parameter refers to a copy held by the
    // tile's button, and a rebuild while the question is open deletes that button.
    confirm(&card, question, [g = *guard, id = device.deviceId, current = device.isCurrent] {
        if (!g.accepts())
            return;
        const auto c = g.controller.lock();
        // No message follows either call and its result is not read; changes become visible when
        // the controller notifies the card.
        current ? c->logout() : c->revokeDevice(id);
    });
}

// Offered by deviceTile() for revoked devices only. As it cannot be undone, the controller is
// called only after the question is confirmed and the guard still accepts.
void SyncAccountSettingsCard::Impl::purgeAction(const SyncDevice &device)
{
    const auto guard = startAction();
    if (!guard)
        return;
    const QString name = SyncDeviceLabel::displayName(device.deviceId, device.deviceName);
    confirm(&card,
            {u"sync-purge-confirm"_s, u"İptal edilmiş cihaz kaldırılsın mı?"_s,
             name + u" hesap cihazları listesinden kalıcı olarak kaldırılacak. Bu işlem geri alınamaz; aktif cihazlar "
                    u"bu işlemle kaldırılamaz."_s,
             u"Kalıcı olarak kaldır"_s},
            [g = *guard, id = device.deviceId] {
                if (g.accepts())
                    g.controller.lock()->purgeRevokedDevice(id);
            });
}

// The dialog asks for the password and so takes the place of a plain confirmation; without a
// password nothing is sent. The closing message appears only when the call reports success.
void SyncAccountSettingsCard::Impl::deleteAccountAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    showSyncAccountDeletionDialog(&card, [g = *guard](std::optional<QString> password) {
        if (!password || !g.accepts())
            return;
        g.snackOnSuccess(g.controller.lock()->deleteAccount(*password),
                         u"Sunucunun silme onayı alındı. Yerel verileriniz bu cihazda duruyor."_s);
    });
}

void SyncAccountSettingsCard::Impl::accountExportAction()
{
    const auto guard = startAction();
    if (!guard || !services.chooseExportPath)
        return;
    // The place is chosen first, so the download goes straight there (through its ".part" file
    // and a rename) and is never held whole in memory.
    services.chooseExportPath(
        &card, u"Orvel Sync hesap verilerini kaydet"_s, exportFileName(Instant::now()),
        [g = *guard](std::optional<QString> path) {
            // An empty path is treated like a cancelled dialog. The guard is asked again because
            // the file dialog may have been open for a long time.
            if (!path || path->isEmpty() || !g.accepts())
                return;
            const auto result = g.controller.lock()->exportAccount(*path);
            result.whenDone([result, g] {
                // A failure is told as long as the card exists, but success only while the
                // generation still holds. A false result without an error shows nothing.
                if (result.hasError())
                    return g.snack(u"Hesap verileri dışa aktarılamadı."_s);
                if (result.get() && g.accepts())
                    g.snack(u"Hesap verileri güvenle kaydedildi."_s);
            });
        });
}

// Loads the events first and opens the page only with a result in hand. The opener is copied from
// the services so that the callback does not depend on the Impl.
void SyncAccountSettingsCard::Impl::auditEventsAction()
{
    const auto guard = startAction();
    if (!guard)
        return;
    const auto events = controller->loadAuditEvents();
    events.whenDone([events, g = *guard, open = services.openPage] {
        // All conditions, including a missing opener, are tested before the page is created, so no
        // page is made that nobody would take over.
        if (events.hasError() || !events.get() || !g.accepts() || !open)
            return;
        // The page is created without a parent and handed over; the desktop opener gives it to the
        // card's window and lets it delete itself on closing.
        open(g.card, new SyncAccountAuditEventsPage(*events.get()));
    });
}

// The stretch must be in the column before the first rebuild() so that the body lands above it.
// The first build is explicit because listeners report only later changes. They capture this, so
// the destructor has to remove them.
SyncAccountSettingsCard::SyncAccountSettingsCard(std::shared_ptr<SyncAccountController> controller,
                                                 SyncAccountCardServices services, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(Impl{*this, std::move(controller), std::move(services)}))
{
    setObjectName(u"sync-account-card"_s);
    _impl->column = new QVBoxLayout(this);
    _impl->column->setContentsMargins(16, 16, 16, 16);
    _impl->column->addStretch(1);
    _impl->rebuild();
    _impl->listener = _impl->controller->addListener([this] { _impl->rebuild(); });
    if (_impl->services.interval)
        _impl->intervalListener = _impl->services.interval->addListener([this] { _impl->rebuild(); });
}

void SyncAccountSettingsCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tiles and boxes carry the theme's colours in their style sheets, so a theme switch
    // builds them anew; once the palette's round of events is over, which must not meet
    // widgets deleted on its way.
    if (event->type() != QEvent::PaletteChange || _impl->restylePending)
        return;
    // Set before the timer is queued: three palette events in a row find it set after the first
    // and lead to one rebuild.
    _impl->restylePending = true;
    // A zero timeout runs on the next pass of the event loop. The card is the context object, so
    // the call is dropped if the card is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a palette change that arrives during it queues another
        // one instead of being lost.
        _impl->restylePending = false;
        _impl->rebuild();
    });
}

// The controller and the interval service are shared and may outlive the card, so their listeners,
// which point to it, must go first. This body runs before the members are destroyed, so _impl is
// still usable here.
SyncAccountSettingsCard::~SyncAccountSettingsCard()
{
    _impl->controller->removeListener(_impl->listener);
    if (_impl->services.interval)
        _impl->services.interval->removeListener(_impl->intervalListener);
}

} // namespace orvel
