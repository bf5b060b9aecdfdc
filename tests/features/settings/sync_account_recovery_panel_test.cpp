/*
 * Checks the recovery panel that takes the place of the transition barrier's own card when a
 * sign-out could not be completed. The fixture signs a device in and shows a barrier whose
 * recovery column is filled by SyncAccountRecoveryHost. Each test then makes logout() fail in its
 * own way, through the server's answer or through the local database, and follows the buttons the
 * panel offers. The device's controller and editors are shared by panel and test, so a click is
 * judged by their state and by the requests the server recorded.
 */
#include "features/settings/sync_account_recovery_panel.h"

#include "process_events_until.h"
#include "providers/provider_test_support.h"
#include "services/sync_account/sync_account_fixture.h"
#include "ui/transition/editor_transition_barrier.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::AccountDevice;
using testing::kAccountPassword;
using testing::RecordedRequest;

// A signed-in installation inside the window's transition barrier, whose recovery card the
// account's recovery host decorates as the program's window does.
class SyncAccountRecoveryPanelTest : public testing::SyncAccountTest {
protected:
    // The device must be signed in before the window is built, and the requests are cleared last.
    // Later counts therefore hold only what the test itself caused, not the registration and
    // login.
    void SetUp() override
    {
        registerAccount(u"ayse@example.test"_s);
        device.start();
        ASSERT_TRUE(device.await(device.controller->login(u"ayse@example.test"_s, kAccountPassword)));
        auto *content = new QLabel(u"Çalışma alanı"_s);
        // The barrier passes in the column for its recovery card, and the host returned here is
        // created as a child of it.
        barrier = new EditorTransitionBarrier(device.editors, content, [this](QWidget *column) -> QWidget * {
            return new SyncAccountRecoveryHost(device.controller, device.editors, column);
        });
        window = testing::showInWindow(barrier, QSize(900, 640));
        server.clearRequests();
    }
    // The widgets go while the device they were built on still exists, and the events left over
    // from closing them run before the fixture is taken down.
    void TearDown() override
    {
        window.reset();
        testing::settle();
    }

    // Needs a signed-in device, since the path ends in its device id.
    std::string ownDevicePath() { return "/v1/auth/devices/" + device.deviceId().toStdString(); }
    // A sign-out whose answer proves nothing: the server says 200 where it answers 204.
    void signOutWithAnUnprovenAnswer()
    {
        server.script("DELETE", ownDevicePath(), {.status = 200, .body = "{}"});
        EXPECT_FALSE(device.await(device.controller->logout()));
        ASSERT_TRUE(device.state().recovery);
        testing::settle();
    }
    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
    // False for a missing widget as well as a hidden one, so the tests do not depend on whether
    // the panel removes its parts or only hides them.
    bool shown(const QString &name) const
    {
        const QWidget *widget = window->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }

    AccountDevice device{server};
    EditorTransitionBarrier *barrier = nullptr;
    std::unique_ptr<QWidget> window;
};

