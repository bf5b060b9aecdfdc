/*
 * Builds the settings page and runs the actions behind its rows. Impl holds the widgets and the
 * busy flags; build() creates the cards once and layOut() rearranges two of them as the width
 * changes. Clicks go to provider controllers, and provider listeners write the resulting theme,
 * creator and consent states back into the widgets. Backup and restore run through callbacks that
 * may arrive after the page is gone, so they hold a QPointer to it and end in a finish function
 * that frees the button and shows the message.
 */
#include "features/settings/settings_page.h"

#include "core/platform/network_switch.h"
#include "domain/services/live_session.h"
#include "features/shared/onboarding/app_tour_dialog.h"
#include "features/shared/onboarding/telemetry_consent_dialog.h"
#include "features/settings/settings_backup.h"
#include "features/settings/sync_account_settings_card.h"
#include "features/shared/widgets/settings_row.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/planner/task_confirmation.h"
#include "core/database/files/backup_names.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/shell/editor_transition_providers.h"
#include "providers/shell/preference_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/sync/sync_account_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "sync/config/sync_account_config.h"
#include "ui/platform/qt_save_file_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {

namespace {

const QString kBackupSaved = u"Veritabanı yedeği kaydedildi."_s;
const QString kBackupFailed = u"Yedek alınamadı. Dosya yolu, izin veya disk alanını kontrol edin."_s;
const QString kRestoreFailed = u"Yedek işlemi tamamlanamadı. Dosya ve depolama erişimini kontrol edin."_s;
const QString kUsageDataNotDeleted = u"Kullanım istatistikleri kapatıldı. Sunucudaki verilerin silinmesi istenemedi; "
                                     u"bağlantı kurulunca yeniden istenecek."_s;
constexpr auto kSnackDuration = 4000ms;

QString creatorSubtitle(bool enabled)
{
    return enabled ? u"Creator görünür; İş Birlikleri, Orvel Creator ayarını izler."_s
                   : u"Creator ve İş Birlikleri arayüzden gizli; veriler SQLite içinde korunuyor."_s;
}

QString themeSubtitle(ThemeMode mode) { return mode == ThemeMode::dark ? u"Koyu tema"_s : u"Açık tema"_s; }

QLabel *chevron(const QPalette &palette)
{
    return new OrvelIconLabel(OrvelIcon::forward, palette.color(QPalette::PlaceholderText), 20);
}

QCheckBox *settingsSwitch(const QString &name)
{
    auto *box = new QCheckBox;
    box->setObjectName(name);
    box->setAccessibleName(name);
    return box;
}

} // namespace

// Supplies the real desktop dialogs. They come in as functions, so the page itself depends only on
// the two callbacks and can be given other ones.
SettingsFileDialogs desktopSettingsFileDialogs()
{
    return {
        .saveOver = [](QWidget *page) -> std::shared_ptr<SaveFileDialog> {
            return std::make_shared<QtSaveFileDialog>(page->window());
        },
        .openBackup =
            [](QWidget *context, const QString &title, std::function<void(std::optional<QString>)> picked) {
                auto *dialog = new QFileDialog(context->window(), title, fileDialogStartFolder());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->setFileMode(QFileDialog::ExistingFile);
                dialog->setNameFilter(u"SQLite (*.sqlite)"_s);
                // Shared by both handlers so that picked runs once per dialog. Choosing a file
                // sets it, and the finished signal that follows then stays quiet; closing without
                // a choice leaves it false and reports nullopt. This relies on fileSelected
                // arriving before finished.
                auto answered = std::make_shared<bool>(false);
                QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [picked, answered](const QString &file) {
                    *answered = true;
                    picked(file.isEmpty() ? std::nullopt : std::optional(file));
                });
                QObject::connect(dialog, &QFileDialog::finished, dialog, [picked, answered](int) {
                    if (!*answered)
                        picked(std::nullopt);
                });
                // open() returns at once, so the answer reaches the caller only through picked.
                // The dialog deletes itself on closing, which is why nothing here keeps the
                // pointer.
                dialog->open();
            },
    };
}

