/*
 * Checks how a Task is read from a database row, written back and copied. Most tests take the
 * valid row from fullRow, replace one column, pass it to Task::fromDatabaseMap and compare the
 * getters or the row from toDatabaseMap. Writing is not a plain mirror of reading: some columns
 * are never written, and odd values come back as defaults or in a standard form. The last tests
 * check that copies share one payload, which outlives the original task, its list and the thread
 * that read it.
 */
#include "domain/models/task.h"

#include "core/errors/errors.h"
#include "domain/models/record_test_support.h"

#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// A complete `tasks` row as SELECT * returns it, with a column the record does not know.
SqlRow fullRow()
{
    // The values are chosen to show mistakes: created_at is UTC and updated_at is local,
    // is_meaningful is 0 where its default is true, and platform_id is null. The columns are also
    // not in the order in which a task writes them.
    return SqlRow{
        {u"id"_s, qint64(12)},
        {u"sync_id"_s, u"dev:abc"_s},
        {u"title"_s, u"Rapor yaz"_s},
        {u"description"_s, u"ayrıntı"_s},
        {u"status"_s, u"completed"_s},
        {u"status_before_archive"_s, u"planned"_s},
        {u"priority"_s, qint64(3)},
        {u"estimated_minutes"_s, qint64(45)},
        {u"created_at"_s, u"2024-03-01T08:00:00.000Z"_s},
        {u"updated_at"_s, u"2024-03-02T09:30:00.000"_s},
        {u"completed_at"_s, u"2024-03-02T09:30:00.000"_s},
        {u"planned_date"_s, u"2024-03-04"_s},
        {u"is_meaningful"_s, qint64(0)},
        {u"sort_order"_s, 2.5},
        {u"is_current_focus"_s, qint64(1)},
        {u"is_prioritized"_s, qint64(1)},
        {u"parent_id"_s, qint64(7)},
        {u"category_id"_s, qint64(4)},
        {u"platform_id"_s, nullptr},
        {u"routine_id"_s, qint64(9)},
        {u"routine_date"_s, u"2024-03-03"_s},
        {u"due_date"_s, u"2024-03-10"_s},
        {u"recurrence_series_id"_s, qint64(5)},
        {u"recurrence_occurrence_date"_s, u"2024-03-04"_s},
    };
}

// The columns that only exist to be read never come back.
SqlRow writableColumns(const SqlRow &row)
{
    // The remaining values are copied as stored, which works only because fullRow already holds
    // them in the form the writer uses.
    SqlRow result;
    for (const auto &[column, value] : row.entries())
        if (column != u"id"_s && column != u"sync_id"_s && column != u"status_before_archive"_s)
            result.set(column, value);
    return result;
}

// A task that never came from a row. It is given no id and no sort order, which the tests for
// copyWith rely on.
Task newTask()
{
    return Task(TaskFields{.title = u"Yeni"_s,
                           .createdAt = Instant::local(2024, 5, 1, 10),
                           .updatedAt = Instant::local(2024, 5, 1, 10)});
}

} // namespace

