/*
 * Checks the texts made from a task and the rule that calls a recurring task overdue. The text
 * checks compare due days and clipboard text with literal strings. The overdue check builds a task
 * for each case and asks about it at one fixed moment, so the result does not depend on the day
 * the tests run.
 */
#include "domain/models/task.h"
#include "features/shared/planner/task_planning_rules.h"
#include "features/shared/texts/task_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_texts_test {

Task taskWith(const QString &title, const QString &description)
{
    TaskFields fields;
    fields.id = 1;
    fields.title = title;
    fields.description = description;
    return Task(fields);
}

TEST(TaskTexts, DaysAndClipboardText)
{
    // No due date gives an empty text; day and month are padded to two digits, the year is not.
    EXPECT_EQ(formatTaskDueDate(std::nullopt), u""_s);
    EXPECT_EQ(formatTaskDueDate(Instant::local(2026, 3, 5, 23, 59)), u"05.03.2026"_s);
    EXPECT_EQ(formatTaskDueDate(Instant::utc(2026, 12, 31)), u"31.12.2026"_s) << "the stored day, not the local one";
    EXPECT_EQ(formatTaskDueDate(Instant::local(987, 1, 2)), u"02.01.987"_s);

    EXPECT_EQ(taskClipboardText(taskWith(u" Başlık "_s, u"   "_s)), u" Başlık "_s);
    // The description is trimmed at its ends only, so its inner line break stays, and an empty
    // line parts it from the title.
    EXPECT_EQ(taskClipboardText(taskWith(u"Başlık"_s, u"  satır\nikinci  "_s)), u"Başlık\n\nsatır\nikinci"_s);
}

TEST(TaskPlanningRules, AnOverdueOccurrenceIsOpenAndFromAnEarlierDay)
{
    // Half past midnight separates days from hours: 23:59 the evening before is 31 minutes ago yet
    // overdue, while 00:00 today is past but not overdue.
    const Instant now = Instant::local(2026, 12, 15, 0, 30);
    const struct {
        bool series;
        std::optional<Instant> occurrence;
        TaskStatus status;
        bool overdue;
    } cases[] = {
        {true, Instant::local(2026, 12, 14, 23, 59), TaskStatus::active, true},
        {true, Instant::local(2026, 12, 14), TaskStatus::planned, true},
        {true, Instant::local(2026, 12, 15), TaskStatus::active, false},
        {true, Instant::local(2026, 12, 14), TaskStatus::completed, false},
        {true, Instant::local(2026, 12, 14), TaskStatus::archived, false},
        {false, Instant::local(2026, 12, 14), TaskStatus::active, false},
        {true, std::nullopt, TaskStatus::active, false},
    };
    for (const auto &c : cases) {
        TaskFields fields;
        fields.id = 1;
        fields.status = c.status;
        if (c.series)
            fields.recurrenceSeriesId = 7;
        if (c.occurrence)
            fields.recurrenceOccurrenceDate = *c.occurrence;
        EXPECT_EQ(isOverdueRecurringTask(Task(fields), now), c.overdue)
            << (c.occurrence ? c.occurrence->date().toString().toStdString() : "no day");
    }
}

} // namespace task_texts_test
} // namespace orvel