// A tonal button 46 px high whose icon becomes a progress ring while its work runs.
struct SettingsBusyButton {
    // Must stay declared before idleIcon: members are initialised in this order, and the icon's
    // colour is read from the button's palette.
    QPushButton *button;
    // Kept because setBusy() overwrites the button's icon and needs this one to put back.
    QIcon idleIcon;

    SettingsBusyButton(const QString &name, OrvelIcon icon, const QString &text)
        : button(new QPushButton(text)), idleIcon(orvelIcon(icon, button->palette().color(QPalette::ButtonText)))
    {
        button->setObjectName(name);
        button->setFixedHeight(46);
        button->setIcon(idleIcon);
    }
    // Disables the button along with the ring, so a second click can't start the same work. Each
    // call with true needs a later call with false, on failure and cancel too. It can be const
    // because it changes the widget pointed to, not the struct.
    void setBusy(bool busy) const
    {
        button->setEnabled(!busy);
        button->setIcon(busy ? QIcon(busyCirclePixmap(16, 2, button->palette().color(QPalette::ButtonText)))
                             : idleIcon);
    }
};

// The page's private state and behaviour. It refers to the page and the container without owning
// them, so both must outlive it. The widget pointers stay null until build() has run.
struct SettingsPage::Impl {
    SettingsPage &page;
    const ProviderContainer &container;
    SettingsFileDialogs dialogs;
    SettingsPageSections sections;
    // Read once per page, so the usage row, its subscription and the tour's argument agree for the
    // page's whole life.
    const bool networkEnabled = !isNetworkDisabled();
    // These two flags mark work in progress from the click until finish runs, including the time
    // the user spends in a dialog. They are read and written in the page's own handlers and not in
    // the worker.
    bool backingUp = false;
    bool restoring = false;

    QGridLayout *cards = nullptr;
    SettingsCard *preferences = nullptr;
    SettingsCard *storage = nullptr;
    SettingsRow *themeRow = nullptr;
    QPushButton *darkSegment = nullptr;
    QPushButton *lightSegment = nullptr;
    SettingsRow *creatorRow = nullptr;
    QCheckBox *creatorSwitch = nullptr;
    // Stays null when the network is disabled. showConsent() and setUsageStatistics() use it
    // unchecked, which holds because both are connected only when networkEnabled is true.
    QCheckBox *usageSwitch = nullptr;
    // Optional because SettingsBusyButton has no default constructor. buildStorage() fills both,
    // and backup() and restore() dereference them without a check.
    std::optional<SettingsBusyButton> backupButton;
    std::optional<SettingsBusyButton> restoreButton;
    // The listeners behind these capture this Impl, so the subscriptions are stored beside the
    // state they use.
    std::vector<ProviderSubscription> subscriptions;
    // The arrangement now in the grid: true for two columns, false for one, empty before the first
    // layOut().
    std::optional<bool> sideBySide;

    Impl(SettingsPage &owner, const ProviderContainer &c, SettingsFileDialogs d, SettingsPageSections s)
        : page(owner), container(c), dialogs(std::move(d)), sections(std::move(s))
    {
    }

    void build();
    SettingsCard *buildPreferences();
    SettingsCard *buildStorage();
    SettingsCard *buildSyncCard();
    void layOut(int width);
    void showTheme(ThemeMode mode);
    void showCreator(bool enabled);
    void showConsent(TelemetryConsentState state);
    void setCreatorEnabled(bool enabled);
    void setUsageStatistics(bool on);
    void backup();
    void restore();
    void snack(const QString &message) { SnackBarOverlay::of(&page).showMessage(message, kSnackDuration); }
};

// Both cards must exist before layOut() is called at the end, since it puts them into the grid.
// The sync card goes straight into the outer list, so it keeps its full width in either
// arrangement.
void SettingsPage::Impl::build()
{
    page.setObjectName(u"settings-page"_s);
    auto *outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"settings-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(32, 16, 32, 24);
    if (SyncAccountConfig::enabled())
        list->addWidget(buildSyncCard());
    cards = new QGridLayout;
    cards->setContentsMargins(0, 0, 0, 0);
    preferences = buildPreferences();
    storage = buildStorage();
    list->addLayout(cards);
    list->addStretch(1);
    scroll->setWidget(body);
    // The 64 is the body's left and right margin of 32 each, so the cards are judged by the width
    // they really get: a 1000 px page gives 936. resizeEvent() subtracts the same amount, and the
    // two must change together with the margins.
    layOut(page.width() - 64);
}