TEST(Task, ReadsEveryColumnAndWritesTheSameRowBackInColumnOrder)
{
    const Task task = Task::fromDatabaseMap(fullRow());
    EXPECT_EQ(task.id(), 12);
    EXPECT_EQ(task.syncId(), u"dev:abc"_s);
    EXPECT_EQ(task.status(), TaskStatus::completed);
    EXPECT_EQ(task.estimatedMinutes(), 45);
    // The trailing Z makes the time UTC; updated_at has none and is read as local time.
    EXPECT_TRUE(task.createdAt().isUtc());
    EXPECT_FALSE(task.updatedAt().isUtc());
    // A day column becomes local midnight of that day.
    EXPECT_EQ(task.plannedDate(), Instant::local(2024, 3, 4));
    EXPECT_FALSE(task.isMeaningful());
    EXPECT_TRUE(task.isCurrentFocus());
    EXPECT_EQ(task.sortOrder(), 2.5);
    EXPECT_EQ(task.routineDate(), Instant::local(2024, 3, 3));
    EXPECT_EQ(task.platformId(), std::nullopt);

    const SqlRow written = task.toDatabaseMap();
    // The order is part of the contract: is_current_focus and is_prioritized are written before
    // sort_order, although the row read has sort_order ahead of them.
    const std::vector<QString> expectedColumns = {
        u"title"_s, u"description"_s, u"status"_s, u"priority"_s, u"estimated_minutes"_s, u"created_at"_s,
        u"updated_at"_s, u"completed_at"_s, u"planned_date"_s, u"is_meaningful"_s, u"is_current_focus"_s,
        u"is_prioritized"_s, u"sort_order"_s, u"parent_id"_s, u"category_id"_s, u"platform_id"_s,
        u"routine_id"_s, u"routine_date"_s, u"due_date"_s, u"recurrence_series_id"_s,
        u"recurrence_occurrence_date"_s};
    // Compares the full list of names, so a surplus column fails here; the loop below would not
    // notice one.
    EXPECT_EQ(written.columns(), expectedColumns);
    // Column by column the written row equals what was read (order aside).
    const SqlRow expected = writableColumns(fullRow());
    for (const auto &[column, value] : expected.entries()) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(written.value(column), value);
    }
}

// Codes match exactly, including case, so ARCHIVED is not archived. An unknown text or a null
// falls back to active, but a number in this column is a TypeError, as a later test shows.
TEST(Task, UnknownStatusCodesReadAsActiveAndAreWrittenAsActive)
{
    struct Case { SqlValue stored; TaskStatus status; };
    const Case cases[] = {
        {u"active"_s, TaskStatus::active},     {u"planned"_s, TaskStatus::planned},
        {u"completed"_s, TaskStatus::completed}, {u"archived"_s, TaskStatus::archived},
        {u"ARCHIVED"_s, TaskStatus::active},   {u"done"_s, TaskStatus::active},
        {nullptr, TaskStatus::active},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.debugText().toStdString());
        const Task task = Task::fromDatabaseMap(withColumn(fullRow(), u"status"_s, c.stored));
        EXPECT_EQ(task.status(), c.status);
        // The code is written from the status and not from the stored text, so a row holding done
        // is saved as active and the old text is lost.
        EXPECT_EQ(task.toDatabaseMap().value(u"status"_s), SqlValue(toCode(c.status)));
    }
}

// Only the integer 1 means true; 2 and -1 are false. Null depends on the column: is_meaningful
// becomes true, while is_current_focus and is_prioritized become false.
TEST(Task, FlagsAreTrueExactlyForOneAndNullUsesEachColumnsDefault)
{
    // The getter is stored as a callable, so one loop can serve three different flags.
    struct Case { const char16_t *column; SqlValue stored; std::function<bool(const Task &)> read; bool expected; };
    const Case cases[] = {
        {u"is_meaningful", nullptr, &Task::isMeaningful, true},
        {u"is_meaningful", qint64(2), &Task::isMeaningful, false},
        {u"is_meaningful", qint64(1), &Task::isMeaningful, true},
        {u"is_current_focus", nullptr, &Task::isCurrentFocus, false},
        {u"is_current_focus", qint64(-1), &Task::isCurrentFocus, false},
        {u"is_prioritized", nullptr, &Task::isPrioritized, false},
        {u"is_prioritized", qint64(1), &Task::isPrioritized, true},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        SCOPED_TRACE(column.toStdString() + " = " + c.stored.debugText().toStdString());
        const Task task = Task::fromDatabaseMap(withColumn(fullRow(), column, c.stored));
        EXPECT_EQ(c.read(task), c.expected);
        // The flag is written as a plain 0 or 1, so a stored 2 comes back as 0 and a null as the
        // column's default.
        EXPECT_EQ(task.toDatabaseMap().value(column), SqlValue(qint64(c.expected ? 1 : 0)));
    }
}

