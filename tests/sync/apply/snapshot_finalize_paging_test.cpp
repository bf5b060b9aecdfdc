#include "snapshot_fixture.h"
#include "core/errors/errors.h"
#include "core/utils/fault_point.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Staged in pages of two, rows wait for one on the same or a later page: cat-1 for cat-3,
// which comes first on the next page beside an unrelated cat-4; cat-5 for cat-6 for cat-7;
// task-1 for task-2; every time entry for its task. task-0's parent is deleted by the snapshot
// itself, so task-0 is set aside.
void stageAccount(SnapshotFixture &f)
{
    using F = SnapshotFixture;
    f.stage({{F::upsert(u"categories"_s, F::childCategoryPayload(u"cat-1"_s, u"cat-3"_s), 1),
              F::upsert(u"categories"_s, F::categoryPayload(u"cat-2"_s), 2),
              F::upsert(u"categories"_s, F::categoryPayload(u"cat-3"_s), 3),
              F::upsert(u"categories"_s, F::categoryPayload(u"cat-4"_s), 4),
              F::upsert(u"categories"_s, F::childCategoryPayload(u"cat-5"_s, u"cat-6"_s), 11),
              F::upsert(u"categories"_s, F::childCategoryPayload(u"cat-6"_s, u"cat-7"_s), 12),
              F::upsert(u"categories"_s, F::categoryPayload(u"cat-7"_s), 13),
              F::upsert(u"tasks"_s, F::taskPayload(u"task-0"_s, u"Yetim"_s, u"task-gone"_s), 5),
              F::upsert(u"tasks"_s, F::taskPayload(u"task-1"_s, u"Alt"_s, u"task-2"_s, u"cat-1"_s), 6),
              F::upsert(u"tasks"_s, F::taskPayload(u"task-2"_s, u"Üst"_s, std::nullopt, u"cat-3"_s), 7),
              F::removal(u"tasks"_s, u"task-gone"_s, 8),
              F::upsert(u"time_entries"_s, F::timeEntryPayload(u"te-1"_s, u"task-1"_s, u"2024-03-04T08:00:00.000Z"_s), 9),
              F::upsert(u"time_entries"_s, F::timeEntryPayload(u"te-2"_s, u"task-2"_s, u"2024-03-04T08:30:00.000Z"_s), 10)}});
}

// The restored rows with the local ids they were given, which follow the order they were written in.
std::string restoredRows(SnapshotFixture &f)
{
    return f.db
        .value(u"SELECT group_concat(row, ' | ') FROM ("
               u"SELECT 'c' || c.id || ':' || c.sync_id || '<' || COALESCE(p.sync_id, '-') AS row FROM categories c "
               u"LEFT JOIN categories p ON p.id = c.parent_id "
               u"UNION ALL SELECT 't' || t.id || ':' || t.sync_id || '<' || COALESCE(p.sync_id, '-') || '@' "
               u"|| COALESCE(c.sync_id, '-') FROM tasks t LEFT JOIN tasks p ON p.id = t.parent_id "
               u"LEFT JOIN categories c ON c.id = t.category_id "
               u"UNION ALL SELECT 'e' || e.id || ':' || e.sync_id || '<' || t.sync_id FROM time_entries e "
               u"JOIN tasks t ON t.id = e.task_id ORDER BY 1)"_s)
        .toText()
        .toStdString();
}

// The daily rollup's shares and totals, and every trigger of the writer's connection.
std::vector<SqlRow> dailyRollup(SnapshotFixture &f)
{
    return f.db.query(u"SELECT source_table AS a, source_id AS b, day AS c, core_seconds AS d "
                      u"FROM focus_daily_allocations UNION ALL SELECT 'total', NULL, day, core_seconds "
                      u"FROM focus_daily_totals ORDER BY 1, 2, 3"_s);
}

std::vector<SqlRow> triggers(SnapshotFixture &f)
{
    return f.db.query(u"SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' "
                      u"UNION ALL SELECT name, sql FROM sqlite_temp_schema ORDER BY 1"_s);
}

} // namespace

