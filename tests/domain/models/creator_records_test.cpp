/*
 * Database rows for the creator records are read into values, copied, compared and written back,
 * and a workspace then adds up time entries. Reading is lenient where a column is NULL or holds an
 * unknown status, but a task block with a table in the wrong place is refused. The column lists
 * are compared as vectors, so the order of the written columns is part of what is fixed here.
 * Times in a time entry turn from UTC to local on reading and back on writing.
 */
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_device_category.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/creator/creator_workspace.h"

#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

SqlRow ideaRow(const QString &status, qint64 isCompleted)
{
    return SqlRow{{u"id"_s, qint64(4)},
                  {u"title"_s, u"Video"_s},
                  {u"status"_s, status},
                  {u"is_completed"_s, isCompleted},
                  {u"planned_date"_s, u"2024-03-04T00:00:00.000"_s},
                  {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}};
}

// This is the base row for an open to-do block without a table. Tests replace single columns
// through withColumn, so changing a value here shifts the meaning of several of them, above all
// the block type and the completion flag.
SqlRow blockRow()
{
    return SqlRow{{u"id"_s, qint64(7)},          {u"sync_id"_s, u"dev:abc"_s}, {u"idea_id"_s, qint64(4)},
                  {u"parent_id"_s, nullptr},      {u"title"_s, u"Çekim"_s},    {u"is_completed"_s, qint64(0)},
                  {u"sort_order"_s, qint64(2)},   {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                  {u"block_type"_s, u"todo"_s},   {u"priority"_s, nullptr},     {u"planned_date"_s, u"   "_s},
                  {u"text_format"_s, nullptr},    {u"text_style"_s, nullptr},   {u"table_data"_s, nullptr}};
}

// Only the id, sync id and sort order vary, because these are what the sibling order looks at. The
// idea id is fixed so that all blocks belong to the same idea.
CreatorIdeaTask ideaBlock(std::optional<qint64> id, std::optional<QString> syncId, double sortOrder)
{
    return CreatorIdeaTask({.id = id, .syncId = std::move(syncId), .ideaId = 1, .sortOrder = sortOrder});
}

} // namespace

TEST(CreatorContentIdea, StoresCompletedAsPublishedWithTheCompletionFlag)
{
    struct Case {
        const char16_t *status;
        qint64 isCompleted;
        CreatorContentStatus expected;
    };
    // The flag outranks the text: a row saying "idea" with the flag set reads as completed.
    // Without the flag, "published" stays published, and an unknown text falls back to idea
    // instead of failing.
    const Case cases[] = {
        {u"planned", 0, CreatorContentStatus::planned},     {u"production", 0, CreatorContentStatus::production},
        {u"published", 0, CreatorContentStatus::published}, {u"published", 1, CreatorContentStatus::completed},
        {u"idea", 1, CreatorContentStatus::completed},      {u"archived?", 0, CreatorContentStatus::idea},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.status).toStdString());
        EXPECT_EQ(CreatorContentIdea::fromDatabaseMap(ideaRow(QString::fromUtf16(c.status), c.isCompleted)).status(),
                  c.expected);
    }
    // Completed has no status text of its own in the table. It goes out as "published" with the
    // flag set to 1, and the flag is all that tells it from a merely published idea, so the two
    // columns must be written together.
    const CreatorContentIdea completed =
        CreatorContentIdea::fromDatabaseMap(ideaRow(u"idea"_s, 1)).copyWith({.status = CreatorContentStatus::completed});
    const SqlRow row = completed.toDatabaseMap();
    EXPECT_EQ(row.columns(), (std::vector<QString>{u"title"_s, u"status"_s, u"is_completed"_s, u"planned_date"_s,
                                                   u"is_critical"_s, u"markdown_body"_s, u"production_stage_sync_id"_s,
                                                   u"created_at"_s}));
    EXPECT_EQ(row[u"status"_s], SqlValue(u"published"_s));
    EXPECT_EQ(row[u"is_completed"_s], SqlValue(qint64(1)));
    EXPECT_EQ(row[u"created_at"_s], SqlValue(u"2024-03-01T09:00:00.000Z"_s));
    // The written row has no id column, so this also shows that an idea can be read without one.
    EXPECT_EQ(CreatorContentIdea::fromDatabaseMap(row).status(), CreatorContentStatus::completed);
}