// Creates the rows first and fills them from the providers at the end, because the show functions
// write to widgets made further up. The history, usage and version rows appear only under their
// conditions.
SettingsCard *SettingsPage::Impl::buildPreferences()
{
    auto *card = new SettingsCard;
    card->setObjectName(u"settings-preferences-card"_s);
    // A plain pointer for the lambdas to copy, so that they need neither this Impl nor a reference
    // to a local name.
    const ProviderContainer *c = &container;
    QWidget *at = &page;
    if (sections.openTimerHistory)
        card->addRow(new SettingsRow(OrvelIcon::history, u"Kronometre kayıtları"_s,
                                     u"Süreleri incele, düzenle, başka bir öğeye taşı veya manuel kayıt ekle."_s,
                                     chevron(page.palette()), 10, [open = sections.openTimerHistory, at] { open(at); }));
    const bool syncEnabled = networkEnabled;
    card->addRow(new SettingsRow(OrvelIcon::globe, u"Uygulama turu"_s,
                                 u"Orvel’ın temel çalışma akışını yeniden göster."_s, chevron(page.palette()), 10,
                                 [at, syncEnabled] { showOrvelAppTour(at, syncEnabled); }));

    auto *segments = new QWidget;
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    darkSegment = new QPushButton(u"Koyu"_s);
    darkSegment->setObjectName(u"settings-theme-dark"_s);
    lightSegment = new QPushButton(u"Açık"_s);
    lightSegment->setObjectName(u"settings-theme-light"_s);
    // The group is exclusive by default: checking one segment unchecks the other, and clicking the
    // checked one leaves it checked. showTheme() therefore only has to check the right segment.
    auto *group = new QButtonGroup(segments);
    for (QPushButton *segment : {darkSegment, lightSegment}) {
        segment->setCheckable(true);
        segment->setFixedHeight(40);
        segment->setStyleSheet(u"QPushButton { padding: 0 14px; } QPushButton:checked { background: %1; color: %2; }"_s.arg(
            OrvelTheme::primary().name(), OrvelTheme::onPrimary().name()));
        group->addButton(segment);
        segmentRow->addWidget(segment);
    }
    QObject::connect(darkSegment, &QPushButton::clicked, &page,
                     [c] { c->controller(themeModeProvider)->setMode(ThemeMode::dark); });
    QObject::connect(lightSegment, &QPushButton::clicked, &page,
                     [c] { c->controller(themeModeProvider)->setMode(ThemeMode::light); });
    themeRow = new SettingsRow(OrvelIcon::tune, u"Görünüm"_s, {}, segments, 4);
    themeRow->setObjectName(u"settings-theme-row"_s);
    card->addRow(themeRow);

    creatorSwitch = settingsSwitch(u"settings-creator-switch"_s);
    creatorRow = new SettingsRow(OrvelIcon::sparkle, u"Orvel Creator"_s, {}, creatorSwitch);
    creatorRow->setObjectName(u"settings-creator-row"_s);
    card->addRow(creatorRow);
    // clicked fires for the user's action but not for setChecked(). With toggled, showCreator()
    // would call back into setCreatorEnabled() each time the provider changed the switch.
    QObject::connect(creatorSwitch, &QCheckBox::clicked, &page, [this](bool on) { setCreatorEnabled(on); });

    if (networkEnabled) {
        usageSwitch = settingsSwitch(u"settings-usage-switch"_s);
        auto *usageRow = new SettingsRow(
            OrvelIcon::insights, u"Kullanım istatistikleri"_s,
            u"Hesap ve içerikle ilişkilendirmeden kullanım, cihaz ve performans ölçümlerini paylaşır."_s, usageSwitch);
        usageRow->setObjectName(u"settings-usage-row"_s);
        card->addRow(usageRow);
        QObject::connect(usageSwitch, &QCheckBox::clicked, &page, [this](bool on) { setUsageStatistics(on); });
    }
    if (sections.versionRows)
        for (QWidget *row : sections.versionRows())
            card->addRow(row);

    // For each provider, the read paints the present value and the listener follows later changes.
    // Without the read, the subtitles would start empty.
    showTheme(container.read(themeModeProvider));
    subscriptions.push_back(container.listen(themeModeProvider, [this](ThemeMode mode) { showTheme(mode); }));
    showCreator(container.read(creatorFeatureProvider));
    subscriptions.push_back(container.listen(creatorFeatureProvider, [this](bool on) { showCreator(on); }));
    if (networkEnabled) {
        showConsent(container.read(telemetryControllerProvider));
        subscriptions.push_back(container.listen(telemetryControllerProvider,
                                                 [this](TelemetryConsentState state) { showConsent(state); }));
    }
    return card;
}

