/*
 * Checks how many seconds of a running timer count toward a weekly goal, as a pair of target
 * seconds and limit seconds. The tests build a goal and a timer state and pass them through
 * live(), which supplies the shared categories and a fixed current time. The first test varies the
 * scope, that is category ancestry, platforms and the creator switch; the second varies the range
 * starts and the measured time.
 */
#include "domain/services/focus_weekly_live_seconds.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

const Instant kWeek = Instant::local(2024, 3, 4);        // Monday
// Ten minutes after the start set in running(), so wall clock and measured time agree at 600 s
// there.
const Instant kWeeklyNow = Instant::local(2024, 3, 6, 10, 10); // Wednesday

FocusWeeklyGoal weeklyGoal(std::vector<qint64> categories, std::vector<qint64> platforms, qint64 limitSeconds = 0,
                     std::vector<qint64> limitCategories = {}, std::vector<qint64> limitPlatforms = {})
{
    return FocusWeeklyGoal({.weekStart = kWeek,
                            .targetSeconds = 36000,
                            .limitSeconds = limitSeconds,
                            .categoryIds = std::move(categories),
                            .platformIds = std::move(platforms),
                            .limitCategoryIds = std::move(limitCategories),
                            .limitPlatformIds = std::move(limitPlatforms)});
}

// Running since 10:00 for ten minutes.
FocusTimerState running(TimerTargetType type, FocusTimerSnapshotFields fields = {})
{
    // Overwrites any start given by the caller; cases that need another start call timerOn
    // directly.
    fields.startedAt = Instant::local(2024, 3, 6, 10);
    return timerOn(type, 1, minutes(10), std::move(fields));
}

// Category 2 is a child of 1, while 5 and 6 name each other as parent, so a walk to the root from
// either would not end by itself.
const std::vector<Category> kCategories = {category(1, u"İş"_s), category(2, u"Rapor"_s, 1), category(3, u"Ev"_s),
                                           category(5, u"Döngü"_s, 6), category(6, u"Döngü 2"_s, 5)};

std::pair<qint64, qint64> live(const FocusWeeklyGoal &g, const FocusTimerState &state, bool creator = true,
                               FocusWeeklyLiveSecondsOptions options = {})
{
    // A caller's own time is kept, which the overnight case needs since it ends at 00:15.
    if (!options.now)
        options.now = kWeeklyNow;
    return focusWeeklyLiveSecondsForPlan(g, state, kCategories, creator, options);
}

// Zero seconds here, because the share comes from splitting the live time and not from the
// attribution.
CreatorPlatformAttribution attributedPlatform(qint64 id) { return {id, u"P"_s, 3, 0}; }

} // namespace

