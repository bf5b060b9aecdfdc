/*
 * Starts the whole program on a test database and checks what its main window does first. The
 * tests cover the restored timer and the delayed close, the choice of the first dialog, and the
 * sync button with its way to the settings. Each one prepares the toolkit, then the environment
 * and the database, and only then builds StartedProgram, because the start reads them. What
 * follows is polled with waitUntil, since dialogs, pages and the close arrive through the event
 * loop.
 */
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "app/startup/root_view.h"
#include "app/startup/started_program.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "features/onboarding/app_tour_host.h"
#include "features/onboarding/telemetry_consent_host.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "scoped_environment_variable.h"
#include "core/platform/in_memory_secure_storage.h"

#include <QAbstractButton>
#include <QDialog>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The program's window: the workspace with its first tab, the focus timer restored at once,
// and a close that waits for the close handshake.
TEST(RootView, OpensOnTheTasksTabRestoresTheTimerAndClosesThroughTheHandshake)
{
    prepareToolkit();
    testing::KeepApplicationFont font;
    testing::PlannerTestDatabase files;
    // The row must exist before the program is built, as the timer is restored during the start.
    // Its values agree with each other: 60 elapsed seconds lie between the start at 08:00 and the
    // last observation at 08:01. No task 404 is inserted, so the recovery is expected without its
    // target.
    files.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, "
                  "last_observed_at) VALUES (1, 'task', 404, '2026-03-16T08:00:00.000Z', 60, "
                  "'2026-03-16T08:01:00.000Z')"_s);
    testing::StartedProgram program(files.database());
    QWidget *window = program.window();
    ASSERT_TRUE(window);

    EXPECT_EQ(window->locale(), QLocale(QLocale::Turkish, QLocale::Turkey));
    auto *tab = window->findChild<QWidget *>(u"workspace-tab-1"_s);
    ASSERT_TRUE(tab) << "the first tab";
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(window->findChild<QWidget *>(u"workspace-tab-2"_s));
    EXPECT_TRUE(program.startup.container()->read(focusTimerProvider).recovery()) << "the stored row was read at start";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"orvel_window"_s));

    window->close();
    // close() only begins the handshake, so the window must still be visible right after the call.
    // A window that closed at once would fail here, and one that never got its answer would fail
    // at the wait below.
    EXPECT_TRUE(window->isVisible()) << "the handshake answers first";
    ASSERT_TRUE(testing::waitUntil([&] { return !window->isVisible(); }));
}

// The first start of a fresh database: the tour waits for the consent question, which is
// asked only while the network may be used (" 1" switches it off like "1").
TEST(RootView, AFreshDatabaseAsksForConsentFirstOnlyWithTheNetworkOn)
{
    prepareToolkit();
    testing::KeepApplicationFont font;
    const struct {
        std::optional<QByteArray> network;
        bool consentHost;
        const char *firstDialog;
    } cases[] = {
        {std::nullopt, true, "telemetry-consent-dialog"},
        {"1", false, "orvel-app-tour"},
        {" 1", false, "orvel-app-tour"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.network ? c.network->constData() : "unset");
        // Set anew for each case and declared before the program, so the value is in place during
        // the start and is restored only after the program is gone.
        testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", c.network);
        testing::PlannerTestDatabase files;
        testing::StartedProgram program(files.database());
        QWidget *window = program.window();
        ASSERT_TRUE(window);
        // The hosts have no meta-object of their own, so findChild cannot tell them apart.
        const auto holds = [window](auto *wanted) {
            using Host = std::remove_pointer_t<decltype(wanted)>;
            const QList<QWidget *> widgets = window->findChildren<QWidget *>();
            return std::any_of(widgets.begin(), widgets.end(), [](QWidget *w) { return dynamic_cast<Host *>(w); });
        };
        EXPECT_TRUE(holds(static_cast<AppTourHost *>(nullptr)));
        EXPECT_EQ(holds(static_cast<TelemetryConsentHost *>(nullptr)), c.consentHost);

        // Gives the name of the first visible dialog, or an empty string while none is shown.
        // Hidden dialogs are passed over, so one that was built but not yet opened does not count.
        const auto shownDialog = [window] {
            for (QDialog *dialog : window->findChildren<QDialog *>())
                if (dialog->isVisible())
                    return dialog->objectName();
            return QString();
        };
        ASSERT_TRUE(testing::waitUntil([&] { return !shownDialog().isEmpty(); }));
        EXPECT_EQ(shownDialog(), QString::fromLatin1(c.firstDialog));
        // Open dialogs are rejected and the events settled before the program is destroyed at the
        // end of the case.
        for (QDialog *dialog : window->findChildren<QDialog *>())
            dialog->reject();
        testing::settle();
    }
}

// The workspace's sync indicator stands at the end of the tab strip only in a run with sync
// (" 1" switches sync off like "1"), and its dialog leads to this window's settings.
TEST(RootView, TheWorkspaceCarriesTheSyncStatusButtonOnlyWithSync)
{
    prepareToolkit();
    testing::KeepApplicationFont font;
    const struct {
        std::optional<QByteArray> network;
        bool button;
    } cases[] = {{std::nullopt, true}, {"1", false}, {" 1", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.network ? c.network->constData() : "unset");
        testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", c.network);
        testing::PlannerTestDatabase files;
        // The program gets a pointer to the keyring, so the keyring is declared first and outlives
        // it.
        InMemorySecureStorage keyring;
        testing::StartedProgram program(files.database(), &keyring);
        QWidget *window = program.window();
        ASSERT_TRUE(window);
        // A fresh database opens a first-run dialog with each of these three network values, so
        // those are closed before the button is looked for.
        testing::dismissFirstRunDialogs(*window);
        testing::settle();
        auto *button = window->findChild<QAbstractButton *>(u"global-sync-status-button"_s);
        EXPECT_EQ(button != nullptr, c.button);
        // No button is the expected result for "1" and " 1", and the rest of the case needs one.
        if (!button)
            continue;
        // The tooltip is part of the condition because the button may be there before its status
        // text is.
        ASSERT_TRUE(testing::waitUntil([&] { return button->isVisible() && button->toolTip() == u"Orvel Sync kapalı"_s; }));
        EXPECT_TRUE(testing::saveScreenshot(*window, u"orvel_window_sync_status"_s));
        button->click();
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            // Looked up again on each poll, since the dialog may not exist yet when the click
            // returns.
            dialog = window->findChild<QDialog *>(u"global-sync-status-dialog"_s);
            return dialog && dialog->isVisible();
        }));
        dialog->findChild<QAbstractButton *>(u"sync-status-open-settings"_s)->click();
        EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"settings-page"_s) != nullptr; }))
            << "the settings action shows this window's settings";
    }
}

} // namespace
} // namespace orvel
