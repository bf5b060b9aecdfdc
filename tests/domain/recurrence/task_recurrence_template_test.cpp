/*
 * Checks how a recurrence template validates its fields, places due days, derives from a task and
 * writes its JSON snapshot. The cases start from one valid set of fields, and a small callback
 * changes only what a case is about, so a refusal can be traced to that change. Refusals are read
 * from the ArgumentError the constructor throws, while accepted templates are read back through
 * their getters. The day checks mix UTC days with local times, because offsets are meant to count
 * calendar days and not hours.
 */
#include "domain/recurrence/task_recurrence_template.h"

#include "core/errors/errors.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using orvel::testing::utcDay;

namespace {

// Sets the title, priority and sort order and leaves the rest at their defaults. The snapshot test
// below shows those defaults: active status, an empty description, no estimate and no due offset.
TaskRecurrenceTemplateFields validFields()
{
    return {.title = QStringLiteral("Haftalık plan"), .priority = 3, .sortOrder = 1.5};
}

// Edits a fresh copy on each call and returns it by value, so a change made for one case cannot
// leak into the next.
TaskRecurrenceTemplateFields with(const std::function<void(TaskRecurrenceTemplateFields &)> &change)
{
    TaskRecurrenceTemplateFields fields = validFields();
    change(fields);
    return fields;
}

// One refused set of fields and the error expected for it. An empty name stands for a rule that
// spans several fields, and a missing invalidValue means that no single value is to blame.
struct TemplateFault {
    const char *what;
    TaskRecurrenceTemplateFields fields;
    const char *name;
    const char *message;
    std::optional<QString> invalidValue;
};

// The title and description carry outer blanks on purpose, so a template built from this task
// shows whether the texts were trimmed.
Task taskDue(std::optional<Instant> dueDate, TaskStatus status = TaskStatus::planned)
{
    return Task({.title = QStringLiteral("  Rapor  "),
                 .description = QStringLiteral("ayrıntı "),
                 .status = status,
                 .priority = 4,
                 .estimatedMinutes = 45,
                 .isMeaningful = true,
                 .sortOrder = 2.5,
                 .categoryId = 7,
                 .dueDate = dueDate});
}

} // namespace

TEST(TaskRecurrenceTemplate, RefusesTheFirstBrokenRule)
{
    // Has length but nothing left after trimming, so it must fail the lower title limit. The error
    // still has to report the untrimmed text.
    const QString blanks = QStringLiteral("  \t ");
    // Numeric and length rows sit just past a limit: 501 characters against 500, 100001 against
    // 100000, priorities 0 and 6 around 1..5. The last row breaks two rules at once, an empty
    // title and priority 9, and expects the title error, which fixes the order of the checks.
    const TemplateFault faults[] = {
        {"blank title", with([&](auto &f) { f.title = blanks; }), "title", "must be 1..500 characters", blanks},
        {"title 501", with([](auto &f) { f.title = QString(501, u'x'); }), "title", "must be 1..500 characters",
         QString(501, u'x')},
        {"description", with([](auto &f) { f.description = QString(100001, u'd'); }), "description",
         "must be at most 100000 characters", QString(100001, u'd')},
        {"completed", with([](auto &f) { f.status = TaskStatus::completed; }), "status", "must be active or planned",
         QStringLiteral("completed")},
        {"archived", with([](auto &f) { f.status = TaskStatus::archived; }), "status", "must be active or planned",
         QStringLiteral("archived")},
        {"priority 0", with([](auto &f) { f.priority = 0; }), "priority", "must be 1..5", QStringLiteral("0")},
        {"priority 6", with([](auto &f) { f.priority = 6; }), "priority", "must be 1..5", QStringLiteral("6")},
        {"estimate", with([](auto &f) { f.estimatedMinutes = -1; }), "estimatedMinutes", "must be non-negative",
         QStringLiteral("-1")},
        {"offset", with([](auto &f) { f.dueOffsetDays = -2; }), "dueOffsetDays", "must be non-negative",
         QStringLiteral("-2")},
        {"nan", with([](auto &f) { f.sortOrder = std::nan(""); }), "sortOrder", "must be finite", QStringLiteral("NaN")},
        {"infinity", with([](auto &f) { f.sortOrder = -std::numeric_limits<double>::infinity(); }), "sortOrder",
         "must be finite", QStringLiteral("-Infinity")},
        {"both owners", with([](auto &f) { f.categoryId = 1; f.platformId = 2; }), "",
         "A recurrence template cannot use category and platform together", std::nullopt},
        {"title before priority", with([](auto &f) { f.title = QString(); f.priority = 9; }), "title",
         "must be 1..500 characters", QString()},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.what);
        try {
            TaskRecurrenceTemplate{fault.fields};
            // Reached only when the constructor did not throw. The failure is recorded without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "template accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromLatin1(fault.name));
            EXPECT_EQ(error.message(), QString::fromLatin1(fault.message));
            // Compares optionals, so a missing value and an empty string are different results:
            // the two-owner row expects the first, the last row the second.
            EXPECT_EQ(error.invalidValue(), fault.invalidValue);
        }
    }
}