TEST(FocusWeeklyLiveSeconds, CountsTheSessionForTheScopesItBelongsTo)
{
    const std::vector<CreatorPlatformAttribution> fourAndNine = {attributedPlatform(4), attributedPlatform(9)};
    struct Case {
        const char *name;
        FocusWeeklyGoal goal;
        FocusTimerState state;
        bool creator;
        std::pair<qint64, qint64> expected;
    };
    // Several platforms split the time: 600 s over platforms 4 and 9 gives 300 s for a goal on 9
    // alone. The routine cases set category 1 while the goal holds category 3, so only the
    // platform can match. The limit half stays 0 while limitSeconds is 0; with 7200 and no limit
    // scope it follows the target's categories, and with scope {3} a session in category 3 gives
    // {0, 600}.
    const Case cases[] = {
        {"a child of a scope category", weeklyGoal({1}, {}), running(TimerTargetType::task, {.categoryIdAtStart = 2}), true, {600, 0}},
        {"an unrelated category", weeklyGoal({3}, {}), running(TimerTargetType::task, {.categoryIdAtStart = 2}), true, {0, 0}},
        {"a category loop ends the walk", weeklyGoal({3}, {}), running(TimerTargetType::category, {.categoryIdAtStart = 5}), true, {0, 0}},
        {"an unknown category is still tested", weeklyGoal({42}, {}), running(TimerTargetType::task, {.categoryIdAtStart = 42}), true, {600, 0}},
        {"routine platforms split", weeklyGoal({3}, {9}),
         running(TimerTargetType::routine, {.categoryIdAtStart = 1, .creatorPlatformAttributions = fourAndNine}), true, {300, 0}},
        {"routine platforms without creator time", weeklyGoal({3}, {9}),
         running(TimerTargetType::routine, {.categoryIdAtStart = 1, .creatorPlatformAttributions = fourAndNine}), false, {0, 0}},
        {"a task's platform", weeklyGoal({}, {7}), running(TimerTargetType::task, {.categoryIdAtStart = 3, .platformIdAtStart = 7}), true, {600, 0}},
        {"creator time excluded", weeklyGoal({}, {9}), running(TimerTargetType::creatorIdea, {.creatorPlatformAttributions = fourAndNine}), false, {0, 0}},
        {"creator time included", weeklyGoal({}, {9}), running(TimerTargetType::creatorIdea, {.creatorPlatformAttributions = fourAndNine}), true, {300, 0}},
        {"a creator session ignores its category", weeklyGoal({1}, {}), running(TimerTargetType::creatorTask, {.categoryIdAtStart = 1}), true, {0, 0}},
        {"no limit and no limit scope", weeklyGoal({1}, {}, 0), running(TimerTargetType::task, {.categoryIdAtStart = 1}), true, {600, 0}},
        {"a limit without its own scope uses the target's", weeklyGoal({1}, {}, 7200), running(TimerTargetType::task, {.categoryIdAtStart = 1}), true, {600, 600}},
        {"a limit scope of its own", weeklyGoal({1}, {}, 7200, {3}), running(TimerTargetType::task, {.categoryIdAtStart = 3}), true, {0, 600}},
        {"no timer", weeklyGoal({1}, {}, 7200), FocusTimerState(), true, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(live(c.goal, c.state, c.creator), c.expected);
    }
}

TEST(FocusWeeklyLiveSeconds, CountsOnlyFromTheLatestBoundary)
{
    const FocusWeeklyGoal withLimit = weeklyGoal({1}, {}, 7200);
    const FocusTimerState task = running(TimerTargetType::task, {.categoryIdAtStart = 1});
    // From 10:04 to 10:10 is 360 s for the limit, while the target still counts from 10:00. A
    // rangeStart of 10:08 cuts both halves to 120 s.
    EXPECT_EQ(live(withLimit, task, true, {.limitRangeStart = Instant::local(2024, 3, 6, 10, 4)}),
              (std::pair<qint64, qint64>{600, 360}));
    EXPECT_EQ(live(withLimit, task, true, {.rangeStart = Instant::local(2024, 3, 6, 10, 8)}),
              (std::pair<qint64, qint64>{120, 120}));

    // Started before today's midnight: only the part after it counts toward today's card.
    const FocusTimerState overnight =
        timerOn(TimerTargetType::task, 1, minutes(45), {.categoryIdAtStart = 1, .startedAt = Instant::local(2024, 3, 5, 23, 30)});
    EXPECT_EQ(live(weeklyGoal({1}, {}), overnight, true,
                   {.rangeStart = Instant::local(2024, 3, 6), .now = Instant::local(2024, 3, 6, 0, 15)}),
              (std::pair<qint64, qint64>{900, 0}));
    // Never more than the measured time, even when the start lies further back.
    const FocusTimerState paused =
        timerOn(TimerTargetType::task, 1, seconds(30), {.categoryIdAtStart = 1, .startedAt = Instant::local(2024, 3, 6, 9)});
    // The wall clock gives 70 minutes since 9:00, but only 30 s were measured, and the smaller
    // value wins.
    EXPECT_EQ(live(weeklyGoal({1}, {}), paused, true), (std::pair<qint64, qint64>{30, 0}));
}
