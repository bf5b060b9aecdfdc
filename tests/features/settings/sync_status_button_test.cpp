/*
 * Tests the button that shows an account's sync state, and the helper that runs a manual sync and
 * then refreshes the views. A scripted connectivity source lets a test push hints and failures by
 * hand and see the button's presentation follow. Where a signed-in state is needed, the account is
 * registered on the fixture's server first, then a device is started and logged in, and events are
 * processed until its phase is ready. The dialog is reached by clicking the button and looking up
 * object names in the window, so those names are part of what the tests rely on.
 */
#include "features/settings/sync_status_button.h"

#include "process_events_until.h"
#include "providers/provider_test_support.h"
#include "scoped_environment_variable.h"
#include "services/sync_account/sync_account_fixture.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::AccountDevice;
using testing::kAccountPassword;

// The three callbacks are the run, the read of the applied count and the refresh. All are
// synchronous here, so the returned future is already done when it is checked.
TEST(SyncManualRun, RefreshesTheViewsOnlyAfterARunThatAppliedSomething)
{
    // The failed row still has 5 applied changes: it shows that a failure alone suppresses the
    // refresh, whatever the count would have said.
    const struct {
        bool runSucceeds;
        qint64 applied;
        bool answer;
        int refreshes;
    } cases[] = {{true, 0, true, 0}, {true, 5, true, 1}, {false, 5, false, 0}};
    for (const auto &c : cases) {
        int refreshes = 0;
        int appliedAsked = 0;
        const auto done = runManualSyncAndRefreshPersistedViews(
            [&] { return UiFuture<bool>::ready(c.runSucceeds); },
            [&] {
                ++appliedAsked;
                return c.applied;
            },
            [&] { ++refreshes; });
        ASSERT_TRUE(done.isDone());
        EXPECT_EQ(done.get(), c.answer);
        EXPECT_EQ(refreshes, c.refreshes) << c.applied;
        EXPECT_EQ(appliedAsked, c.runSucceeds ? 1 : 0) << "the count is read only after a successful run";
    }
}

class SyncStatusButtonTest : public testing::SyncAccountTest {};

// A connectivity source the test speaks for: its current hint, then each change.
class ScriptedConnectivity final : public SyncConnectivityMonitor {
public:
    explicit ScriptedConnectivity(std::optional<SyncConnectivityHint> current) : _current(current) {}

    UiFuture<SyncConnectivityHint> current() override
    {
        // With no scripted hint the future fails rather than staying pending, so the button has to
        // cope with an exception from the source.
        if (!_current)
            return UiFuture<SyncConnectivityHint>::failed(std::make_exception_ptr(std::runtime_error("no backend")));
        return UiFuture<SyncConnectivityHint>::ready(*_current);
    }
    void listen(HintListener onHint, ErrorListener onError) override
    {
        _onHint = std::move(onHint);
        _onError = std::move(onError);
    }
    // Valid only after listen() has stored a callback; the listener runs synchronously, so the
    // button can be checked on the next line.
    void change(SyncConnectivityHint hint) { _onHint(hint); }
    void fail() { _onError(); }
    // Turns false again only if listen() is called with an empty callback, since nothing else here
    // clears the stored one.
    bool listened() const { return bool(_onHint); }

private:
    std::optional<SyncConnectivityHint> _current;
    HintListener _onHint;
    ErrorListener _onError;
};

TEST_F(SyncStatusButtonTest, FollowsTheConnectivitySource)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice device(server);
    device.start();
    ASSERT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, kAccountPassword)));
    testing::processEventsUntil([&] { return device.state().phase == SyncAccountPhase::ready; }, 30000);
    // Shared with the button, so the source outlives it and can still be asked about its listeners
    // afterwards.
    const auto connectivity = std::make_shared<ScriptedConnectivity>(SyncConnectivityHint::unavailable);
    {
        // The inner scope owns the window, and leaving it takes the button down too. That is what
        // the check on listened() after the block depends on.
        auto *shown = new SyncStatusButton(device.controller, {.connectivity = connectivity, .compact = false});
        const auto window = testing::showInWindow(shown, QSize(320, 80));
        SyncStatusButton &button = *shown;
        EXPECT_EQ(button.presentation().kind, SyncIndicatorKind::offline) << "the current hint is read at once";
        EXPECT_TRUE(testing::saveScreenshot(*window, u"sync_status_button_offline"_s));
        connectivity->change(SyncConnectivityHint::available);
        EXPECT_EQ(button.presentation().kind, SyncIndicatorKind::ready);
        connectivity->change(SyncConnectivityHint::unavailable);
        EXPECT_EQ(button.toolTip(), u"Çevrimdışı"_s);
        // The last hint was unavailable, so a return to ready proves that the error discarded it
        // instead of keeping it.
        connectivity->fail();
        EXPECT_EQ(button.presentation().kind, SyncIndicatorKind::ready) << "an unknown hint counts as online";
    }
    EXPECT_FALSE(connectivity->listened()) << "a removed button stops listening";

    const auto silent = std::make_shared<ScriptedConnectivity>(std::nullopt);
    SyncStatusButton button(device.controller, {.connectivity = silent});
    EXPECT_EQ(button.presentation().kind, SyncIndicatorKind::ready) << "a source without a backend leaves it unknown";
}