TEST(CreatorContentIdea, LabelsProductionAndKeepsThePlannedDateOnCopy)
{
    // Without a stage name the label comes from the status, here the completed one. A stage name
    // takes its place as soon as it is set.
    const CreatorContentIdea idea = CreatorContentIdea::fromDatabaseMap(ideaRow(u"published"_s, 1));
    EXPECT_EQ(idea.productionLabel(), u"Tamamlandı"_s);
    const CreatorContentIdea staged = idea.copyWith({.productionStageName = u"Kurgu"_s});
    EXPECT_EQ(staged.productionLabel(), u"Kurgu"_s);
    // An explicit nullptr removes the stage name, after which the label falls back to the status
    // again.
    EXPECT_EQ(staged.copyWith({.productionStageName = nullptr}).productionLabel(), u"Tamamlandı"_s);
    // No argument can clear an idea's planned date.
    EXPECT_EQ(idea.copyWith({.plannedDate = std::nullopt}).plannedDate(), idea.plannedDate());
    // The id outlives a copy that changes other fields, so the copy still refers to the same row.
    EXPECT_EQ(idea.copyWith({.title = u"Yeni"_s}).id(), 4);
}

TEST(CreatorIdeaTask, ReadsDefaultsAndRefusesATableOutsideAnOpenParagraph)
{
    const CreatorIdeaTask task = CreatorIdeaTask::fromDatabaseMap(blockRow());
    // The row holds NULL for the priority, which reads as 3. Its planned date is three spaces, and
    // blank text counts as no date.
    EXPECT_EQ(task.priority(), 3);
    EXPECT_FALSE(task.plannedDate());
    EXPECT_EQ(task.blockType(), CreatorIdeaBlockType::todo);
    EXPECT_EQ(task.sortOrder(), 2.0);

    // A table is accepted only when the block is a paragraph and not completed. The base row is a
    // to-do, so the accepted case has to change the block type as well as add the table.
    const SqlValue table = DocumentTable::blank().toDatabaseValue();
    EXPECT_NO_THROW(CreatorIdeaTask::fromDatabaseMap(
        withColumn(withColumn(blockRow(), u"table_data"_s, table), u"block_type"_s, u"paragraph"_s)));
    // Each row breaks one half of the rule: the first keeps the to-do type, the second is a
    // paragraph but has the completion flag set.
    for (const SqlRow &row : {withColumn(blockRow(), u"table_data"_s, table),
                              withColumn(withColumn(withColumn(blockRow(), u"table_data"_s, table), u"block_type"_s,
                                                    u"paragraph"_s),
                                         u"is_completed"_s, qint64(1))}) {
        // The exception is caught by hand because its message is compared too. ADD_FAILURE is
        // reached only if the read returns normally; without it a missing exception would pass
        // unnoticed.
        try {
            CreatorIdeaTask::fromDatabaseMap(row);
            ADD_FAILURE() << "a table on a to-do or a completed block was read";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), u"Tablo yalnız tamamlanmamış paragraf bloğunda saklanabilir."_s);
        }
    }
}