// Leaving the account on this device alone takes two clicks, choose and confirm. Until the second
// one the recovery stays pending and the tokens are kept.
TEST_F(SyncAccountRecoveryPanelTest, TheLocalExitTakesASecondConfirmation)
{
    EXPECT_FALSE(shown(u"sync-recovery-panel"_s)) << "no attempt waits: nothing to recover";
    signOutWithAnUnprovenAnswer();
    ASSERT_TRUE(shown(u"sync-recovery-panel"_s));
    EXPECT_FALSE(shown(u"editor-transition-retry"_s)) << "the account panel stands in for the barrier's own card";
    EXPECT_EQ(window->findChild<QLabel *>(u"sync-recovery-message"_s)->text(), device.state().recovery->message);
    EXPECT_TRUE(shown(u"sync-recovery-retry-local"_s));
    EXPECT_TRUE(shown(u"sync-recovery-choose-local"_s));
    EXPECT_FALSE(shown(u"sync-recovery-confirm-local"_s));
    EXPECT_FALSE(shown(u"sync-recovery-progress"_s));
    EXPECT_TRUE(testing::saveScreenshot(*window, u"sync_recovery_panel"_s));

    // Choosing changes nothing yet; backing out returns to the first choice.
    button(u"sync-recovery-choose-local"_s)->click();
    EXPECT_TRUE(shown(u"sync-recovery-local-warning"_s));
    EXPECT_TRUE(shown(u"sync-recovery-confirm-local"_s));
    EXPECT_FALSE(shown(u"sync-recovery-choose-local"_s));
    testing::settle();
    const QWidget *warning = window->findChild<QWidget *>(u"sync-recovery-local-warning"_s);
    // For wrapped text heightForWidth() gives the height needed at the current width; anything
    // less would cut the warning off.
    EXPECT_GE(warning->height(), warning->heightForWidth(warning->width())) << "the card grows with the second step";
    EXPECT_TRUE(testing::saveScreenshot(*window, u"sync_recovery_panel_confirm"_s));
    button(u"sync-recovery-cancel-local"_s)->click();
    EXPECT_TRUE(shown(u"sync-recovery-choose-local"_s));
    EXPECT_FALSE(shown(u"sync-recovery-confirm-local"_s));
    testing::settle();
    EXPECT_TRUE(device.state().recovery) << "neither step calls the controller";
    EXPECT_TRUE(device.session().tokens);

    button(u"sync-recovery-choose-local"_s)->click();
    button(u"sync-recovery-confirm-local"_s)->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return device.state().phase == SyncAccountPhase::signedOut; }, 30000));
    testing::settle();
    EXPECT_FALSE(device.session().tokens) << "the cloud connection is closed on this device";
    EXPECT_EQ(device.editors->phase(), EditorTransitionPhase::idle);
    EXPECT_FALSE(shown(u"sync-recovery-panel"_s));
    EXPECT_FALSE(shown(u"editor-transition-overlay"_s));
    // The one DELETE is from the failed sign-out at the start; the local exit must not add
    // another.
    EXPECT_EQ(requestsTo("DELETE", ownDevicePath()).size(), 1u) << "nothing is sent again";
}

TEST_F(SyncAccountRecoveryPanelTest, ALocalTailOffersOnlyTheCheck)
{
    // The local database is bound to another account just as the DELETE arrives. The request has
    // then reached the server, but the device cannot finish its own part, and the panel may offer
    // only the check.
    server.setRequestObserver([this](const RecordedRequest &request) {
        if (request.method == "DELETE")
            device.db.bindAccount(u"someone-else"_s);
    });
    EXPECT_FALSE(device.await(device.controller->logout()));
    // Removed once the sign-out has failed, so the retry below runs without the database being
    // rebound again.
    server.setRequestObserver({});
    ASSERT_TRUE(device.state().recovery);
    ASSERT_FALSE(device.state().recovery->allowLocalExit);
    testing::settle();
    ASSERT_TRUE(shown(u"sync-recovery-panel"_s));
    EXPECT_TRUE(shown(u"sync-recovery-retry-local"_s));
    for (const QString &name : {u"sync-recovery-choose-local"_s, u"sync-recovery-confirm-local"_s,
                                u"sync-recovery-cancel-local"_s, u"sync-recovery-local-warning"_s})
        EXPECT_FALSE(shown(name)) << name.toStdString();

    button(u"sync-recovery-retry-local"_s)->click();
    // Read straight after the click, before events run, to catch the panel in the middle of the
    // check with its button disabled and the progress shown.
    ASSERT_TRUE(device.editors->isRetrying());
    EXPECT_FALSE(button(u"sync-recovery-retry-local"_s)->isEnabled()) << "one check at a time";
    EXPECT_TRUE(shown(u"sync-recovery-progress"_s));
    EXPECT_TRUE(testing::processEventsUntil([&] { return !device.editors->isRetrying(); }, 30000));
    testing::settle();
    EXPECT_EQ(requestsTo("DELETE", ownDevicePath()).size(), 1u) << "the check sends nothing again";
}

} // namespace
} // namespace orvel