TEST_F(SyncStatusButtonTest, SwitchedOffByTheEnvironmentItTakesNoSpace)
{
    AccountDevice device(server);
    device.start();
    // The second value has a leading blank, so the switch must not depend on an exact match with
    // "1".
    for (const char *value : {"1", " 1"}) {
        // Set before the button is built and, being declared first, restored only after the button
        // is destroyed.
        const testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", QByteArray(value));
        SyncStatusButton button(device.controller, {});
        EXPECT_EQ(button.maximumSize(), QSize(0, 0)) << value;
        EXPECT_TRUE(button.isHidden()) << value;
    }
}

TEST_F(SyncStatusButtonTest, FollowsTheAccountAndRunsASyncFromItsDialog)
{
    registerAccount(u"ada@example.com"_s);
    AccountDevice device(server);
    device.start();
    // Both counters are captured by reference in the button's callbacks, so they are declared
    // before the window and outlive it.
    int settingsOpened = 0;
    int refreshed = 0;
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    auto *button = new SyncStatusButton(
        device.controller, {.onOpenSettings = [&] { ++settingsOpened; }, .refreshPersistedViews = [&] { ++refreshed; },
                            .compact = false});
    row->addWidget(button);
    row->addStretch(1);
    const auto window = testing::showInWindow(bar, QSize(640, 360));
    EXPECT_EQ(button->presentation().kind, SyncIndicatorKind::signedOut);
    EXPECT_EQ(button->text(), u"Orvel Sync kapalı"_s);

    button->click();
    QDialog *dialog = nullptr;
    // The condition also stores the dialog it finds. The pointer stays null until a dialog of that
    // name exists, and visibility is asked for only after that.
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return (dialog = window->findChild<QDialog *>(u"global-sync-status-dialog"_s)) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), u"Orvel Sync kapalı"_s) << "the window names the state, not the program";
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-status-detail"_s)->text(),
              u"Orvel hesabıyla cihazlar arasında görevlerinizi ve çalışma kayıtlarınızı eşitleyin."_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"sync-status-open-settings"_s)->text(), u"Orvel Sync’i kur"_s);
    // isVisibleTo() asks whether the button itself is hidden inside the dialog, independent of
    // whether the dialog is on the screen.
    EXPECT_FALSE(dialog->findChild<QPushButton *>(u"sync-status-sync-now"_s)->isVisibleTo(dialog))
        << "signed out, there is nothing to run";
    EXPECT_TRUE(testing::saveScreenshotWith(*window, *dialog, u"sync_status_dialog_signed_out"_s));
    dialog->findChild<QPushButton *>(u"sync-status-open-settings"_s)->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return settingsOpened == 1; }));

    ASSERT_TRUE(device.await(device.controller->login(u"ada@example.com"_s, kAccountPassword)));
    testing::processEventsUntil([&] { return device.state().phase == SyncAccountPhase::ready; }, 30000);
    EXPECT_EQ(button->presentation().kind, SyncIndicatorKind::ready);
    // Sets the hint directly on the button, as no connectivity source was passed in; it must be
    // available again before the sync below.
    button->setConnectivityHint(SyncConnectivityHint::unavailable);
    EXPECT_EQ(button->text(), u"Çevrimdışı"_s);
    button->setConnectivityHint(SyncConnectivityHint::available);

    button->click();
    // Goes through all dialogs of that name and takes a visible one, because the dialog from the
    // first click may still be a hidden child of the window.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        for (QDialog *d : window->findChildren<QDialog *>(u"global-sync-status-dialog"_s))
            if (d->isVisible())
                dialog = d;
        return dialog && dialog->isVisible();
    }));
    QPushButton *syncNow = dialog->findChild<QPushButton *>(u"sync-status-sync-now"_s);
    ASSERT_TRUE(syncNow->isEnabled());
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"sync-status-open-settings"_s)->text(), u"Hesap ayarları"_s);
    // Drops the requests made by the login, so the check on the pull address below can be met only
    // by traffic after this point.
    server.clearRequests();
    syncNow->click();
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return button->presentation().kind == SyncIndicatorKind::synced; }, 30000));
    // Either method satisfies the check; it fails only if neither a POST nor a GET reached the
    // pull address.
    EXPECT_FALSE(server.requestsTo("POST", "/v1/sync/pull").empty() && server.requestsTo("GET", "/v1/sync/pull").empty())
        << "the run reached the server";
    EXPECT_EQ(dialog->findChild<QLabel *>(u"sync-status-title"_s)->text(), u"Son eşitleme tamamlandı"_s)
        << "the open dialog follows the state";
    EXPECT_EQ(refreshed, 0) << "a run that applied nothing refreshes no views";
    EXPECT_TRUE(testing::saveScreenshotWith(*window, *dialog, u"sync_status_dialog_synced"_s));
    dialog->reject();
    // Lets the work left by closing the dialog run while the window, the device and the counters
    // still exist.
    testing::settle();
}

} // namespace
} // namespace orvel
