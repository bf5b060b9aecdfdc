/*
 * Checks two controllers that each remember a first-run decision in an app setting row: whether
 * the tour was completed, and for which version the release highlights were seen. Both start as
 * loading and become ready once their read has ended, whether it succeeded or not. A mark made in
 * the meantime changes the state at once and outlasts both the late read and a failed write. The
 * release highlights can also be switched off by an environment variable. Cases get a database of
 * their own, so no stored row reaches the next one.
 */
#include "providers/provider_database.h"
#include "providers/shell/preference_providers.h"
#include "core/errors/errors.h"
#include "data/app_settings_rows.h"
#include "scoped_environment_variable.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ProviderDatabase;
using testing::ScopedEnvironmentVariable;
using testing::storeAppSetting;
using testing::storedAppSetting;
using testing::waitUntil;

// The tests plant and read back rows under these keys, so they have to match the keys the
// controllers use.
const QString kTourKey = u"app_tour_v1_completed"_s;
const QString kSeenKey = u"release_highlights_seen_version"_s;

// Returns the controller once its read has ended. Ready does not mean that a value was found:
// after a failed read the state is still loading. Tests that mark before the read must fetch the
// controller directly instead.
template <class P>
auto loadedController(ProviderDatabase &db, const P &provider)
{
    const auto controller = db.container.controller(provider);
    EXPECT_TRUE(waitUntil([&] { return controller->ready(); }));
    return controller;
}

// The stored text is compared as it is: " 1" is not trimmed and "true" is not taken for a yes.
TEST(AppTourController, OnlyExactlyOneCountsAsCompleted)
{
    // A null pointer and an empty string are different cases: the first stores no row, the second
    // a row with empty text.
    const struct {
        const char *stored; // null: no row
        AppTourState state;
    } cases[] = {{nullptr, AppTourState::pending}, {"1", AppTourState::completed}, {"0", AppTourState::pending},
                 {"true", AppTourState::pending},  {" 1", AppTourState::pending},  {"", AppTourState::pending}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        ProviderDatabase db;
        if (c.stored)
            storeAppSetting(db.files, kTourKey, QString::fromLatin1(c.stored));
        // Read before anything is waited for, so the stored row can't have been taken in yet, not
        // even a "1".
        EXPECT_EQ(db.container.read(appTourControllerProvider), AppTourState::loading);
        const auto controller = loadedController(db, appTourControllerProvider);
        EXPECT_EQ(controller->state(), c.state);
    }
}

TEST(AppTourController, CompletionIsShownAtOnceStoredAndWinsOverTheLateRead)
{
    ProviderDatabase db;
    storeAppSetting(db.files, kTourKey, u"0"_s);
    // Not loadedController, which would wait for the read and so lose the case under test.
    const auto controller = db.container.controller(appTourControllerProvider);
    controller->markCompleted();
    EXPECT_EQ(controller->state(), AppTourState::completed);
    // Lets the late read end before the state is checked again; without this wait the check would
    // prove nothing about it.
    ASSERT_TRUE(waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), AppTourState::completed) << "the stored 0 comes too late";
    EXPECT_EQ(storedAppSetting(db.files, kTourKey), u"1"_s);
}

TEST(AppTourController, AnUnreadableRowStaysLoadingAndAFailedWriteThrowsButStaysCompleted)
{
    {
        ProviderDatabase db;
        testing::refuseAppSettingReads(db.files);
        // Loading is kept, not pending, so a failed read is not mistaken for a tour that was never
        // taken.
        EXPECT_EQ(loadedController(db, appTourControllerProvider)->state(), AppTourState::loading);
    }
    // Failed before the read came: the read's "0" does not bring the tour back in this run.
    ProviderDatabase db;
    storeAppSetting(db.files, kTourKey, u"0"_s);
    testing::refuseAppSettingWrites(db.files);
    const auto controller = db.container.controller(appTourControllerProvider);
    // The caller learns of the failed write by the exception, yet the new state is already in
    // place.
    EXPECT_THROW(controller->markCompleted(), OrvelError);
    EXPECT_EQ(controller->state(), AppTourState::completed);
    ASSERT_TRUE(waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), AppTourState::completed);
    // The row still holds the old value, and a controller that loads it in a later run will be
    // pending again.
    EXPECT_EQ(storedAppSetting(db.files, kTourKey), u"0"_s);
}

// The running version is spelled out here and in the rows stored and expected below, so all of
// them have to change together when the build's version does.
TEST(ReleaseHighlightsController, TheRunningVersionIsTheBuildsWithoutItsV)
{
    EXPECT_EQ(releaseHighlightsVersion(), u"0.4.0+26"_s);
}

// Versions are matched as whole text, not ordered: a newer build number such as 0.4.0+27 is
// pending just as an older one is, and so is 0.4.0 without its build number.
TEST(ReleaseHighlightsController, SeenOnlyForExactlyTheRunningVersion)
{
    const struct {
        const char *stored; // null: no row
        ReleaseHighlightsState state;
    } cases[] = {{nullptr, ReleaseHighlightsState::pending},    {"0.4.0+26", ReleaseHighlightsState::seen},
                 {"0.3.9+25", ReleaseHighlightsState::pending}, {"v0.4.0+26", ReleaseHighlightsState::pending},
                 {"0.4.0", ReleaseHighlightsState::pending},    {"0.4.0+27", ReleaseHighlightsState::pending}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        ProviderDatabase db;
        if (c.stored)
            storeAppSetting(db.files, kSeenKey, QString::fromLatin1(c.stored));
        EXPECT_EQ(db.container.read(releaseHighlightsControllerProvider), ReleaseHighlightsState::loading);
        EXPECT_EQ(loadedController(db, releaseHighlightsControllerProvider)->state(), c.state);
    }
}