// Nulls split into two groups. Description, priority and sort order get a real default, which is
// also what is written back; the optional columns stay empty and are written as null.
TEST(Task, NullColumnsTakeTheirDefaults)
{
    SqlRow row = fullRow();
    for (const char16_t *column : {u"description", u"priority", u"sort_order", u"estimated_minutes",
                                   u"completed_at", u"planned_date", u"parent_id", u"due_date"})
        row.set(QString::fromUtf16(column), nullptr);
    const Task task = Task::fromDatabaseMap(row);
    EXPECT_EQ(task.description(), QString());
    EXPECT_EQ(task.priority(), 1);
    EXPECT_EQ(task.sortOrder(), 0.0);
    // Reading a null still counts as having a sort order, here 0.0, whereas a task built without
    // one reports false.
    EXPECT_TRUE(task.hasSortOrder());
    EXPECT_EQ(task.estimatedMinutes(), std::nullopt);
    EXPECT_EQ(task.completedAt(), std::nullopt);
    EXPECT_EQ(task.plannedDate(), std::nullopt);
    const SqlRow written = task.toDatabaseMap();
    EXPECT_EQ(written.value(u"description"_s), SqlValue(QString()));
    EXPECT_EQ(written.value(u"sort_order"_s), SqlValue(0.0));
    EXPECT_TRUE(written.value(u"completed_at"_s).isNull());
    EXPECT_TRUE(written.value(u"planned_date"_s).isNull());
}

// An integer 3 in the column reads as 3.0 and is written as a real, so saving changes the type of
// the stored value. Widening goes this way only: a real in parent_id is refused.
TEST(Task, IntegerSortOrderIsWidenedToAReal)
{
    const Task task = Task::fromDatabaseMap(withColumn(fullRow(), u"sort_order"_s, qint64(3)));
    EXPECT_EQ(task.sortOrder(), 3.0);
    EXPECT_TRUE(task.hasSortOrder());
    EXPECT_TRUE(task.toDatabaseMap().value(u"sort_order"_s).isReal());
}

// Day columns are read leniently and saved in the standard form. February 2024 has 29 days, so the
// 30th becomes 1 March; month 13 of 2024 becomes January 2025; text after the day is dropped. The
// date bounds of a smart filter refuse such input instead.
TEST(Task, DayColumnsRollOverLikeACalendarAndAreWrittenAsKeys)
{
    struct Case { const char16_t *stored; const char16_t *written; };
    const Case cases[] = {
        {u"2024-2-5", u"2024-02-05"},
        {u"2024-02-30", u"2024-03-01"},
        {u"2024-13-01", u"2025-01-01"},
        {u"2024-03-04-ignored", u"2024-03-04"},
    };
    // Runs the same cases on each of the four day columns, so that none can drift to a reader of
    // its own.
    for (const char16_t *column : {u"planned_date", u"routine_date", u"due_date", u"recurrence_occurrence_date"}) {
        for (const auto &c : cases) {
            const QString name = QString::fromUtf16(column);
            SCOPED_TRACE(name.toStdString() + " " + QString::fromUtf16(c.stored).toStdString());
            const Task task = Task::fromDatabaseMap(withColumn(fullRow(), name, QString::fromUtf16(c.stored)));
            EXPECT_EQ(task.toDatabaseMap().value(name), SqlValue(QString::fromUtf16(c.written)));
        }
    }
}

TEST(Task, InstantsAreWrittenInTheKindTheyWereRead)
{
    const Task local = newTask();
    // Local times are written without a suffix and with milliseconds, even when these are zero.
    EXPECT_EQ(local.toDatabaseMap().value(u"created_at"_s), SqlValue(u"2024-05-01T10:00:00.000"_s));

    const Task utc = Task::fromDatabaseMap(withColumn(fullRow(), u"created_at"_s, u"2024-05-01T10:00:00Z"_s));
    EXPECT_TRUE(utc.createdAt().isUtc());
    // The Z is kept and the missing milliseconds are filled in, so the text may differ from the
    // stored one while the moment and its kind stay the same.
    EXPECT_EQ(utc.toDatabaseMap().value(u"created_at"_s), SqlValue(u"2024-05-01T10:00:00.000Z"_s));
}

