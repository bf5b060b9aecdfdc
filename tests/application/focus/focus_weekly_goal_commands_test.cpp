/*
 * Tests the weekly goal commands twice over: with a recording store that shows exactly what is
 * passed on, and with the SQLite store on a test database. The first part covers the input checks,
 * their order and the tidying of the id lists. The second covers a refusal that comes from the
 * store itself. In both, the invalidator's count shows that a successful command refreshes once
 * and a failed one not at all.
 */
#include "application/focus/focus_weekly_goal_commands.h"
#include "application/recording_telemetry.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The callback carries no arguments, so a count says everything there is to record.
class CountingWeeklyGoalInvalidator : public FocusWeeklyGoalCommandInvalidator {
public:
    void invalidateWeeklyGoalData() override { ++calls; }
    int calls = 0;
};

// Keeps the goal it was asked to save, to see what the command passes on.
class RecordingWeeklyGoalStore : public FocusWeeklyGoalRepository {
public:
    // Throws so that a command which loads during these tests can't carry on with an invented
    // plan.
    FocusWeeklyPlan loadCurrent(const std::vector<qint64> &, const std::vector<qint64> &, bool) override
    {
        throw StateError(u"not used"_s);
    }
    // Keeps both goals as received, since the test needs to see that the opened one is tidied too.
    // The optionals stay empty until a save arrives, which is how a refusal before the store is
    // recognised.
    FocusWeeklyPlan saveCurrent(const FocusWeeklyGoal &goal, const FocusWeeklyGoal &opened, bool creatorEnabled) override
    {
        saved.emplace(goal);
        savedOpened.emplace(opened);
        savedWithCreator = creatorEnabled;
        return FocusWeeklyPlan({.goal = goal});
    }
    void clearTargetDebt() override { calls << u"target"_s; }
    void clearLimitDebt() override { calls << u"limit"_s; }

    std::optional<FocusWeeklyGoal> saved;
    std::optional<FocusWeeklyGoal> savedOpened;
    bool savedWithCreator = false;
    QStringList calls;
};

// Overwrites any week start in the given fields with Monday 18 March 2024, so cases differ just in
// the values they set.
FocusWeeklyGoal goalWith(FocusWeeklyGoalFields fields)
{
    fields.weekStart = Instant::local(2024, 3, 18);
    return FocusWeeklyGoal(std::move(fields));
}

