/*
 * Checks what a recurrence series keeps and what it refuses when built from its fields. The
 * helpers supply one valid set of fields around a Monday schedule, and each test changes the id,
 * the current day or the update time. Construction trims the id, reduces the current day to a
 * calendar day and requires that day to be an occurrence of the schedule.
 */
#include "domain/recurrence/task_recurrence_series.h"

#include "core/errors/errors.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::utcDay;

namespace {

const Instant kSeriesCreated = Instant::utc(2025, 1, 1, 8);

// Mondays from 6 January 2025 up to 3 February 2025.
RecurrenceSchedule mondays()
{
    // The occurrences are 6, 13, 20 and 27 January and 3 February.
    return RecurrenceSchedule(utcDay("2025-01-01"), RecurrenceFrequency::weekly, 1, utcDay("2025-02-03"), {1});
}

// By default the update time equals the creation time, the earliest value that is accepted.
TaskRecurrenceSeriesFields seriesFields(QString syncId, Instant current, Instant updatedAt = kSeriesCreated)
{
    return {.id = 12,
            .syncId = std::move(syncId),
            .taskTemplate = TaskRecurrenceTemplate({.title = QStringLiteral("Yoga")}),
            .schedule = mondays(),
            .currentOccurrenceDate = current,
            .createdAt = kSeriesCreated,
            .updatedAt = updatedAt};
}

void expectRefused(const TaskRecurrenceSeriesFields &fields, const char *name, const char *message,
                   std::optional<QString> invalidValue)
{
    try {
        // The braces matter: with parentheses this statement would declare a new variable called
        // fields.
        TaskRecurrenceSeries{fields};
        ADD_FAILURE() << "series accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QString::fromLatin1(name));
        EXPECT_EQ(error.message(), QString::fromLatin1(message));
        EXPECT_EQ(error.invalidValue(), invalidValue);
    }
}

} // namespace

TEST(TaskRecurrenceSeries, KeepsATrimmedIdAndANormalizedCurrentDay)
{
    // The limit of 256 applies after trimming; with its blanks the text passed in has 259
    // characters.
    const QString longest(256, u'i');
    const TaskRecurrenceSeries series(seriesFields(QStringLiteral(" \t") + longest + QStringLiteral(" "),
                                                   Instant::local(2025, 1, 13, 0, 15), kSeriesCreated));
    EXPECT_EQ(series.syncId(), longest);
    // 00:15 local in Berlin is still 12 January in UTC; the local day is what counts.
    EXPECT_EQ(series.currentOccurrenceDate(), utcDay("2025-01-13"));
    EXPECT_EQ(series.id(), 12);
    EXPECT_EQ(series.taskTemplate().title(), QStringLiteral("Yoga"));
    EXPECT_EQ(series.schedule().weekdays(), std::vector<int>{1});
}

TEST(TaskRecurrenceSeries, RefusesBrokenRows)
{
    SCOPED_TRACE("sync ids");
    // Blanks alone trim to nothing, yet the error reports the untrimmed text.
    expectRefused(seriesFields(QStringLiteral("  "), utcDay("2025-01-06")), "syncId", "must be 1..256 characters",
                  QStringLiteral("  "));
    expectRefused(seriesFields(QString(257, u'i'), utcDay("2025-01-06")), "syncId", "must be 1..256 characters",
                  QString(257, u'i'));
    SCOPED_TRACE("timestamps");
    // One microsecond before the creation time is enough to be refused.
    expectRefused(seriesFields(QStringLiteral("s1"), utcDay("2025-01-06"), kSeriesCreated.addMicroseconds(-1)), "",
                  "updatedAt must not precede createdAt", std::nullopt);
    SCOPED_TRACE("current day");
    // A Tuesday inside the range, then a Monday after the end day and a Monday before the start
    // day.
    for (const char *day : {"2025-01-07", "2025-02-10", "2024-12-30"})
        expectRefused(seriesFields(QStringLiteral("s1"), utcDay(day)), "",
                      "currentOccurrenceDate must be an occurrence in the schedule", std::nullopt);
}