SettingsCard *SettingsPage::Impl::buildSyncCard()
{
    auto *card = new SettingsCard;
    card->setObjectName(u"settings-sync-card"_s);
    const ProviderContainer *c = &container;
    card->addRow(new SyncAccountSettingsCard(container.controller(syncAccountControllerProvider),
                                             desktopSyncAccountCardServices(
                                                 [c] {
                                                     // Uses only the container, not the page or Impl, so
                                                     // the callback doesn't depend on this page still
                                                     // existing.
                                                     invalidatePersistedDataViews(c->ref());
                                                     c->invalidate(focusTimerProvider);
                                                 },
                                                 container.controller(syncIntervalPreferenceProvider))));
    return card;
}

// Each button is emplaced before its row and connection use it. The struct stays in Impl so that
// the work can switch the button between busy and idle later.
SettingsCard *SettingsPage::Impl::buildStorage()
{
    auto *card = new SettingsCard;
    card->setObjectName(u"settings-storage-card"_s);
    backupButton.emplace(u"settings-backup"_s, OrvelIcon::save, u"Yedekle"_s);
    card->addRow(new SettingsRow(
        OrvelIcon::save, u"Veritabanı yedeği"_s,
        u"Görevleri, rutinleri, kategorileri ve tüm süre kayıtlarını SQLite dosyası olarak kaydet."_s,
        backupButton->button));
    QObject::connect(backupButton->button, &QPushButton::clicked, &page, [this] { backup(); });
    restoreButton.emplace(u"settings-restore"_s, OrvelIcon::restore, u"Geri yükle"_s);
    card->addRow(new SettingsRow(OrvelIcon::restore, u"Yedekten geri yükle"_s,
                                 u"Geçerli bir SQLite yedeğini doğrulayıp mevcut verilerin yerine alır."_s,
                                 restoreButton->button));
    QObject::connect(restoreButton->button, &QPushButton::clicked, &page, [this] { restore(); });
    auto *lock = new OrvelIconLabel(OrvelIcon::lock, page.palette().color(QPalette::PlaceholderText), 16);
    card->addRow(new SettingsRow(OrvelIcon::lock, u"Depolama"_s, u"SQLite · cihazda saklanır"_s, lock));
    return card;
}

void SettingsPage::Impl::layOut(int width)
{
    const bool wide = settingsCardsSideBySide(width);
    // An empty optional never equals a bool, so the first call always places the cards. Later
    // calls do nothing until the width crosses the limit, which spares the grid a rebuild on every
    // resize event.
    if (sideBySide == wide)
        return;
    sideBySide = wide;
    // Takes the cards out of the layout without deleting them. On the first call they aren't in it
    // yet, and the removal has no effect.
    cards->removeWidget(preferences);
    cards->removeWidget(storage);
    if (wide) {
        cards->setHorizontalSpacing(16);
        // Top alignment lets each card keep its own height; otherwise the shorter one would
        // stretch to match its neighbour.
        cards->addWidget(preferences, 0, 0, Qt::AlignTop);
        cards->addWidget(storage, 0, 1, Qt::AlignTop);
        cards->setColumnStretch(0, 1);
        cards->setColumnStretch(1, 1);
    } else {
        cards->setVerticalSpacing(12);
        cards->addWidget(preferences, 0, 0);
        cards->addWidget(storage, 1, 0);
        cards->setColumnStretch(0, 1);
        // Column stretch outlives the widgets in the column. Left at 1 after the wide arrangement,
        // the empty second column would still take half the width.
        cards->setColumnStretch(1, 0);
    }
}

