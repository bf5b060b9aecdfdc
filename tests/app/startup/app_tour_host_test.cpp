/*
 * Runs the first start of the program and checks when the app tour and the release highlights
 * open, in which order, and what each stores. With the network on, the telemetry consent has to be
 * decided first; then comes the tour, and the highlights once it has ended. The network and
 * automated-run switches are environment variables set before FirstRun is built and held until
 * after it is gone. Calling start again on the same FirstRun stands for the next start over the
 * same stored settings.
 */
#include "app/startup/first_run_fixture.h"
#include "scoped_environment_variable.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::FirstRun;
using testing::ScopedEnvironmentVariable;

const QString kTour = u"orvel-app-tour"_s;
const QString kHighlights = u"releaseHighlightsDialog"_s;
const QString kTourKey = u"app_tour_v1_completed"_s;
const QString kSeenKey = u"release_highlights_seen_version"_s;

TEST(AppTourHost, WithTheNetworkOffAFreshStartShowsTheLocalTourThenTheHighlightsAndNeitherAgain)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    FirstRun run;
    run.start();

    QDialog *tour = run.awaitDialog(kTour);
    ASSERT_TRUE(tour);
    EXPECT_EQ(FirstRun::text(tour, u"app-tour-title"_s), u"Gününüzü tek yerde yönetin"_s);
    EXPECT_TRUE(run.dialogs(kHighlights).isEmpty()) << "never over the tour";
    // Two steps lead to the third page, whose title depends on the network switch; skipping there
    // counts as completing the tour.
    FirstRun::click(tour, u"app-tour-next"_s);
    FirstRun::click(tour, u"app-tour-next"_s);
    EXPECT_EQ(FirstRun::text(tour, u"app-tour-title"_s), u"Verileriniz önce bu cihazda"_s);
    FirstRun::click(tour, u"app-tour-skip"_s);
    EXPECT_EQ(run.stored(kTourKey), u"1"_s);

    QDialog *highlights = run.awaitDialog(kHighlights);
    ASSERT_TRUE(highlights) << "the highlights follow the tour in the same run";
    EXPECT_TRUE(run.dialogs(kTour).isEmpty());
    EXPECT_EQ(run.stored(kSeenKey), std::nullopt) << "seen only once it has closed";
    FirstRun::click(highlights, u"releaseHighlightsDone"_s);
    EXPECT_EQ(run.stored(kSeenKey), u"0.4.0+26"_s);

    run.start();
    // A dialog that should stay away cannot be awaited, so the start is left to settle before the
    // check that nothing is open.
    run.settleStart();
    EXPECT_EQ(run.container->read(appTourControllerProvider), AppTourState::completed);
    EXPECT_FALSE(run.anyDialogOpen());
}

TEST(AppTourHost, OnlyAStoredOneKeepsTheTourAway)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    const ScopedEnvironmentVariable automated("ORVEL_AUTOMATED_RUN", "true"); // the tour alone
    // Just the exact text 1 counts: 0, true and a 1 followed by a blank all leave the tour
    // showing, unlike the network switch, which is trimmed.
    const struct {
        const char *stored; // null: no row
        bool shows;
    } cases[] = {{nullptr, true}, {"0", true}, {"true", true}, {"1 ", true}, {"1", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // A new FirstRun for each case, as the null case needs a start without the row.
        FirstRun run;
        if (c.stored)
            testing::storeAppSetting(run.files, kTourKey, QString::fromLatin1(c.stored));
        run.start();
        run.settleStart();
        EXPECT_EQ(!run.dialogs(kTour).isEmpty(), c.shows);
    }
}

TEST(AppTourHost, WithTheNetworkOnTheTourWaitsForTheConsentAndShowsOnce)
{
    for (const bool grant : {true, false}) {
        SCOPED_TRACE(grant ? "granted" : "denied");
        // No value means the variable is unset for this pass, so one inherited from the caller's
        // environment cannot switch the network off here.
        const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", std::nullopt);
        FirstRun run;
        run.start();
        run.settleStart();
        ASSERT_EQ(run.container->read(telemetryControllerProvider), TelemetryConsentState::undecided);
        ASSERT_EQ(run.container->read(appTourControllerProvider), AppTourState::pending);
        EXPECT_FALSE(run.anyDialogOpen()) << "the consent question comes first";

        run.container->controller(telemetryControllerProvider)->setConsent(grant);
        QDialog *tour = run.awaitDialog(kTour);
        ASSERT_TRUE(tour);
        FirstRun::click(tour, u"app-tour-next"_s);
        FirstRun::click(tour, u"app-tour-next"_s);
        EXPECT_EQ(FirstRun::text(tour, u"app-tour-title"_s), u"Cihaz değiştirince kaldığınız yerden devam edin"_s)
            << "with the network on, the third page is about Sync";

        // A change of mind while the tour is open does not bring a second one.
        run.container->controller(telemetryControllerProvider)->setConsent(!grant);
        testing::settle();
        EXPECT_EQ(run.dialogs(kTour).size(), 1);
        EXPECT_TRUE(run.dialogs(kHighlights).isEmpty());

        // The third step, on the last page, ends the tour and stores the same 1 as skipping does.
        FirstRun::click(tour, u"app-tour-next"_s);
        EXPECT_EQ(run.stored(kTourKey), u"1"_s);
        QDialog *highlights = run.awaitDialog(kHighlights);
        ASSERT_TRUE(highlights);
        run.container->controller(telemetryControllerProvider)->setConsent(grant);
        testing::settle();
        EXPECT_EQ(run.dialogs(kHighlights).size(), 1) << "nor a second highlights dialog";
        // Skip records the version just as Done does in the first test.
        FirstRun::click(highlights, u"releaseHighlightsSkip"_s);
        EXPECT_EQ(run.stored(kSeenKey), u"0.4.0+26"_s);
        testing::settle();
        EXPECT_FALSE(run.anyDialogOpen());
    }
}

TEST(AppTourHost, ABlankAroundTheNetworkSwitchStillSwitchesItOff)
{
    // One trimmed switch for every network feature: no consent is asked, so none is awaited,
    // and the third page is the local one.
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", " 1 ");
    const ScopedEnvironmentVariable automated("ORVEL_AUTOMATED_RUN", "true");
    FirstRun run;
    run.start();
    QDialog *tour = run.awaitDialog(kTour);
    ASSERT_TRUE(tour);
    FirstRun::click(tour, u"app-tour-next"_s);
    FirstRun::click(tour, u"app-tour-next"_s);
    EXPECT_EQ(FirstRun::text(tour, u"app-tour-title"_s), u"Verileriniz önce bu cihazda"_s);
}

TEST(AppTourHost, ClosingTheWindowWhileTheTourIsOpenStoresNothing)
{
    const ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    FirstRun run;
    run.start();
    ASSERT_TRUE(run.awaitDialog(kTour));
    // A second start with the dialog still open closes the first window; that is no answer from
    // the user, so the key has no row and the tour is still due.
    run.start();
    EXPECT_EQ(run.stored(kTourKey), std::nullopt);
    EXPECT_TRUE(run.awaitDialog(kTour)) << "the next start shows the tour again";
}

} // namespace
} // namespace orvel
