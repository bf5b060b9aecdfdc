/*
 * Checks when the release highlights dialog opens and when the running version is stored as seen.
 * Three tests start the program through FirstRun and then compare the dialogs, the controller's
 * state or the stored version; the fourth places the settings row alone on a page and opens the
 * dialog by hand. Environment variables are set before the program or container is built, and
 * stored settings are written before start(), so that the start already finds them.
 */
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "app/startup/first_run_fixture.h"
#include "features/update/release_highlights_settings_row.h"
#include "scoped_environment_variable.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::FirstRun;
using testing::ScopedEnvironmentVariable;

const QString kHighlights = u"releaseHighlightsDialog"_s;
const QString kTourKey = u"app_tour_v1_completed"_s;
const QString kSeenKey = u"release_highlights_seen_version"_s;

TEST(ReleaseHighlightsHost, AnOlderSeenVersionShowsThisVersionsHighlightsOnce)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    FirstRun run;
    // The tour is stored as completed, so it is not the dialog that comes first.
    testing::storeAppSetting(run.files, kTourKey, u"1"_s);
    testing::storeAppSetting(run.files, kSeenKey, u"0.3.9+25"_s);
    run.start();
    QDialog *highlights = run.awaitDialog(kHighlights);
    ASSERT_TRUE(highlights);
    // Skipping counts as having seen them: the stored version goes from 0.3.9+25 to 0.4.0+26.
    FirstRun::click(highlights, u"releaseHighlightsSkip"_s);
    EXPECT_EQ(run.stored(kSeenKey), u"0.4.0+26"_s);

    // The second start uses the same files, which now hold 0.4.0+26. Settling first gives a dialog
    // time to appear, since its absence proves nothing earlier.
    run.start();
    run.settleStart();
    EXPECT_EQ(run.container->read(releaseHighlightsControllerProvider), ReleaseHighlightsState::seen);
    EXPECT_FALSE(run.anyDialogOpen());
}

TEST(ReleaseHighlightsHost, WithTheTourDoneTheyStillWaitForTheConsent)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", std::nullopt);
    FirstRun run;
    testing::storeAppSetting(run.files, kTourKey, u"1"_s);
    run.start();
    run.settleStart();
    ASSERT_EQ(run.container->read(telemetryControllerProvider), TelemetryConsentState::undecided);
    EXPECT_FALSE(run.anyDialogOpen());

    // Refusing is a decision too: it ends the undecided state, and the highlights open without
    // another start.
    run.container->controller(telemetryControllerProvider)->setConsent(false);
    EXPECT_TRUE(run.awaitDialog(kHighlights));
}

TEST(ReleaseHighlightsHost, AnAutomatedRunShowsNothingAndWritesNothing)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    // Written "True" here and "true" in the settings row test; both count as an automated run.
    const ScopedEnvironmentVariable automated("ORVEL_AUTOMATED_RUN", "True");
    FirstRun run;
    testing::storeAppSetting(run.files, kTourKey, u"1"_s);
    testing::storeAppSetting(run.files, kSeenKey, u"0.3.9+25"_s);
    run.start();
    run.settleStart();
    EXPECT_EQ(run.container->read(releaseHighlightsControllerProvider), ReleaseHighlightsState::unavailable);
    EXPECT_FALSE(run.anyDialogOpen());
    EXPECT_EQ(run.stored(kSeenKey), u"0.3.9+25"_s);
}

TEST(ReleaseHighlightsSettingsRow, OpensTheHighlightsInAnyStateAndMarksThemSeenAfterwards)
{
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    for (const bool automated : {false, true}) {
        SCOPED_TRACE(automated ? "automated run" : "pending");
        const ScopedEnvironmentVariable marker("ORVEL_AUTOMATED_RUN",
                                               automated ? std::optional(QByteArray("true")) : std::nullopt);
        // The row on its own page, as the settings page places it; no host around it.
        testing::PlannerTestDatabase files;
        // Declared before the page, so it is destroyed after the page and the row that uses it.
        ProviderContainer container{{appDatabaseBinding(files.database())}};
        QWidget page;
        auto *row = new ReleaseHighlightsSettingsRow(container, &page);
        page.resize(700, 500);
        row->resize(700, 80);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const auto controller = container.controller(releaseHighlightsControllerProvider);
        ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
        if (!automated) {
            EXPECT_TRUE(testing::saveScreenshot(*row, u"release_highlights_settings_row"_s));
        }

        QTest::mouseClick(row, Qt::LeftButton);
        // Lets a queued opening happen before the dialog is looked for, so that its absence means
        // something.
        QCoreApplication::processEvents();
        EXPECT_FALSE(page.findChild<QDialog *>(kHighlights)) << "the row itself does nothing";

        QTest::mouseClick(row->findChild<QPushButton *>(u"releaseHighlightsSettingsOpen"_s), Qt::LeftButton);
        auto *dialog = page.findChild<QDialog *>(kHighlights);
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(controller->state(), automated ? ReleaseHighlightsState::unavailable : ReleaseHighlightsState::pending)
            << "not seen while it is open";
        FirstRun::click(dialog, u"releaseHighlightsDone"_s);
        // Done moves pending to seen and stores 0.4.0+26. In an automated run the state stays
        // unavailable and no version is stored.
        EXPECT_EQ(controller->state(), automated ? ReleaseHighlightsState::unavailable : ReleaseHighlightsState::seen);
        EXPECT_EQ(testing::storedAppSetting(files, kSeenKey),
                  automated ? std::nullopt : std::optional(u"0.4.0+26"_s));
    }
}

} // namespace
} // namespace orvel
