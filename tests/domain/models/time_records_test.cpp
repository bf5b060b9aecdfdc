/*
 * Feeds stored rows to the four time entry records and checks what they read, write back and
 * refuse. recordRoundTrip wraps the fromDatabaseMap and toDatabaseMap of one record type in a
 * row-to-row function, so a single table can hold cases for different records. The refusal test
 * reuses that wrapper, while the tests on local time, attributions and equality build the records
 * directly. Rows carry instants as text, either UTC with a "Z" or local without one, and a written
 * row has the UTC form.
 */
#include "domain/models/category_time_entry.h"
#include "domain/models/platform_time_entry.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/time_entry.h"

#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"
#include "domain/models/record_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

using RecordRoundTrip = std::function<SqlRow(const SqlRow &)>;

// Each instantiation has the same signature whatever the record type, which is what lets it be
// stored as a RecordRoundTrip.
template <class Record>
SqlRow recordRoundTrip(const SqlRow &row)
{
    // A bad row throws while being read, before anything is written, so callers see the reader's
    // exception unchanged.
    return Record::fromDatabaseMap(row).toDatabaseMap();
}

struct RoundTripCase {
    const char *name;
    RecordRoundTrip codec;
    SqlRow stored;
    // Columns that the record reads but does not write, such as id, must be left out here.
    SqlRow written; // exact: keys, order and values
};

// Stored starts in both forms; the writers always store UTC text with "Z".
const QString kUtcStart = u"2024-05-01T22:30:00.000Z"_s;
const QString kUtcEnd = u"2024-05-01T23:00:00.000Z"_s;
// The local text of kUtcEnd: Berlin is on summer time (+02:00) in May, Istanbul on +03:00.
QString localEnd()
{
    // Without a "Z" the text is taken as local time, so the literal has to follow the zone the
    // test runs in. In Berlin 01:00 on 2 May less two hours is 23:00 UTC on 1 May, which is
    // kUtcEnd.
    return perZone(u"2024-05-02T01:00:00.000"_s, u"2024-05-02T02:00:00.000"_s);
}