TEST(SnapshotFinalizePaging, RowsWaitingForALaterPageLandInTheOrderOfOneWholePage)
{
    SnapshotFixture whole;
    stageAccount(whole);
    const SyncApplyResult wholeResult = whole.apply.finalizeSnapshot(whole.start);

    SnapshotFixture paged;
    SqliteSyncApplyRepository pagedStore(paged.db.database(), paged.db.database().restoreGeneration(),
                                         [&] { return paged.now; }, 2);
    stageAccount(paged);
    EXPECT_EQ(pagedStore.finalizeSnapshot(paged.start), wholeResult);
    EXPECT_EQ(restoredRows(paged), restoredRows(whole));

    // A waiting row goes as soon as the last row it waits for is written, before later rows.
    EXPECT_EQ(restoredRows(paged), "c1:cat-2<- | c2:cat-3<- | c3:cat-1<cat-3 | c4:cat-4<- | c5:cat-7<- | "
                                   "c6:cat-6<cat-7 | c7:cat-5<cat-6 | e1:te-1<task-1 | e2:te-2<task-2 | "
                                   "t1:task-2<-@cat-3 | t2:task-1<task-2@cat-1");
    EXPECT_EQ(wholeResult.appliedCount, 11);
    EXPECT_EQ(wholeResult.setAsideCount, 1);
    EXPECT_EQ(paged.rows(u"sync_snapshot_items"_s), 0);
}

TEST(SnapshotFinalizePaging, AFailureBetweenPagesLeavesNothingAndTheNextFinalizeEndsLikeAnUninterruptedOne)
{
    SnapshotFixture uninterrupted;
    stageAccount(uninterrupted);
    const SyncApplyResult expected = uninterrupted.apply.finalizeSnapshot(uninterrupted.start);

    SnapshotFixture f;
    SqliteSyncApplyRepository pagedStore(f.db.database(), f.db.database().restoreGeneration(), [&] { return f.now; },
                                         2);
    stageAccount(f);
    const std::vector<SqlRow> triggersBefore = triggers(f);
    const SqlValue schemaBefore = f.db.value(u"PRAGMA schema_version"_s);
    FaultPoints::arm(u"snapshot-finalize.upsert-page"_s, FaultAction::throwError, 1, 2);
    EXPECT_THROW(pagedStore.finalizeSnapshot(f.start), StateError);
    FaultPoints::clear();
    EXPECT_EQ(triggers(f), triggersBefore);
    // Three pages were written before the failure; none of it stays, and the staging waits whole.
    EXPECT_EQ(f.rows(u"categories"_s) + f.rows(u"tasks"_s) + f.rows(u"time_entries"_s), 0);
    EXPECT_EQ(f.serverCursor(), SqlValue());
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    const std::optional<SyncSnapshotCheckpoint> checkpoint = f.apply.pendingSnapshot();
    ASSERT_TRUE(checkpoint);
    EXPECT_EQ(checkpoint->stagedCount, 13);
    EXPECT_TRUE(checkpoint->isComplete);

    EXPECT_EQ(pagedStore.finalizeSnapshot(f.start), expected);
    EXPECT_EQ(restoredRows(f), restoredRows(uninterrupted));
    EXPECT_EQ(f.serverCursor(), SqlValue(u"42"_s));
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    EXPECT_EQ(triggers(f), triggersBefore);
    // Read connections beside the restore keep the schema they have read.
    EXPECT_EQ(f.db.value(u"PRAGMA schema_version"_s), schemaBefore);

    // The restored records hold the daily shares their own triggers give them on a new write of their span.
    const std::vector<SqlRow> restored = dailyRollup(f);
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored, dailyRollup(uninterrupted));
    f.db.execute(u"UPDATE time_entries SET started_at = started_at"_s);
    EXPECT_EQ(dailyRollup(f), restored);
}

// Pages follow the staging's order of entity type, then sync id: the rows of a later type
// whose sync ids sort before the last row of a page are still read.
TEST(SnapshotFinalizePaging, EveryRowIsReadWhenALaterTypesSyncIdsSortBeforeTheLastPage)
{
    using F = SnapshotFixture;
    F f;
    SqliteSyncApplyRepository pagedStore(f.db.database(), f.db.database().restoreGeneration(), [&] { return f.now; },
                                         2);
    f.stage({{F::upsert(u"categories"_s, F::categoryPayload(u"z-cat-1"_s), 1),
              F::upsert(u"categories"_s, F::categoryPayload(u"z-cat-2"_s), 2),
              F::upsert(u"tasks"_s, F::taskPayload(u"a-task-1"_s, u"Bir"_s, std::nullopt, u"z-cat-2"_s), 3),
              F::upsert(u"tasks"_s, F::taskPayload(u"a-task-2"_s, u"İki"_s), 4),
              F::upsert(u"tasks"_s, F::taskPayload(u"m-task-3"_s, u"Üç"_s), 5)}});
    EXPECT_EQ(pagedStore.finalizeSnapshot(f.start).appliedCount, 5);
    EXPECT_EQ(f.db.value(u"SELECT group_concat(sync_id, ',') FROM (SELECT sync_id FROM tasks ORDER BY id)"_s),
              SqlValue(u"a-task-1,a-task-2,m-task-3"_s));
}