// The stored older version would give pending on its own, so the state after the read shows that
// the mark won.
TEST(ReleaseHighlightsController, AMarkSeenBeforeTheReadIsSeenAtOnceAndStoresTheVersion)
{
    ProviderDatabase db;
    storeAppSetting(db.files, kSeenKey, u"0.3.9+25"_s);
    const auto controller = db.container.controller(releaseHighlightsControllerProvider);
    controller->markSeen();
    EXPECT_EQ(controller->state(), ReleaseHighlightsState::seen);
    ASSERT_TRUE(waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), ReleaseHighlightsState::seen);
    EXPECT_EQ(storedAppSetting(db.files, kSeenKey), u"0.4.0+26"_s);
}

TEST(ReleaseHighlightsController, AnAutomatedRunIsUnavailableInAnyLetterCaseAndReadsAndWritesNothing)
{
    // Letter case is ignored, but nothing else is: " true" with its space, "1" and "yes" leave the
    // highlights on.
    const struct {
        const char *marker; // null: unset
        bool automated;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true},   {nullptr, false},
                 {"1", false},   {"yes", false}, {" true", false}, {"false", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marker ? c.marker : "unset");
        // Declared before the database, so the variable is set before the controller exists and
        // outlives it within each round.
        const ScopedEnvironmentVariable marker("ORVEL_AUTOMATED_RUN",
                                               c.marker ? std::optional(QByteArray(c.marker)) : std::nullopt);
        EXPECT_EQ(releaseHighlightsAutoShowEnabled(), !c.automated);
        ProviderDatabase db;
        const auto controller = loadedController(db, releaseHighlightsControllerProvider);
        EXPECT_EQ(controller->state(), c.automated ? ReleaseHighlightsState::unavailable : ReleaseHighlightsState::pending);
        // Does nothing in an automated run: the state stays unavailable and the table keeps no
        // row. In the other cases it stores the running version.
        controller->markSeen();
        EXPECT_EQ(controller->state(), c.automated ? ReleaseHighlightsState::unavailable : ReleaseHighlightsState::seen);
        EXPECT_EQ(storedAppSetting(db.files, kSeenKey), c.automated ? std::nullopt : std::optional(u"0.4.0+26"_s));
    }

    // Unavailable without touching the table: a read would have failed here and left it loading.
    const ScopedEnvironmentVariable marker("ORVEL_AUTOMATED_RUN", "true");
    ProviderDatabase db;
    testing::refuseAppSettingReads(db.files);
    EXPECT_EQ(loadedController(db, releaseHighlightsControllerProvider)->state(), ReleaseHighlightsState::unavailable);
}

TEST(ReleaseHighlightsController, WithoutADatabaseItIsPendingAndMarkSeenOnlyShowsSeen)
{
    // Built directly, as the null database is the point. It still starts as loading and turns
    // pending only after the wait, like a controller with a database and no row.
    ReleaseHighlightsController controller(nullptr);
    EXPECT_EQ(controller.state(), ReleaseHighlightsState::loading);
    ASSERT_TRUE(waitUntil([&] { return controller.ready(); }));
    EXPECT_EQ(controller.state(), ReleaseHighlightsState::pending);
    // With nowhere to store the version this neither throws nor fails; the change lives in the
    // controller alone.
    controller.markSeen();
    EXPECT_EQ(controller.state(), ReleaseHighlightsState::seen);
}

TEST(ReleaseHighlightsController, AnUnreadableRowStaysLoadingAndAFailedWriteThrowsButStaysSeen)
{
    {
        ProviderDatabase db;
        testing::refuseAppSettingReads(db.files);
        // An unreadable row must not count as pending, or the highlights could be offered again to
        // someone who has seen them.
        EXPECT_EQ(loadedController(db, releaseHighlightsControllerProvider)->state(), ReleaseHighlightsState::loading);
    }
    // Failed before the read came: the older version the read finds does not make them pending again.
    ProviderDatabase db;
    storeAppSetting(db.files, kSeenKey, u"0.3.9+25"_s);
    testing::refuseAppSettingWrites(db.files);
    const auto controller = db.container.controller(releaseHighlightsControllerProvider);
    // The state is changed although the write throws, so the highlights stay seen for this
    // controller.
    EXPECT_THROW(controller->markSeen(), OrvelError);
    EXPECT_EQ(controller->state(), ReleaseHighlightsState::seen);
    ASSERT_TRUE(waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), ReleaseHighlightsState::seen);
    // The old version is still stored, so a later load compares it with the running one and gives
    // pending.
    EXPECT_EQ(storedAppSetting(db.files, kSeenKey), u"0.3.9+25"_s);
}

} // namespace
} // namespace orvel
