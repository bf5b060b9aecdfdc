/*
 * Checks the conversion between a routine's stored target and the text fields of its settings, in
 * both directions. Opening splits a target into repetitions, hours and minutes; saving parses the
 * fields of the chosen mode, clamps the result and sorts the chosen days and platforms. Duration
 * targets are in seconds.
 */
#include "features/routines/routine_schedule_settings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::routine_schedule_settings_test {

constexpr auto kReps = RoutineCompletionMode::repetitions;
constexpr auto kDuration = RoutineCompletionMode::duration;

TEST(RoutineScheduleSettings, FieldsOpenOnTheTargetInItsOwnMode)
{
    // 5400 s is 1 h 30 min. The repetitions field, unused in this mode, opens on 1.
    EXPECT_EQ(routineScheduleInitialFields(kDuration, 5400), (RoutineScheduleFields{u"1"_s, u"1"_s, u"30"_s}));
    EXPECT_EQ(routineScheduleInitialFields(kDuration, 5430), (RoutineScheduleFields{u"1"_s, u"1"_s, u"30"_s}))
        << "seconds beyond the minute are dropped";
    EXPECT_EQ(routineScheduleInitialFields(kReps, 4), (RoutineScheduleFields{u"4"_s, u"0"_s, u"30"_s}))
        << "switching to a duration then shows half an hour";
}

// Only the chosen mode's fields count; missing or foreign text falls back; the target stays in bounds.
TEST(RoutineScheduleSettings, SavingClampsTheTargetOfTheChosenMode)
{
    // Repetitions stay within 1 and 10000, durations within 60 and 31536000 seconds. 9000 hours
    // would be 32400000 s and is cut to the upper bound; 1 hour and -90 minutes make -1800 s and
    // are raised to 60. The number in the other mode's field must not leak into the target.
    const struct {
        const char *what;
        RoutineCompletionMode mode;
        RoutineScheduleFields fields;
        qint64 target;
    } cases[] = {
        {"25000 repetitions", kReps, {u"25000"_s, u"9"_s, u"9"_s}, 10000},
        {"0 repetitions", kReps, {u"0"_s, {}, {}}, 1},
        {"-3 repetitions", kReps, {u"-3"_s, {}, {}}, 1},
        {"an empty count", kReps, {u""_s, {}, {}}, 1},
        {"letters", kReps, {u"abc"_s, {}, {}}, 1},
        {"12 repetitions", kReps, {u"12"_s, u"5"_s, u"5"_s}, 12},
        {"an empty duration", kDuration, {u"7"_s, u""_s, u""_s}, 60},
        {"9000 hours", kDuration, {u"7"_s, u"9000"_s, u"0"_s}, 31536000},
        {"0 hours 30 minutes", kDuration, {u"7"_s, u"0"_s, u"30"_s}, 1800},
        {"1 hour 30 minutes", kDuration, {u"7"_s, u"1"_s, u"30"_s}, 5400},
        {"hours beyond any integer", kDuration, {u"7"_s, u"99999999999999999"_s, u"0"_s}, 31536000},
        {"more minutes taken than hours given", kDuration, {u"7"_s, u"1"_s, u"-90"_s}, 60},
    };
    for (const auto &c : cases) {
        const RoutineScheduleSettings settings = routineScheduleSettingsFrom({1}, {}, c.mode, c.fields);
        EXPECT_EQ(settings.completionTarget, c.target) << c.what;
        EXPECT_EQ(settings.completionMode, c.mode) << c.what;
    }
}

TEST(RoutineScheduleSettings, SavingSortsDaysAndPlatformsAndKeepsAnEmptyWeek)
{
    const RoutineScheduleSettings settings =
        routineScheduleSettingsFrom({5, 1, 3}, {9, 4}, kReps, {u"2"_s, u"0"_s, u"30"_s});
    EXPECT_EQ(settings.scheduledWeekdays, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(settings.platformIds, (std::vector<qint64>{4, 9}));
    // No chosen day is a valid choice and must not turn into a default week.
    EXPECT_TRUE(routineScheduleSettingsFrom({}, {}, kReps, {u"2"_s, {}, {}}).scheduledWeekdays.empty());
}

} // namespace orvel::routine_schedule_settings_test