TEST(FocusWeeklyGoalCommands, ChecksIdSecondsAndScopeInThatOrder)
{
    RecordingWeeklyGoalStore store;
    CountingWeeklyGoalInvalidator invalidator;
    FocusWeeklyGoalCommands commands{store, invalidator};
    using Check = testing::ValidationCheck<FocusWeeklyGoalCommands>;
    // Returns a callable, so the table can be filled before any command runs. The fields are
    // captured by value because the parameter is gone by the time the inner lambda is called.
    const auto save = [](FocusWeeklyGoalFields fields) {
        return [fields](FocusWeeklyGoalCommands &c) { return c.saveCurrent(goalWith(fields), goalWith({}), true).failure(); };
    };
    // Two rows break two rules at once to fix the order: id 0 with -1 seconds reports the id, and
    // limit -1 with category 0 reports the seconds. The upper bound is 365 × 86400 = 31536000
    // seconds, so 31536001 is the first value refused. Each of the four scope lists has its own
    // row, and {2, 0} shows that a valid first id doesn't end the check.
    const Check checks[] = {
        {"id 0 before bad seconds", save({.id = 0, .targetSeconds = -1}), "invalid_weekly_goal_id",
         u"Haftalık hedef kaydı geçersiz."_s},
        {"target above 365 days", save({.targetSeconds = 31536001}), "invalid_weekly_goal_seconds",
         u"Haftalık hedef veya sınır değeri geçersiz."_s},
        {"negative limit before a bad scope", save({.limitSeconds = -1, .categoryIds = {0}}),
         "invalid_weekly_goal_seconds", u"Haftalık hedef veya sınır değeri geçersiz."_s},
        {"category 0", save({.categoryIds = {2, 0}}), "invalid_weekly_goal_scope",
         u"Haftalık hedef kapsamında geçersiz bir seçim var."_s},
        {"platform -3", save({.platformIds = {-3}}), "invalid_weekly_goal_scope",
         u"Haftalık hedef kapsamında geçersiz bir seçim var."_s},
        {"limit category 0", save({.limitCategoryIds = {0}}), "invalid_weekly_goal_scope",
         u"Haftalık hedef kapsamında geçersiz bir seçim var."_s},
        {"limit platform 0", save({.limitPlatformIds = {5, 0}}), "invalid_weekly_goal_scope",
         u"Haftalık hedef kapsamında geçersiz bir seçim var."_s},
    };
    testing::expectValidationFailures(commands, checks);
    EXPECT_FALSE(store.saved);
    EXPECT_EQ(invalidator.calls, 0);

    // Exactly 31536000 is accepted for both target and limit, and an empty scope list is allowed.
    // The lists are deliberately unsorted or repeated: {3, 1, 3} must reach the store as {1, 3},
    // {9, 9} as {9} and {7, 2} as {2, 7}.
    const CommandResult<FocusWeeklyPlan> plan = commands.saveCurrent(
        goalWith({.id = 4,
                  .targetSeconds = 31536000,
                  .limitSeconds = 31536000,
                  .categoryIds = {3, 1, 3},
                  .platformIds = {9, 9},
                  .limitCategoryIds = {7, 2},
                  .limitPlatformIds = {}}),
        goalWith({.id = 4, .categoryIds = {3, 1}, .platformIds = {9}}), false);
    ASSERT_TRUE(plan.isSuccess());
    ASSERT_TRUE(store.saved);
    EXPECT_EQ(store.saved->categoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(store.saved->platformIds(), (std::vector<qint64>{9}));
    EXPECT_EQ(store.saved->limitCategoryIds(), (std::vector<qint64>{2, 7}));
    EXPECT_EQ(store.saved->targetSeconds(), 31536000);
    EXPECT_EQ(store.saved->id(), 4);
    // The goal the editor opened is normalised alike, so a list in another order is no change.
    EXPECT_EQ(store.savedOpened->categoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_FALSE(store.savedWithCreator);
    EXPECT_TRUE(commands.clearTargetDebt().isSuccess());
    EXPECT_TRUE(commands.clearLimitDebt().isSuccess());
    EXPECT_EQ(store.calls, (QStringList{u"target"_s, u"limit"_s}));
    // One save and two debt clearings make three refreshes; the refused cases added none.
    EXPECT_EQ(invalidator.calls, 3);
}

// The goal passes the command's own checks here, so the refusal has to come from the repository.
TEST(FocusWeeklyGoalCommands, AStoreRefusalIsARepositoryFailureAndRefreshesNothing)
{
    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    // The clock is fixed to Wednesday 20 March 2024, which makes the week of Monday 18 March the
    // current one whenever the test runs. The database is declared first because the store works
    // on it.
    SqliteFocusWeeklyGoalRepository store{db.database(), [] { return Instant::local(2024, 3, 20, 12); }};
    CountingWeeklyGoalInvalidator invalidator;
    FocusWeeklyGoalCommands commands{store, invalidator};

    const FocusWeeklyGoal current = store.loadCurrent({}, {}, true).goal();
    // Monday 11 March is one week too early. The same goal serves as edited and opened, so the
    // week is the one thing left to object to.
    const FocusWeeklyGoal lastWeek(FocusWeeklyGoalFields{.weekStart = Instant::local(2024, 3, 11)});
    const std::optional<ApplicationFailure> failure = commands.saveCurrent(lastWeek, lastWeek, true).failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(failure->code, u"weekly_goal_save_failed"_s);
    EXPECT_EQ(failure->message, u"Yalnızca mevcut haftanın hedefi düzenlenebilir."_s);
    EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
    EXPECT_EQ(invalidator.calls, 0);

    // Starts from the goal the store loaded, so its week is the current one and the same store now
    // accepts the save.
    const CommandResult<FocusWeeklyPlan> saved = commands.saveCurrent(current.copyWith({.targetSeconds = 3600}), current, true);
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.value().goal().targetSeconds(), 3600);
    EXPECT_TRUE(commands.clearLimitDebt().isSuccess());
    // Looks in the table itself to confirm that clearing the limit debt was stored, beyond the
    // command reporting success.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM app_settings WHERE key = 'focus_weekly_limit_debt_cleared_at'"_s), 1);
    // One for the save and one for the clearing; the refused save before them left the count at 0.
    EXPECT_EQ(invalidator.calls, 2);
}

} // namespace
} // namespace orvel