TEST(CreatorIdeaTask, WritesItsColumnsAndCopiesWithOrWithoutItsSyncId)
{
    const CreatorIdeaTask task =
        CreatorIdeaTask::fromDatabaseMap(withColumn(blockRow(), u"planned_date"_s, u"2024-03-05"_s));
    const SqlRow row = task.toDatabaseMap();
    // Neither the id nor the sync id is among the written columns, although the row that was read
    // has both. Code that stores a block has to supply them separately.
    EXPECT_EQ(row.columns(),
              (std::vector<QString>{u"idea_id"_s, u"parent_id"_s, u"title"_s, u"text_format"_s, u"text_style"_s,
                                    u"table_data"_s, u"is_completed"_s, u"sort_order"_s, u"created_at"_s,
                                    u"block_type"_s, u"priority"_s, u"planned_date"_s}));
    // The planned date goes out as a bare date without a time part.
    EXPECT_EQ(row[u"planned_date"_s], SqlValue(u"2024-03-05"_s));
    EXPECT_EQ(row[u"block_type"_s], SqlValue(u"todo"_s));

    // A sync id belongs to one block. Copying with the same id, 7, keeps it, while a copy under id
    // 8 is another block and must not share it.
    EXPECT_EQ(task.copyWith({.id = 7}).syncId(), u"dev:abc"_s);
    EXPECT_FALSE(task.copyWith({.id = 8}).syncId());
    // As with the stage name, nullptr clears the date and leaving the field out keeps it.
    EXPECT_FALSE(task.copyWith({.plannedDate = nullptr}).plannedDate());
    EXPECT_EQ(task.copyWith({}).plannedDate(), task.plannedDate());
    EXPECT_EQ(task.copyWith({.title = u"Yeni başlık"_s}).title(), u"Yeni başlık"_s);
}