// A bad column makes the whole read fail; no default stands in for it. The class tells what went
// wrong, so callers can tell a wrong column type from an unreadable text.
TEST(Task, WrongTypesAndBadTextsRaiseTheirErrors)
{
    // Here type covers a value of the wrong SQL type, or null in a column without a default;
    // format covers text that cannot be read as a date or time; range covers a day text with too
    // few parts, as 2024-03 has no day.
    enum class Kind { type, format, range };
    struct Case { const char16_t *column; SqlValue stored; Kind kind; };
    const Case cases[] = {
        {u"priority", u"3"_s, Kind::type},
        {u"parent_id", 1.0, Kind::type},
        {u"title", nullptr, Kind::type},
        {u"title", qint64(5), Kind::type},
        {u"created_at", nullptr, Kind::type},
        {u"updated_at", nullptr, Kind::type},
        {u"is_meaningful", u"1"_s, Kind::type},
        {u"sort_order", u"1.5"_s, Kind::type},
        {u"status", qint64(1), Kind::type},
        {u"planned_date", qint64(20240101), Kind::type},
        {u"created_at", u"gestern"_s, Kind::format},
        {u"updated_at", u"2024/03/01 10:00"_s, Kind::format},
        {u"completed_at", u"soon"_s, Kind::format},
        {u"due_date", u"2024-xx-01"_s, Kind::format},
        {u"routine_date", u"2024-03"_s, Kind::range},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        SCOPED_TRACE(column.toStdString() + " = " + c.stored.debugText().toStdString());
        const SqlRow row = withColumn(fullRow(), column, c.stored);
        // EXPECT_THROW needs the class written out in the code, so the kind cannot be passed to it
        // as a value.
        switch (c.kind) {
        case Kind::type: EXPECT_THROW(Task::fromDatabaseMap(row), TypeError); break;
        case Kind::format: EXPECT_THROW(Task::fromDatabaseMap(row), FormatError); break;
        case Kind::range: EXPECT_THROW(Task::fromDatabaseMap(row), RangeError); break;
        }
    }
}

// An omitted field keeps its value, while an explicit nullptr empties it. That is how copyWith
// tells leaving a category alone from removing it.
TEST(Task, CopyWithClearsOnlyClearableFieldsAndMarksAGivenSortOrder)
{
    const Task task = Task::fromDatabaseMap(fullRow());
    const Task cleared = task.copyWith({.categoryId = nullptr, .dueDate = nullptr});
    EXPECT_EQ(cleared.categoryId(), std::nullopt);
    EXPECT_EQ(cleared.dueDate(), std::nullopt);
    EXPECT_EQ(cleared.description(), u"ayrıntı"_s);
    EXPECT_EQ(cleared.plannedDate(), task.plannedDate());
    EXPECT_EQ(cleared.syncId(), task.syncId());
    EXPECT_EQ(cleared.parentId(), task.parentId());
    EXPECT_EQ(cleared.routineDate(), task.routineDate());

    const Task fresh = newTask();
    EXPECT_FALSE(fresh.hasSortOrder());
    // An unset sort order also reads as 0.0, so only hasSortOrder can tell it from a real zero.
    EXPECT_EQ(fresh.sortOrder(), 0.0);
    // Changing another field must not mark the sort order as given, or an unplaced task would look
    // placed.
    EXPECT_FALSE(fresh.copyWith({.title = u"Başka"_s}).hasSortOrder());
    // Passing a sort order sets the mark along with the value.
    const Task placed = fresh.copyWith({.id = 40, .sortOrder = 5.5});
    EXPECT_TRUE(placed.hasSortOrder());
    EXPECT_EQ(placed.sortOrder(), 5.5);
    EXPECT_EQ(placed.id(), 40);
    EXPECT_EQ(placed.copyWith({.categoryId = 3}).categoryId(), 3);
}

TEST(Task, WrittenRowNeverCarriesIdentityColumns)
{
    const SqlRow written = Task::fromDatabaseMap(fullRow()).toDatabaseMap();
    // The row read has 24 columns; without id, sync_id and status_before_archive, 21 remain. A new
    // column in the record means changing this number and the expected list above.
    EXPECT_EQ(written.size(), 21u);
    for (const char16_t *column : {u"id", u"sync_id", u"status_before_archive"})
        EXPECT_FALSE(written.contains(QString::fromUtf16(column))) << QString::fromUtf16(column).toStdString();
}

