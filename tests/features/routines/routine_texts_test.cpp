/*
 * Checks the Turkish texts that the routine screens show for durations, schedules, targets,
 * progress and dates. Small sample routines feed the label functions, and one table pairs each
 * produced text with the expected one. Progress depends on the day asked about, because a routine
 * keeps the history of its targets.
 */
#include "core/utils/instant.h"
#include "features/routines/routine_labels.h"
#include "features/routines/routines_page_rules.h"
#include "features/shared/texts/planner_date_text.h"
#include "features/shared/texts/routine_duration_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::routine_texts_test {

Routine routineOf(RoutineFields fields)
{
    // A fixed creation day, earlier than the days asked about below, keeps the texts independent
    // of the day the test runs. It replaces any createdAt the caller passed.
    fields.createdAt = Instant::local(2025, 1, 1);
    return Routine(std::move(fields));
}

// A routine whose target was three repetitions until 10 March 2025, then half an hour a day.
Routine changedRoutine()
{
    // The last history entry repeats the current mode and target. A day is judged by the entry in
    // force then: 9 March 2025 still counts repetitions out of 3, while 10 March, the day of the
    // change itself, already counts time out of 1800 s.
    return routineOf({.completionMode = RoutineCompletionMode::duration,
                      .completionTarget = 1800,
                      .completionTargetHistory = {
                          {Instant::local(2025, 1, 1), RoutineCompletionMode::repetitions, 3},
                          {Instant::local(2025, 3, 10), RoutineCompletionMode::duration, 1800},
                      }});
}

// Every text the routine screens write, with the case it comes from.
TEST(RoutineTexts, WriteDurationsSchedulesTargetsAndProgress)
{
    const Routine everyDay = routineOf({});
    // An explicitly empty list differs from leaving the field out: the default above is all seven
    // days.
    const Routine none = routineOf({.scheduledWeekdays = {}});
    const Routine oddDays = routineOf({.scheduledWeekdays = {1, 3, 5}});
    const Routine weekend = routineOf({.scheduledWeekdays = {6, 7}});
    const Routine threeReps = routineOf({.completionTarget = 3});
    const Routine ninetyMinutes = routineOf({.completionMode = RoutineCompletionMode::duration, .completionTarget = 5400});
    const Routine changed = changedRoutine();
    // The two duration formatters differ on purpose in this table: 59 s is "59 sn" in one and "0
    // dk" in the other, and 3600 s is "1 sa 00 dk" against "1 sa". The progress label receives
    // both seconds and a count and uses the one that fits the mode, so the 999 s given for three
    // repetitions leave no trace in "2/3 tekrar".
    const struct {
        const char *what;
        QString text;
        const char *expected;
    } cases[] = {
        {"duration 59 s", formatRoutineDuration(59), "59 sn"},
        {"duration 60 s", formatRoutineDuration(60), "1 dk"},
        {"duration 119 s", formatRoutineDuration(119), "1 dk"},
        {"duration 3599 s", formatRoutineDuration(3599), "59 dk"},
        {"duration 3600 s", formatRoutineDuration(3600), "1 sa 00 dk"},
        {"duration 3661 s", formatRoutineDuration(3661), "1 sa 01 dk"},
        {"duration 86400 s: no day unit", formatRoutineDuration(86400), "24 sa 00 dk"},
        {"seconds 59", formatRoutineSeconds(59), "0 dk"},
        {"seconds 60", formatRoutineSeconds(60), "1 dk"},
        {"seconds 3600", formatRoutineSeconds(3600), "1 sa"},
        {"seconds 3900", formatRoutineSeconds(3900), "1 sa 05 dk"},
        {"seconds 5430: the 30 s go", formatRoutineSeconds(5430), "1 sa 30 dk"},
        {"schedule of 7 days", routineScheduleLabel(everyDay), "Her gün"},
        {"schedule of no day", routineScheduleLabel(none), "Gün seçilmedi"},
        {"schedule 1, 3, 5", routineScheduleLabel(oddDays), "Pzt · Çar · Cum"},
        {"schedule 6, 7", routineScheduleLabel(weekend), "Cmt · Paz"},
        {"target 3 repetitions", routineCompletionTargetLabel(threeReps), "3 tekrar hedefi"},
        {"target 5400 s", routineCompletionTargetLabel(ninetyMinutes), "1 sa 30 dk hedefi"},
        {"target text of a duration", routineCompletionTargetText(RoutineCompletionMode::duration, 1800), "30 dk"},
        {"progress of repetitions",
         routineCompletionProgressLabel(threeReps, Instant::local(2025, 5, 1), 999, 2), "2/3 tekrar"},
        {"progress before the target changed",
         routineCompletionProgressLabel(changed, Instant::local(2025, 3, 9), 600, 1), "1/3 tekrar"},
        {"progress after the target changed",
         routineCompletionProgressLabel(changed, Instant::local(2025, 3, 10), 600, 1), "10 dk / 30 dk"},
        {"date", formatDate(QDate(2025, 3, 5)), "05.03.2025"},
        {"date of new year", formatDate(QDate(2026, 1, 1)), "01.01.2026"},
        {"selected today", formatSelectedDate(Instant::local(2025, 3, 5), Instant::local(2025, 3, 5)), "Bugün"},
        {"selected another day", formatSelectedDate(Instant::local(2025, 3, 4), Instant::local(2025, 3, 5)),
         "04.03.2025"},
        {"schedule button, every day", newRoutineScheduleLabel({1, 2, 3, 4, 5, 6, 7}, RoutineCompletionMode::repetitions, 1),
         "Her gün · 1 tekrar"},
        {"schedule button, three days", newRoutineScheduleLabel({1, 3, 5}, RoutineCompletionMode::duration, 5400),
         "3 gün · 1 sa 30 dk"},
    };
    // The expected texts are UTF-8 bytes and are decoded first, so that letters such as ü and ç
    // compare correctly.
    for (const auto &c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.what;
}

} // namespace orvel::routine_texts_test
