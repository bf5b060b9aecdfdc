/*
 * Checks how the outbox store sums up a queue with rows in several states. The test queues nine
 * rows, rewrites the states of five by direct SQL, and compares one diagnostics() result with the
 * expected counts and times.
 */
#include "outbox_store_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(SqliteSyncRepositoryDiagnostics, CountsRowsByStateAndReportsTheirDueTimes)
{
    OutboxStoreFixture f;
    EXPECT_EQ(f.store.diagnostics(), SyncOutboxDiagnostics());

    f.queue(u"tasks"_s, u"p1"_s, u"upsert"_s, u"2024-05-01T09:00:00.000Z"_s);
    f.queue(u"tags"_s, u"p2"_s, u"upsert"_s, u"2024-05-01T11:00:00.000Z"_s);
    // This time cannot be parsed. The row still counts as pending and its time reads as the epoch,
    // so it becomes the oldest pending time while the newest stays 11:00.
    f.queue(u"categories"_s, u"p3"_s, u"upsert"_s, u"garbled"_s);
    const qint64 failedSoon = f.queue(u"tasks"_s, u"f1"_s);
    const qint64 failedAnytime = f.queue(u"tasks"_s, u"f2"_s);
    const qint64 inFlight = f.queue(u"tasks"_s, u"i1"_s);
    const qint64 dead = f.queue(u"tasks"_s, u"d1"_s);
    const qint64 blocked = f.queue(u"tasks"_s, u"b1"_s);
    // No update below touches this row, yet it counts as blocked rather than pending: pending is
    // p1 to p3, blocked is this row plus b1.
    f.queue(u"local_scratch"_s, u"u1"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', next_attempt_at = '2024-05-01T12:30:00.000Z' WHERE id = ?"_s,
                 {failedSoon});
    // The retry time is left unset here. Such a row is due now, so the current time comes before
    // the 12:30 of f1 as the next retry.
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed' WHERE id = ?"_s, {failedAnytime});
    f.db.execute(u"UPDATE sync_outbox SET state = 'in_flight', lease_until = '2024-05-01T12:05:00.000Z' WHERE id = ?"_s,
                 {inFlight});
    f.db.execute(u"UPDATE sync_outbox SET state = 'dead_letter' WHERE id = ?"_s, {dead});
    f.db.execute(u"UPDATE sync_outbox SET state = 'blocked_local_only' WHERE id = ?"_s, {blocked});

    const SyncOutboxDiagnostics diagnostics = f.store.diagnostics();
    EXPECT_EQ(diagnostics.pendingCount, 3);
    EXPECT_EQ(diagnostics.failedCount, 2);
    EXPECT_EQ(diagnostics.inFlightCount, 1);
    EXPECT_EQ(diagnostics.deadLetterCount, 1);
    EXPECT_EQ(diagnostics.blockedCount, 2) << "the blocked row and the row of a table that syncs nothing";
    EXPECT_EQ(diagnostics.oldestPendingAt, Instant::fromMicrosecondsSinceEpoch(0, true)) << "an unreadable time";
    EXPECT_EQ(diagnostics.newestPendingAt, Instant::utc(2024, 5, 1, 11));
    EXPECT_EQ(diagnostics.earliestLeaseUntil, Instant::utc(2024, 5, 1, 12, 5));
    EXPECT_EQ(diagnostics.nextRetryAt, f.now) << "a failed row without a retry time is due now";
    EXPECT_EQ(diagnostics.cooldownUntil, std::nullopt);
}