// Sharing is only sound because a change builds a new payload: copyWith must leave the fields seen
// by other copies untouched.
TEST(Task, CopiesShareOnePayloadThatOutlivesTheOriginalAndNoChangeReachesIt)
{
    // Held in an optional so that the test can destroy the original halfway through.
    std::optional<Task> original = Task::fromDatabaseMap(fullRow());
    const Task copy = *original;
    // A copy is a pointer copy: lists and maps of many tasks hold each task's fields once.
    EXPECT_EQ(&copy.fields(), &original->fields());
    const Task renamed = copy.copyWith({.title = u"Başka"_s, .categoryId = nullptr});
    // A different address shows that the renamed task has fields of its own.
    EXPECT_NE(&renamed.fields(), &copy.fields());
    // From here on the copy alone keeps the first payload alive, and the reads below must still
    // find it whole.
    original.reset();
    EXPECT_EQ(copy.title(), u"Rapor yaz"_s);
    EXPECT_EQ(copy.categoryId(), 4);
    EXPECT_EQ(renamed.title(), u"Başka"_s);
    EXPECT_EQ(renamed.categoryId(), std::nullopt);
    EXPECT_EQ(renamed.description(), copy.description());
}

// A list's payloads are made side by side, many to a heap block: the tasks kept from a list
// must stay whole when the rest of it is gone, when the thread that read it has ended, and
// when later reads reuse the memory the dropped tasks gave back.
TEST(Task, TasksKeptFromAListStayWholeAfterTheListAndItsThreadAreGone)
{
    // Reads tasks with ids from first up to first + count - 1. The id is repeated in the title, so
    // a payload overwritten by another task's shows up as a mismatch.
    const auto read = [](int first, int count) {
        std::vector<Task> tasks;
        for (int id = first; id < first + count; ++id)
            tasks.push_back(Task::fromDatabaseMap(withColumn(withColumn(fullRow(), u"id"_s, qint64(id)), u"title"_s,
                                                             u"Görev %1"_s.arg(id))));
        return tasks;
    };
    // Filled only by the reader thread and read only after the join, so it needs no lock.
    std::vector<Task> kept;
    std::thread reader([&] {
        const std::vector<Task> list = read(1, 100);
        // Takes indexes 0, 9, 18 and so on up to 99, which gives twelve tasks with the ids 1, 10,
        // 19 up to 100. The other tasks go away with the list when the thread's function returns.
        for (std::size_t i = 0; i < list.size(); i += 9)
            kept.push_back(list[i]);
        // Index 99 was already taken by the loop, so the task with id 100 is kept twice, as two
        // copies.
        kept.push_back(list.back());
    });
    // Must come before kept is used, and makes sure the reading thread has ended.
    reader.join();
    std::vector<std::vector<Task>> later;
    // Reads 400 more tasks, with ids from 1000 to 1399, and holds on to them, so that memory given
    // back by the dropped tasks can be in use again when the kept ones are checked.
    for (int round = 0; round < 4; ++round)
        later.push_back(read(1000 + 100 * round, 100));
    ASSERT_EQ(kept.size(), 13u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The twelve spaced tasks follow 9 * i + 1, so i = 11 gives 100. The thirteenth is the
        // extra copy of the last task, where the formula would give 109.
        const qint64 id = i + 1 < kept.size() ? qint64(9 * i + 1) : 100;
        SCOPED_TRACE(id);
        EXPECT_EQ(kept[i].id(), id);
        EXPECT_EQ(kept[i].title(), u"Görev %1"_s.arg(id));
        EXPECT_EQ(kept[i].description(), u"ayrıntı"_s);
        EXPECT_EQ(kept[i].routineId(), 9);
    }
    // Looks at the other side too: the later tasks must not have been damaged by sharing memory
    // with the kept ones.
    for (const std::vector<Task> &list : later)
        for (const Task &task : list)
            EXPECT_EQ(task.title(), u"Görev %1"_s.arg(*task.id()));
}