TEST(CreatorIdeaTask, OrdersSiblingsBySortOrderSyncIdAndId)
{
    struct Case {
        const char *name;
        CreatorIdeaTask a;
        CreatorIdeaTask b;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sort order decides first, then the sync id, then the id. Plain < can't settle two of
    // these cases: it sees -0.0 and 0.0 as equal, and it is false both ways round for NaN. The
    // comparison gives them fixed places, with NaN after 1e300. A block with a sync id precedes
    // one without, even when its id is higher, 9 against 1. A missing id compares as 0 and so
    // comes before 3.
    const Case cases[] = {
        {"sort order first", ideaBlock(9, u"x"_s, 1), ideaBlock(1, std::nullopt, 2), -1},
        {"-0.0 before 0.0", ideaBlock(1, std::nullopt, -0.0), ideaBlock(1, std::nullopt, 0.0), -1},
        {"NaN after every number", ideaBlock(1, std::nullopt, nan), ideaBlock(1, std::nullopt, 1e300), 1},
        {"a sync id first", ideaBlock(9, u"b"_s, 0), ideaBlock(1, std::nullopt, 0), -1},
        {"an empty sync id counts as none", ideaBlock(9, u""_s, 0), ideaBlock(1, u"a"_s, 0), 1},
        {"sync ids by code unit", ideaBlock(1, u"b"_s, 0), ideaBlock(2, u"a"_s, 0), 1},
        {"then by id, none as 0", ideaBlock(std::nullopt, std::nullopt, 0), ideaBlock(3, std::nullopt, 0), -1},
        {"equal", ideaBlock(3, u"a"_s, 0), ideaBlock(3, u"a"_s, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareCreatorIdeaTaskOrder(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign. A sort relying on this comparison needs that,
        // or its result would depend on the initial order.
        EXPECT_EQ(compareCreatorIdeaTaskOrder(c.b, c.a), -c.expected);
    }
}

TEST(CreatorTimeEntry, TellsAnEmptyPlatformListFromADamagedOne)
{
    struct Case {
        const char16_t *stored; // NULL column when null
        std::size_t attributions;
        bool emptySnapshot;
    };
    // NULL and "[]" both mean that no platforms were recorded. Text that is no JSON, or JSON that
    // is no list, also yields no attributions but must not pass for an empty snapshot. In "[1,{}]"
    // the number is skipped and the empty object is filled with defaults, which leaves one
    // attribution.
    const Case cases[] = {
        {u"[]", 0, true},
        {nullptr, 0, true},
        {u"not json", 0, false},
        {u"{}", 0, false},
        {u"[1,{}]", 1, false},
        {u"[{\"platformId\":3,\"name\":\"YT\",\"priority\":2,\"seconds\":60}]", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? QString::fromUtf16(c.stored).toStdString() : "NULL");
        // The row has no source column, which is why each entry is expected to report "timer".
        const SqlRow row{{u"target_type"_s, u"task"_s},
                         {u"target_id"_s, qint64(12)},
                         {u"idea_id"_s, qint64(4)},
                         {u"started_at"_s, u"2024-03-01T08:00:00.000Z"_s},
                         {u"ended_at"_s, u"2024-03-01T08:30:00.000Z"_s},
                         {u"duration_seconds"_s, qint64(1800)},
                         {u"platform_attributions"_s, c.stored ? SqlValue(QString::fromUtf16(c.stored)) : SqlValue()}};
        const CreatorTimeEntry entry = CreatorTimeEntry::fromDatabaseMap(row);
        EXPECT_EQ(entry.platformAttributions().size(), c.attributions);
        EXPECT_EQ(entry.hasEmptyPlatformSnapshot(), c.emptySnapshot);
        EXPECT_EQ(entry.targetKind(), CreatorTimeTarget::task);
        EXPECT_EQ(entry.source(), u"timer"_s);
    }
}

TEST(CreatorTimeEntry, ReadsUtcAsLocalAndWritesTheSameUtcText)
{
    const SqlRow row{{u"target_type"_s, u"idea"_s},
                     {u"target_id"_s, qint64(4)},
                     {u"idea_id"_s, qint64(4)},
                     {u"started_at"_s, u"2024-03-01T08:00:00.000Z"_s},
                     {u"ended_at"_s, u"2024-03-01T08:30:00.000Z"_s},
                     {u"duration_seconds"_s, qint64(1800)},
                     {u"platform_attributions"_s, u"[{\"platformId\":3,\"name\":\"YT\",\"priority\":2,\"seconds\":60}]"_s},
                     {u"idea_title_snapshot"_s, u"Fikir"_s},
                     {u"target_title_snapshot"_s, nullptr},
                     {u"note"_s, u"n"_s},
                     {u"source"_s, u"manual"_s}};
    const CreatorTimeEntry entry = CreatorTimeEntry::fromDatabaseMap(row);
    // The stored text ends in Z, yet the entry holds local time, so hours read from it depend on
    // the zone the test runs in.
    EXPECT_FALSE(entry.startedAt().isUtc());
    // 08:00 UTC: Berlin is on +01:00 in winter, Istanbul on +03:00.
    EXPECT_EQ(entry.startedAt().hour(), perZone(9, 11));
    const SqlRow written = entry.toDatabaseMap();
    EXPECT_EQ(written.columns(),
              (std::vector<QString>{u"target_type"_s, u"target_id"_s, u"idea_id"_s, u"started_at"_s, u"ended_at"_s,
                                    u"duration_seconds"_s, u"platform_attributions"_s, u"idea_title_snapshot"_s,
                                    u"target_title_snapshot"_s, u"note"_s, u"source"_s}));
    // These columns must match the input exactly. For the two times this means the change to local
    // is undone on writing, down to the milliseconds and the Z.
    for (const char16_t *column : {u"target_type", u"started_at", u"ended_at", u"platform_attributions", u"source"})
        EXPECT_EQ(written[QString::fromUtf16(column)], row[QString::fromUtf16(column)]);
    EXPECT_EQ(written[u"target_title_snapshot"_s], SqlValue(QString()));
}

TEST(CreatorPlatform, WritesItsSyncIdFirstAndOnlyWhenItHasOne)
{
    // The priority is NULL and there is no sync id, so the first write must leave that column out
    // altogether rather than write it as NULL.
    const SqlRow row{{u"id"_s, qint64(3)}, {u"name"_s, u"YouTube"_s}, {u"priority"_s, nullptr},
                     {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}};
    const CreatorPlatform platform = CreatorPlatform::fromDatabaseMap(row);
    EXPECT_EQ(platform.priority(), 3);
    EXPECT_EQ(platform.toDatabaseMap().columns(), (std::vector<QString>{u"name"_s, u"priority"_s, u"created_at"_s}));
    const CreatorPlatform synced = CreatorPlatform::fromDatabaseMap(withColumn(row, u"sync_id"_s, u"dev:1"_s));
    EXPECT_EQ(synced.toDatabaseMap().columns(),
              (std::vector<QString>{u"sync_id"_s, u"name"_s, u"priority"_s, u"created_at"_s}));
    // Unlike the priority of an attribution, which stops at 5, a platform's own priority is taken
    // as stored, so 9 stays 9.
    EXPECT_EQ(CreatorPlatform::fromDatabaseMap(withColumn(row, u"priority"_s, qint64(9))).priority(), 9);
}

TEST(CreatorInventory, ReadsAndWritesDevicesAndTheirCategories)
{
    const CreatorDevice device = CreatorDevice::fromDatabaseMap(SqlRow{{u"id"_s, qint64(2)},
                                                                       {u"name"_s, u"Kamera"_s},
                                                                       {u"due_date"_s, u"2024-04-01T00:00:00.000"_s},
                                                                       {u"received_date"_s, nullptr},
                                                                       {u"category_id"_s, qint64(5)},
                                                                       {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    // The id is read but not written. The dates carry no Z and come back unchanged, without any
    // shift between zones.
    EXPECT_EQ(device.toDatabaseMap(),
              (SqlRow{{u"name"_s, u"Kamera"_s},
                      {u"due_date"_s, u"2024-04-01T00:00:00.000"_s},
                      {u"received_date"_s, nullptr},
                      {u"category_id"_s, qint64(5)},
                      {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}}));
    const CreatorDeviceCategory category = CreatorDeviceCategory::fromDatabaseMap(
        SqlRow{{u"name"_s, u"Işık"_s}, {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}, {u"sort_order"_s, nullptr}});
    // A NULL sort order reads as zero and is then written as 0.0, so the NULL does not survive a
    // round trip.
    EXPECT_EQ(category.toDatabaseMap(), (SqlRow{{u"name"_s, u"Işık"_s},
                                                {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                                {u"sort_order"_s, 0.0}}));
}

TEST(CreatorWorkspace, CountsTheRunningEntryInPlatformSecondsAndEntryLists)
{
    CreatorWorkspaceFields fields;
    // Platform 1 starts with 100 attributed and 20 direct seconds, which add up to 120 before any
    // running entry is counted.
    fields.attributedPlatformSeconds = {{1, 100}};
    fields.directPlatformSeconds = {{1, 20}};
    fields.ideaIdsByPlatform = {{1, {4, 5}}};
    fields.todayTimeEntries.push_back(CreatorTimeEntry({.ideaId = 4, .durationSeconds = 30}));
    // No entry is running yet: an unknown platform has 0 seconds and the list for today holds just
    // the stored entry.
    EXPECT_EQ(CreatorWorkspace(fields).platformSeconds(9), 0);
    EXPECT_EQ(CreatorWorkspace(fields).todayTimeEntriesWithLive().size(), 1u);

    // The 50 seconds of the running entry are split 40 and 10 over two platforms. Platform sums
    // take these shares, not the whole duration.
    fields.liveEntry = CreatorTimeEntry({.ideaId = 5,
                                         .durationSeconds = 50,
                                         .platformAttributions = {{9, u"TikTok"_s, 3, 40}, {1, u"YT"_s, 3, 10}}});
    const CreatorWorkspace workspace(fields);
    // Platform 9 appears in neither stored map, so its 40 seconds come from the running entry
    // alone. Platform 1 reaches 100 + 20 + 10 = 130.
    EXPECT_EQ(workspace.platformSeconds(9), 40);
    EXPECT_EQ(workspace.platformSeconds(1), 130);
    EXPECT_EQ(workspace.ideasForPlatform(1), (std::set<qint64>{4, 5}));
    // A platform without an entry in the map gives an empty set instead of failing.
    EXPECT_TRUE(workspace.ideasForPlatform(2).empty());

    // The idea ids stand in for the entries to check their order: the stored one, 4, comes before
    // the running one, 5.
    std::vector<qint64> ideas;
    for (const CreatorTimeEntry &entry : workspace.todayTimeEntriesWithLive())
        ideas.push_back(entry.ideaId());
    EXPECT_EQ(ideas, (std::vector<qint64>{4, 5}));
    EXPECT_EQ(workspace.allTimeEntries().size(), 1u); // the stored list is empty, the live entry follows it
}
