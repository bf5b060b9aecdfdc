/*
 * Checks how a timer history row becomes an entry when its record type or source is known,
 * unknown, empty or null. Each case puts its two values into an otherwise fixed row, converts it
 * with timerHistoryEntryFromRow and compares the two enum values that come out.
 */
#include "data/repositories/timer_history_rows.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The two parameters are SqlValue and not text, so that a case can pass SQL null as well.
SqlRow historyRow(const SqlValue &recordType, const SqlValue &source)
{
    return {{u"id"_s, qint64(4)},
            {u"record_type"_s, recordType},
            {u"target_id"_s, qint64(9)},
            {u"started_at"_s, u"2024-03-04T09:00:00.000Z"_s},
            {u"ended_at"_s, u"2024-03-04T10:00:00.000Z"_s},
            {u"duration_seconds"_s, qint64(3600)},
            {u"source"_s, source}};
}

// A trash payload may come from another version: a kind or a source it does not know reads as
// a task timed by the timer.
TEST(TimerHistoryRows, UnknownKindsReadAsTasksAndUnknownSourcesAsTheTimer)
{
    // The names match exactly, case included: creator_idea is known, while creatorIdea and Manual
    // fall back like any other unknown word. Empty text and null take the same fallback, so a
    // damaged row still gives an entry.
    const struct {
        SqlValue recordType;
        SqlValue source;
        TimerRecordType type;
        TimerRecordSource readSource;
    } cases[] = {
        {u"creator_idea"_s, u"edited"_s, TimerRecordType::creatorIdea, TimerRecordSource::edited},
        {u"creator_platform"_s, u"restored"_s, TimerRecordType::creatorPlatform, TimerRecordSource::restored},
        {u"creatorIdea"_s, u"Manual"_s, TimerRecordType::task, TimerRecordSource::timer},
        {u"Routine"_s, u""_s, TimerRecordType::task, TimerRecordSource::timer},
        {nullptr, nullptr, TimerRecordType::task, TimerRecordSource::timer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recordType.debugText().toStdString() + " / " + c.source.debugText().toStdString());
        const TimerHistoryEntry entry = timerHistoryEntryFromRow(historyRow(c.recordType, c.source));
        EXPECT_EQ(entry.recordType(), c.type);
        EXPECT_EQ(entry.source(), c.readSource);
    }
}

} // namespace
} // namespace orvel