TEST(TaskRecurrenceTemplate, AcceptsTheLimitsAndStoresTrimmedTexts)
{
    const TaskRecurrenceTemplate longest(with([](auto &f) {
        // The raw title has 2 + 500 + 1 = 503 characters, and only trimming brings it to the limit
        // of 500. The length must therefore be measured after trimming, and U+0085 must count as a
        // blank.
        f.title = QStringLiteral("  ") + QString(500, u't') + QStringLiteral("\u0085");
        f.description = QString(100000, u'd');
        f.estimatedMinutes = 0;
        f.dueOffsetDays = 0;
        f.platformId = 4;
    }));
    EXPECT_EQ(longest.title(), QString(500, u't'));
    EXPECT_EQ(longest.description().size(), 100000);
    EXPECT_EQ(longest.platformId(), 4);

    const TaskRecurrenceTemplate trimmed(with([](auto &f) { f.description = QStringLiteral("\n not \n"); }));
    EXPECT_EQ(trimmed.description(), QStringLiteral("not"));
}

TEST(TaskRecurrenceTemplate, PlacesTheDueDayAfterTheOccurrence)
{
    // Without an offset there is no due day at all, whereas an offset of 0 below means the day of
    // the occurrence itself.
    EXPECT_EQ(TaskRecurrenceTemplate(validFields()).dueDateFor(utcDay("2025-10-25")), std::nullopt);
    const TaskRecurrenceTemplate sameDay(with([](auto &f) { f.dueOffsetDays = 0; }));
    EXPECT_EQ(sameDay.dueDateFor(utcDay("2025-10-25")), utcDay("2025-10-25"));
    // Across the end of daylight saving (26 October in Berlin) and from a local day value.
    const TaskRecurrenceTemplate twoDays(with([](auto &f) { f.dueOffsetDays = 2; }));
    EXPECT_EQ(twoDays.dueDateFor(utcDay("2025-10-25")), utcDay("2025-10-27"));
    // In Berlin this midnight is 22:00 UTC on 24 October. Reading the UTC day would give 26
    // October, so the day has to come from the value's own calendar date.
    EXPECT_EQ(twoDays.dueDateFor(localMidnight(QDate(2025, 10, 25))), utcDay("2025-10-27"));
    EXPECT_EQ(twoDays.dueDateFor(utcDay("2024-12-31")), utcDay("2025-01-02"));
}