void SettingsPage::Impl::showTheme(ThemeMode mode)
{
    themeRow->setSubtitle(themeSubtitle(mode));
    (mode == ThemeMode::dark ? darkSegment : lightSegment)->setChecked(true);
}

void SettingsPage::Impl::showCreator(bool enabled)
{
    creatorRow->setSubtitle(creatorSubtitle(enabled));
    creatorSwitch->setChecked(enabled);
}

void SettingsPage::Impl::showConsent(TelemetryConsentState state)
{
    // Only a granted consent shows as on; every other state, loading included, shows as off. While
    // loading the switch is also disabled, so no click can act on a state that isn't known yet.
    usageSwitch->setChecked(state == TelemetryConsentState::granted);
    usageSwitch->setEnabled(state != TelemetryConsentState::loading);
}

void SettingsPage::Impl::setCreatorEnabled(bool enabled)
{
    // A session on a creator target would be left running on a section that is gone.
    if (!enabled) {
        const auto timer = container.controller(focusTimerProvider);
        const FocusTimerState &state = timer->state();
        // The target type is dereferenced only once the timer is known to be running, so a running
        // state must always carry one. Sessions on other targets go on undisturbed.
        if (state.isRunning() && isCreatorTarget(*state.targetType()))
            timer->stop();
    }
    // The row's subtitle isn't touched here; the provider's listener updates it through
    // showCreator().
    container.controller(creatorFeatureProvider)->setEnabled(enabled);
}

// Turning off acts at once, while turning on needs an answer in the consent dialog first. Neither
// path stores a state here: the telemetry controller holds it, and showConsent() brings it to the
// switch.
void SettingsPage::Impl::setUsageStatistics(bool on)
{
    const auto telemetry = container.controller(telemetryControllerProvider);
    if (!on) {
        // The switch is off at once; the server's copy may take longer, and the user should know.
        QPointer<SettingsPage> shown(&page);
        // The outcome may arrive after the user has left the page, so the page is checked before
        // its snack bar is used. Only notDeleted is worth a message; other outcomes stay silent.
        telemetry->setConsent(false, {}, [shown](TelemetryDeletionOutcome outcome) {
            if (shown && outcome == TelemetryDeletionOutcome::notDeleted)
                shown->_impl->snack(kUsageDataNotDeleted);
        });
        return;
    }
    // The switch shows the consent; it follows the answer, not the click.
    usageSwitch->setChecked(false);
    const ProviderContainer *c = &container;
    showTelemetryConsentDialog(&page, [c](std::optional<bool> granted) {
        // The answer has three forms: true, false, or nothing. Only an explicit true gives
        // consent; the other two change nothing, and the switch stays off.
        if (granted == true)
            c->controller(telemetryControllerProvider)->setConsent(true);
    });
}

// Runs in three steps: a worker makes and reads the copy, the save dialog writes it where the user
// chooses, and finish restores the button. Every path after the busy flag is set has to end in
// finish, or the button stays disabled.
void SettingsPage::Impl::backup()
{
    if (backingUp)
        return;
    backingUp = true;
    backupButton->setBusy(true);
    QPointer<SettingsPage> shown(&page);
    // Holds the QPointer rather than this, since Impl dies with the page. An empty message means
    // the work ended without news, as after a cancel, and only resets the button.
    const auto finish = [shown](const QString &message) {
        if (!shown)
            return;
        shown->_impl->backingUp = false;
        shown->_impl->backupButton->setBusy(false);
        if (!message.isEmpty())
            shown->_impl->snack(message);
    };
    // Carries the result from the worker to the completion handler. Shared ownership keeps the
    // buffer alive for whichever of the two lambdas lasts longer.
    auto bytes = std::make_shared<QByteArray>();
    // Taken once, so the temporary copy and the name offered in the save dialog are the same.
    const QString fileName = orvelBackupFileName();
    AppDatabase *database = container.read(appDatabaseProvider);
    // The worker gets only the database pointer, the name and the buffer, and touches no widget.
    // The save dialog object is created right here, as the second lambda is built, while the page
    // certainly exists, and not when the copy is ready.
    container.workers().run(
        [database, fileName, bytes] { *bytes = readConsistentBackup(*database, fileName); },
        [shown, finish, bytes, fileName, save = dialogs.saveOver(&page)](std::exception_ptr failure) {
            if (failure || !shown)
                return finish(kBackupFailed);
            save->save(u"Veritabanı yedeğini kaydet"_s, fileName, *bytes,
                       [finish](std::optional<QString> savedTo, std::exception_ptr saveFailure) {
                           // An exception gives the failure message, a path gives the success
                           // message, and neither means the user cancelled, which gives an empty
                           // message.
                           finish(saveFailure ? kBackupFailed : savedTo ? kBackupSaved : QString());
                       });
        },
        &page);
}