std::vector<RoundTripCase> roundTripCases()
{
    // Null or absent notes come back as empty text and a null or absent source as "timer", but an
    // unknown source such as "fancy" is kept. The duration is carried over and not recomputed: the
    // category entry spans 30 minutes and keeps its 60 seconds. Platform entries also take real
    // durations and cut them towards zero, so 90.7 gives 90 and -2.9 gives -2. A priority of 9
    // inside the attributions comes back as 5. Only the platform entry writes sync_id, and it
    // drops the column when the row had none.
    return {
        {"time entry",
         recordRoundTrip<TimeEntry>,
         {{u"id"_s, qint64(1)}, {u"task_id"_s, qint64(5)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, localEnd()},
          {u"duration_seconds"_s, qint64(1800)}, {u"category_id"_s, qint64(2)}, {u"platform_id"_s, nullptr},
          {u"note"_s, nullptr}, {u"source"_s, nullptr}, {u"sync_id"_s, u"d:1"_s}},
         {{u"task_id"_s, qint64(5)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
          {u"duration_seconds"_s, qint64(1800)}, {u"category_id"_s, qint64(2)}, {u"platform_id"_s, nullptr},
          {u"note"_s, QString()}, {u"source"_s, u"timer"_s}}},
        {"category time entry",
         recordRoundTrip<CategoryTimeEntry>,
         {{u"source"_s, u"manual"_s}, {u"note"_s, u"not"_s}, {u"category_id"_s, qint64(3)},
          {u"started_at"_s, kUtcStart}, {u"ended_at"_s, localEnd()}, {u"duration_seconds"_s, qint64(60)}},
         {{u"category_id"_s, qint64(3)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
          {u"duration_seconds"_s, qint64(60)}, {u"note"_s, u"not"_s}, {u"source"_s, u"manual"_s}}},
        {"routine time entry",
         recordRoundTrip<RoutineTimeEntry>,
         {{u"routine_id"_s, qint64(8)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
          {u"duration_seconds"_s, qint64(120)}, {u"category_id"_s, nullptr},
          {u"platform_attributions"_s, u"[{\"platformId\":2,\"name\":\"YouTube\",\"priority\":9,\"seconds\":30}]"_s},
          {u"note"_s, nullptr}, {u"source"_s, u"fancy"_s}},
         {{u"routine_id"_s, qint64(8)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
          {u"duration_seconds"_s, qint64(120)}, {u"category_id"_s, nullptr},
          {u"platform_attributions"_s, u"[{\"platformId\":2,\"name\":\"YouTube\",\"priority\":5,\"seconds\":30}]"_s},
          {u"note"_s, QString()}, {u"source"_s, u"fancy"_s}}},
        {"platform time entry with sync id",
         recordRoundTrip<PlatformTimeEntry>,
         {{u"id"_s, qint64(4)}, {u"sync_id"_s, u"dev:ff"_s}, {u"platform_id"_s, qint64(6)},
          {u"started_at"_s, kUtcStart}, {u"ended_at"_s, localEnd()}, {u"duration_seconds"_s, 90.7},
          {u"note"_s, u"n"_s}, {u"source"_s, u"edited"_s}},
         {{u"sync_id"_s, u"dev:ff"_s}, {u"platform_id"_s, qint64(6)}, {u"started_at"_s, kUtcStart},
          {u"ended_at"_s, kUtcEnd}, {u"duration_seconds"_s, qint64(90)}, {u"note"_s, u"n"_s},
          {u"source"_s, u"edited"_s}}},
        {"platform time entry without sync id",
         recordRoundTrip<PlatformTimeEntry>,
         {{u"id"_s, nullptr}, {u"platform_id"_s, qint64(6)}, {u"started_at"_s, kUtcStart},
          {u"ended_at"_s, kUtcEnd}, {u"duration_seconds"_s, -2.9}},
         {{u"platform_id"_s, qint64(6)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
          {u"duration_seconds"_s, qint64(-2)}, {u"note"_s, QString()}, {u"source"_s, u"timer"_s}}},
    };
}

} // namespace

TEST(TimeRecords, WriteBackExactlyTheirColumnsInOrderWithUtcInstants)
{
    for (const auto &c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        // One comparison covers both directions, so a column that is read correctly but written
        // under another key or in another place still fails.
        EXPECT_EQ(c.codec(c.stored), c.written);
    }
}

// Whichever form the text had, the record holds the instant as a local one: the start comes from
// UTC text and the end from local text.
TEST(TimeRecords, HoldInstantsInLocalTime)
{
    const SqlRow row{{u"task_id"_s, qint64(1)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, localEnd()},
                     {u"duration_seconds"_s, qint64(1)}};
    const TimeEntry entry = TimeEntry::fromDatabaseMap(row);
    EXPECT_FALSE(entry.startedAt().isUtc());
    // The expected value needs toLocal because instants of different kinds are not equal, even at
    // the same moment.
    EXPECT_EQ(entry.startedAt(), Instant::utc(2024, 5, 1, 22, 30).toLocal());
    EXPECT_FALSE(entry.endedAt().isUtc());
    EXPECT_EQ(entry.endedAt(), Instant::utc(2024, 5, 1, 23).toLocal());
}

// A value of the wrong type, or none where one is required, gives TypeError, while text that is no
// instant gives FormatError.
TEST(TimeRecords, RefuseWrongTypesAndBadInstantText)
{
    const SqlRow task{{u"task_id"_s, qint64(1)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
                      {u"duration_seconds"_s, qint64(1)}};
    // Turns the valid task row into a valid platform row, so each platform case below has just one
    // thing wrong with it.
    const SqlRow platform = withColumn(withColumn(task, u"task_id"_s, nullptr), u"platform_id"_s, qint64(1));
    enum class Kind { type, format };
    struct Case { const char *name; RecordRoundTrip codec; SqlRow row; Kind kind; };
    // A required column fails in the same way when it is null, as in "missing task id", and when
    // the row lacks it, as in "missing category". Numbers are not converted: 1.0 is refused as a
    // task id although it is whole, and the text "90" is refused as a platform duration although a
    // real is accepted there. The platform row id is checked too, even though it is never written
    // back.
    const Case cases[] = {
        {"missing task id", recordRoundTrip<TimeEntry>, withColumn(task, u"task_id"_s, nullptr), Kind::type},
        {"real task id", recordRoundTrip<TimeEntry>, withColumn(task, u"task_id"_s, 1.0), Kind::type},
        {"real duration of a task", recordRoundTrip<TimeEntry>, withColumn(task, u"duration_seconds"_s, 1.5), Kind::type},
        {"missing duration", recordRoundTrip<TimeEntry>, withColumn(task, u"duration_seconds"_s, nullptr), Kind::type},
        {"missing start", recordRoundTrip<TimeEntry>, withColumn(task, u"started_at"_s, nullptr), Kind::type},
        {"integer note", recordRoundTrip<TimeEntry>, withColumn(task, u"note"_s, qint64(3)), Kind::type},
        {"text category", recordRoundTrip<TimeEntry>, withColumn(task, u"category_id"_s, u"2"_s), Kind::type},
        {"bad end text", recordRoundTrip<TimeEntry>, withColumn(task, u"ended_at"_s, u"yarın"_s), Kind::format},
        {"missing category", recordRoundTrip<CategoryTimeEntry>, task, Kind::type},
        {"missing routine", recordRoundTrip<RoutineTimeEntry>, task, Kind::type},
        {"integer attributions", recordRoundTrip<RoutineTimeEntry>,
         withColumn(withColumn(task, u"routine_id"_s, qint64(1)), u"platform_attributions"_s, qint64(1)), Kind::type},
        {"text platform duration", recordRoundTrip<PlatformTimeEntry>,
         withColumn(platform, u"duration_seconds"_s, u"90"_s), Kind::type},
        {"text platform row id", recordRoundTrip<PlatformTimeEntry>, withColumn(platform, u"id"_s, u"4"_s), Kind::type},
        {"missing platform", recordRoundTrip<PlatformTimeEntry>, task, Kind::type},
        {"bad platform start", recordRoundTrip<PlatformTimeEntry>, withColumn(platform, u"started_at"_s, u"x"_s),
         Kind::format},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW needs the exception type at compile time, so the table stores an enum and
        // the branch picks the type.
        if (c.kind == Kind::type)
            EXPECT_THROW(c.codec(c.row), TypeError);
        else
            EXPECT_THROW(c.codec(c.row), FormatError);
    }
}

TEST(TimeRecords, UndecodableAttributionsReadAsNoneAndAreWrittenAsAnEmptyList)
{
    const SqlRow base{{u"routine_id"_s, qint64(1)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
                      {u"duration_seconds"_s, qint64(1)}};
    // Null, empty text, a JSON object in place of a list, and a list with no usable entry must not
    // make the whole record unreadable.
    for (const SqlValue &stored : {SqlValue(), SqlValue(QString()), SqlValue(u"{\"a\":1}"_s),
                                   SqlValue(u"[{\"seconds\":\"1\"}]"_s)}) {
        SCOPED_TRACE(stored.debugText().toStdString());
        const RoutineTimeEntry entry =
            RoutineTimeEntry::fromDatabaseMap(withColumn(base, u"platform_attributions"_s, stored));
        EXPECT_TRUE(entry.platformAttributions().empty());
        // Writing replaces the undecodable text with "[]", so the original column value does not
        // survive a round trip.
        EXPECT_EQ(entry.toDatabaseMap().value(u"platform_attributions"_s), SqlValue(u"[]"_s));
    }
    // A list is filtered entry by entry: the number 7 is skipped and the object beside it stays.
    // Its absent members are filled with the default name, 3 and 0.
    const RoutineTimeEntry entry = RoutineTimeEntry::fromDatabaseMap(
        withColumn(base, u"platform_attributions"_s, u"[{\"platformId\":3},7]"_s));
    // ASSERT stops the test here, since indexing an empty list on the next line would be undefined
    // behaviour.
    ASSERT_EQ(entry.platformAttributions().size(), 1u);
    EXPECT_EQ(entry.platformAttributions()[0], CreatorPlatformAttribution(3, u"Bilinmeyen platform"_s, 3, 0));
}

TEST(TimeRecords, AreEqualByValue)
{
    const SqlRow row{{u"routine_id"_s, qint64(1)}, {u"started_at"_s, kUtcStart}, {u"ended_at"_s, kUtcEnd},
                     {u"duration_seconds"_s, qint64(1)},
                     {u"platform_attributions"_s, u"[{\"platformId\":2,\"seconds\":1}]"_s}};
    // Two separate reads give two separate attribution lists, so equality has to compare their
    // contents.
    EXPECT_EQ(RoutineTimeEntry::fromDatabaseMap(row), RoutineTimeEntry::fromDatabaseMap(row));
    EXPECT_NE(RoutineTimeEntry::fromDatabaseMap(row),
              RoutineTimeEntry::fromDatabaseMap(withColumn(row, u"platform_attributions"_s, u"[]"_s)));
    // The row still carries routine_id and platform_attributions, which a TimeEntry ignores; only
    // the note separates these two.
    EXPECT_NE(TimeEntry::fromDatabaseMap(withColumn(row, u"task_id"_s, qint64(1))),
              TimeEntry::fromDatabaseMap(withColumn(withColumn(row, u"task_id"_s, qint64(1)), u"note"_s, u"n"_s)));
}