TEST(TaskRecurrenceTemplate, DerivesFromATask)
{
    // Starts at 09:30 while the due dates are midnights. To 13 March that is less than three full
    // days, yet the offset must be 3, since only the dates are subtracted.
    const Instant start = Instant::local(2025, 3, 10, 9, 30);
    const TaskRecurrenceTemplate due(TaskRecurrenceTemplate::fromTask(taskDue(localMidnight(QDate(2025, 3, 13))), start));
    EXPECT_EQ(due.title(), QStringLiteral("Rapor"));
    EXPECT_EQ(due.description(), QStringLiteral("ayrıntı"));
    EXPECT_EQ(due.status(), TaskStatus::planned);
    EXPECT_EQ(due.priority(), 4);
    EXPECT_EQ(due.estimatedMinutes(), 45);
    EXPECT_EQ(due.dueOffsetDays(), 3);
    EXPECT_TRUE(due.isMeaningful());
    EXPECT_EQ(due.sortOrder(), 2.5);
    EXPECT_EQ(due.categoryId(), 7);
    EXPECT_EQ(due.platformId(), std::nullopt);

    // Due at midnight of the start day, which is earlier than 09:30 but still the same date, so
    // the offset is 0 and not a refusal.
    EXPECT_EQ(TaskRecurrenceTemplate::fromTask(taskDue(localMidnight(QDate(2025, 3, 10))), start).dueOffsetDays(), 0);
    EXPECT_EQ(TaskRecurrenceTemplate::fromTask(taskDue(std::nullopt), start).dueOffsetDays(), std::nullopt);

    try {
        // One calendar day before the start would need an offset of -1. The error names no
        // argument, because the rule relates the task to the start.
        TaskRecurrenceTemplate::fromTask(taskDue(localMidnight(QDate(2025, 3, 9))), start);
        ADD_FAILURE() << "due day before the start accepted";
    } catch (const ArgumentError &error) {
        EXPECT_TRUE(error.name().isEmpty());
        EXPECT_EQ(error.message(), QStringLiteral("Görevin son tarihi tekrar başlangıcından önce olamaz."));
    }
    // With no due date the day rule cannot fire, so the completed status alone must cause the
    // refusal.
    EXPECT_THROW(TaskRecurrenceTemplate::fromTask(taskDue(std::nullopt, TaskStatus::completed), start), ArgumentError);
}

TEST(TaskRecurrenceTemplate, WritesTheOverrideSnapshot)
{
    const TaskRecurrenceTemplate plain(with([](auto &f) { f.categoryId = 3; }));
    // Comparing the whole text fixes the key order as well as the values, and shows that absent
    // numbers are written as null instead of being dropped. The sync id comes from the argument:
    // the template itself holds category 3.
    EXPECT_EQ(writeJsonUtf8(plain.toOverrideSnapshot(QStringLiteral("cat-1"), std::nullopt)),
              R"({"title":"Haftalık plan","description":"","task_status":"active","priority":3,)"
              R"("estimated_minutes":null,"due_offset_days":null,"is_meaningful":false,"sort_order":1.5,)"
              R"("category_sync_id":"cat-1","platform_sync_id":null})");

    const TaskRecurrenceTemplate full(with([](auto &f) {
        f.status = TaskStatus::planned;
        f.estimatedMinutes = 30;
        f.dueOffsetDays = 1;
        f.isMeaningful = true;
        // A whole number in a double field must still be written with a fraction, as 2.0 in the
        // text below.
        f.sortOrder = 2;
    }));
    const RecurrenceSchedule weekly(utcDay("2025-01-01"), RecurrenceFrequency::weekly, 2, std::nullopt, {4});
    const Json withSchedule = full.toOverrideSnapshot(std::nullopt, QStringLiteral("yt"), weekly);
    // Ten template keys plus the four schedule keys: frequency, interval, weekdays and end_date.
    // Without a schedule those four are left out, as the first snapshot shows.
    EXPECT_EQ(withSchedule.size(), 14u);
    EXPECT_EQ(writeJsonUtf8(withSchedule),
              R"({"title":"Haftalık plan","description":"","task_status":"planned","priority":3,)"
              R"("estimated_minutes":30,"due_offset_days":1,"is_meaningful":true,"sort_order":2.0,)"
              R"("category_sync_id":null,"platform_sync_id":"yt",)"
              R"("frequency":"weekly","interval":2,"weekdays":[4],"end_date":null})");

    // The end falls late in the evening, and the snapshot must keep just its date, 2025-06-30,
    // without the time.
    const RecurrenceSchedule selected(utcDay("2025-01-01"), RecurrenceFrequency::selectedWeekdays, 1,
                                      Instant::local(2025, 6, 30, 23, 30), {1, 5});
    const Json ended = full.toOverrideSnapshot(std::nullopt, std::nullopt, selected);
    EXPECT_EQ(ended["frequency"], "selected_weekdays");
    EXPECT_EQ(writeJsonUtf8(ended["weekdays"]), "[1,5]");
    EXPECT_EQ(ended["end_date"], "2025-06-30");
    // A schedule without weekdays must write an empty list, not null.
    const RecurrenceSchedule monthly(utcDay("2025-01-01"), RecurrenceFrequency::monthly, 1);
    EXPECT_EQ(writeJsonUtf8(full.toOverrideSnapshot(std::nullopt, std::nullopt, monthly)["weekdays"]), "[]");
}