// Passes through the file dialog, the confirmation and the restore port, each continuing in the
// callback of the one before. Cancelling at either dialog calls finish with an empty message, so
// the button comes back without a snack.
void SettingsPage::Impl::restore()
{
    if (backingUp || restoring)
        return;
    // Checked before the flag and the busy button are set, so this return has nothing to undo.
    if (container.controller(editorTransitionCoordinatorProvider)->phase() != EditorTransitionPhase::idle)
        return;
    const auto port = container.read(editorDatabaseRestoreProvider);
    restoring = true;
    restoreButton->setBusy(true);
    QPointer<SettingsPage> shown(&page);
    const auto finish = [shown](const QString &message) {
        if (!shown)
            return;
        shown->_impl->restoring = false;
        shown->_impl->restoreButton->setBusy(false);
        if (!message.isEmpty())
            shown->_impl->snack(message);
    };
    std::optional<EditorTransitionBinding> expected;
    try {
        // Captured before any dialog opens, so restore() receives the binding from the moment of
        // the click and not from the later confirmation. On failure nothing has been asked yet,
        // and finish reports it at once.
        expected = port->captureExpectation();
    } catch (const std::exception &) {
        return finish(kRestoreFailed);
    }
    const ProviderContainer *c = &container;
    dialogs.openBackup(&page, u"Orvel yedeğini seç"_s, [=](std::optional<QString> picked) {
        if (!shown || !picked || picked->isEmpty())
            return finish({});
        const TaskConfirmation question{
            .name = u"settings-restore-confirm"_s,
            .title = u"Yedeği geri yükle?"_s,
            .text = u"Açık belgeler güvenle kaydedilecek. Mevcut Orvel verileri önce güvenlik kopyasına alınacak ve "
                    u"seçtiğiniz yedekle değiştirilecek."_s,
            .confirmText = u"Geri yükle"_s,
        };
        showTaskConfirmation(shown, question, [=](bool confirmed) {
            if (!confirmed || !shown)
                return finish({});
            try {
                // Passed to the port instead of being run here, so confirming doesn't by itself
                // stop the timer. The stop is immediate, hence the future that is already
                // complete.
                const auto stopTimer = [c] {
                    c->controller(focusTimerProvider)->stop();
                    return UiFuture<void>::ready();
                };
                const auto result = port->restore(stopTimer, *expected, *picked);
                result.whenDone([result, finish] {
                    // Needs its own try: the outer one covers only the call to restore(), and this
                    // callback may run after that block has been left. get() is where a failed
                    // restore shows itself.
                    try {
                        finish(editorRestoreMessage(result.get()));
                    } catch (const std::exception &) {
                        finish(kRestoreFailed);
                    }
                });
            } catch (const std::exception &) {
                finish(kRestoreFailed);
            }
        });
    });
}

SettingsPage::SettingsPage(const ProviderContainer &container, SettingsFileDialogs dialogs,
                           SettingsPageSections sections, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(*this, container, std::move(dialogs), std::move(sections)))
{
    // Called after _impl is set, because resizeEvent() and the finish functions reach the state
    // through that pointer.
    _impl->build();
}

// Defaulted here, where Impl is a complete type, as unique_ptr needs that to delete it.
SettingsPage::~SettingsPage() = default;

void SettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _impl->layOut(width() - 64);
}

} // namespace orvel
