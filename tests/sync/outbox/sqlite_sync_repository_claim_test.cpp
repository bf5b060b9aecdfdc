/*
 * Checks which outbox rows a claim picks, in what order, and what it does to them: lease, token,
 * request id and payload on success, or a failed state with a retry time when a row cannot be
 * encoded. Upserts go out with parents before children, deletes with children before parents.
 * Fixture clock and random draws are fixed, so lease ends, tokens and retry waits can be compared
 * exactly. Leases matter throughout: a claimed row stays out of later claims until the clock is
 * moved and the lease has been recovered. The last test checks the parsing of stored times and
 * needs no database.
 */
#include "outbox_store_fixture.h"

#include "domain/models/sync_outbox_entry.h"
#include "sync/outbox/outbox_order.h"
#include "sync/released_sync_entities.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// Keeps the order of the claim and puts the type before the key, since the tests compare order
// across types.
QStringList claimedKeys(const SyncOutboxClaim &claim)
{
    QStringList keys;
    for (const SyncOutboxEntry &entry : claim.entries)
        keys << entry.entityType() + u'/' + entry.entityKey();
    return keys;
}

} // namespace

// Follows one claim through both sides: the entries handed to the caller and the rows as stored
// must agree on token, request id and payload.
TEST(SqliteSyncRepositoryClaim, LeasesDueRowsParentsFirstWithOneRequestIdEach)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    // The parent is inserted first, so without the change time set below its place in front would
    // prove nothing.
    const qint64 parent = f.db.insertTaskRow(u"Üst"_s);
    const qint64 child = f.db.insertTaskRow(u"Alt"_s);
    f.db.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {parent, child});
    // The child was changed first; it still goes after its parent.
    f.db.execute(u"UPDATE sync_outbox SET changed_at = '2024-05-01T09:00:00.000Z' WHERE entity_key = ?"_s,
                 {f.syncIdOf(u"tasks"_s, child)});
    // The fixture hands out this counter when asked for a number up to 0xffffffff. The token is
    // the claim time in microseconds, a dash and this draw.
    f.tokenDraws = 77;

    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    EXPECT_EQ(claim.claimToken, QString::number(f.now.microsecondsSinceEpoch()) + u"-77"_s);
    EXPECT_EQ(claimedKeys(claim), (QStringList{u"tasks/"_s + f.syncIdOf(u"tasks"_s, parent),
                                               u"tasks/"_s + f.syncIdOf(u"tasks"_s, child)}));
    QSet<QString> requestIds;
    for (const SyncOutboxEntry &entry : claim.entries) {
        SCOPED_TRACE(entry.entityKey().toStdString());
        const SqlRow row = f.outboxRow(entry.id());
        EXPECT_EQ(row.text(u"state"_s), u"in_flight"_s);
        EXPECT_EQ(row.text(u"claim_token"_s), claim.claimToken);
        // Noon plus the 300 seconds asked for.
        EXPECT_EQ(row.text(u"lease_until"_s), u"2024-05-01T12:05:00.000Z"_s);
        EXPECT_TRUE(isUuidV4(entry.requestId().value_or(QString())));
        EXPECT_EQ(row.text(u"request_id"_s), entry.requestId());
        requestIds.insert(*entry.requestId());
        EXPECT_TRUE(entry.payloadIsCanonical());
        EXPECT_TRUE(entry.payloadJson().startsWith(u"{\"payload_version\":1,\"sync_id\":\""_s));
        EXPECT_EQ(row.text(u"payload_json"_s), entry.payloadJson());
        EXPECT_EQ(entry.operation(), SyncOperation::upsert);
    }
    // The token is shared by the claim, but the request id belongs to one row: two entries, two
    // ids.
    EXPECT_EQ(requestIds.size(), 2);
    // The child refers to its parent by sync id; the local id would mean nothing on another
    // device.
    EXPECT_TRUE(claim.entries[1].payloadJson().contains(u"\"parent_sync_id\":\""_s + f.syncIdOf(u"tasks"_s, parent)));
    // Nothing is due while they are in flight.
    EXPECT_TRUE(f.store.claim(100, seconds(300)).entries.empty());
}

// Ordering by depth has to follow parent links, which can form a loop or run very deep. Two
// categories point at each other, one task points at itself, and 300 tasks form a single chain.
TEST(SqliteSyncRepositoryClaim, ACycleAndADeepChainClaimWithoutHanging)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    // The loop takes two updates, as B does not exist yet when A is inserted.
    const qint64 a = f.db.insertCategory(u"A"_s);
    const qint64 b = f.db.insertCategory(u"B"_s);
    f.db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {b, a});
    f.db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {a, b});
    qint64 parent = f.db.insertTaskRow(u"0"_s);
    // Kept now, because the loop below moves parent on to the deepest task.
    const QString root = f.syncIdOf(u"tasks"_s, parent);
    // The root has local id 1 and the task at depth d has id d + 1, so the chain ends with id 300
    // at depth 299. The order checks below rely on these ids.
    for (int depth = 1; depth < 300; ++depth) {
        const qint64 task = f.db.insertTaskRow(QString::number(depth));
        f.db.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {parent, task});
        parent = task;
    }
    // A task that is its own parent is a root.
    const qint64 selfParent = f.db.insertTaskRow(u"Kendi"_s);
    // The task shares the roots' tier; the change time in 2099 then puts it after the real root,
    // at a known index.
    f.db.execute(u"UPDATE tasks SET parent_id = id WHERE id = ?"_s, {selfParent});
    f.db.execute(u"UPDATE sync_outbox SET changed_at = '2099-01-01T00:00:00.000Z' WHERE entity_key = ?"_s,
                 {f.syncIdOf(u"tasks"_s, selfParent)});
    // The deepest task changed first of all.
    f.db.execute(u"UPDATE sync_outbox SET changed_at = '2024-01-01T00:00:00.000Z' WHERE entity_key = ?"_s,
                 {f.syncIdOf(u"tasks"_s, parent)});

    const SyncOutboxClaim claim = f.store.claim(1000, seconds(300));
    // Two categories, 300 chained tasks and the task that is its own parent.
    ASSERT_EQ(claim.entries.size(), 303u);
    EXPECT_EQ(claim.entries[0].entityType(), u"categories"_s);
    EXPECT_EQ(claim.entries[1].entityType(), u"categories"_s);
    EXPECT_EQ(claim.entries[2].entityKey(), root);
    EXPECT_EQ(claim.entries[3].entityKey(), f.syncIdOf(u"tasks"_s, selfParent));
    // Then one task per depth, each after its parent; beyond 255 ancestors the depth stops
    // growing and the change time decides: the deepest task, changed first, leads that tier.
    for (int depth = 1; depth < 255; ++depth)
        ASSERT_EQ(claim.entries[3 + depth].entityKey(), f.syncIdOf(u"tasks"_s, depth + 1)) << depth;
    // Index 258 is the first place of the last tier, which holds ids 256 to 300. Id 300 changed
    // first and leads; the others follow from id 256 at index 259 to id 299 at index 302.
    EXPECT_EQ(claim.entries[258].entityKey(), f.syncIdOf(u"tasks"_s, 300));
    EXPECT_EQ(claim.entries[259].entityKey(), f.syncIdOf(u"tasks"_s, 256));
    EXPECT_EQ(claim.entries[302].entityKey(), f.syncIdOf(u"tasks"_s, 299));
}

// Each row stands for one reason to be taken or left: a retry time still ahead, a retry time that
// cannot be read, no attempts left, or a type the store does not know. Rows left out must keep
// their state.
TEST(SqliteSyncRepositoryClaim, PicksOnlyDueRowsUpsertsFirstAndDeletesChildrenFirst)
{
    OutboxStoreFixture f;
    // One second after the fixture's clock, the narrowest case of not yet due.
    const QString future = u"2024-05-01T12:00:01.000Z"_s;
    const qint64 waiting = f.queue(u"categories"_s, u"waiting"_s, u"delete"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1, next_attempt_at = ? WHERE id = ?"_s,
                 {future, waiting});
    // A blank or unreadable retry time counts as due. If it did not, such a row could wait for
    // ever, as no clock value would ever reach it.
    const qint64 blankRetry = f.queue(u"categories"_s, u"blank"_s, u"delete"_s);
    const qint64 unreadableRetry = f.queue(u"categories"_s, u"unreadable"_s, u"delete"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 2, next_attempt_at = '  ' WHERE id = ?"_s,
                 {blankRetry});
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 2, next_attempt_at = 'yarın' WHERE id = ?"_s,
                 {unreadableRetry});
    // Eight attempts use up the row's retries. It has no retry time to hold it back, so the count
    // alone keeps it out.
    const qint64 exhausted = f.queue(u"tasks"_s, u"exhausted"_s, u"delete"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 8 WHERE id = ?"_s, {exhausted});
    f.queue(u"tasks"_s, u"task-delete"_s, u"delete"_s, u"2024-05-01T11:00:00.000Z"_s);
    // An unknown type is neither sent nor failed, as an upsert or as a delete: both rows are still
    // pending at the end.
    f.queue(u"unknown_table"_s, u"x"_s, u"delete"_s);
    f.queue(u"unknown_table"_s, u"y"_s);
    f.queue(u"tags"_s, u"tag-delete"_s, u"delete"_s);
    // Same type and same change time, so the id is left to decide the order.
    const qint64 tie1 = f.queue(u"note_links"_s, u"tie-1"_s, u"delete"_s);
    const qint64 tie2 = f.queue(u"note_links"_s, u"tie-2"_s, u"delete"_s);
    ASSERT_LT(tie1, tie2);

    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    // Children are deleted before parents: note links (42), tasks (18), tags (4), categories (0).
    EXPECT_EQ(claimedKeys(claim), (QStringList{u"note_links/tie-1"_s, u"note_links/tie-2"_s, u"tasks/task-delete"_s,
                                               u"tags/tag-delete"_s, u"categories/blank"_s,
                                               u"categories/unreadable"_s}));
    // A delete carries the JSON text null; none of these keys has a local row to read.
    for (const SyncOutboxEntry &entry : claim.entries)
        EXPECT_EQ(entry.payloadJson(), u"null"_s);
    EXPECT_EQ(f.outboxRow(waiting).text(u"state"_s), u"failed"_s);
    EXPECT_EQ(f.outboxRow(exhausted).text(u"state"_s), u"failed"_s);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE entity_type = 'unknown_table' AND state = 'pending'"_s), 2);
}

// The claim reads the queue class by class, only as far as its limit; claims of a few rows
// at a time must still hand out the rows in the one order of the whole queue.
TEST(SqliteSyncRepositoryClaim, SmallClaimsFollowTheOrderOfTheWholeQueue)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    const qint64 category = f.db.insertCategory(u"Üst"_s);
    const qint64 subcategory = f.db.insertCategory(u"Alt"_s);
    f.db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {category, subcategory});
    qint64 parent = 0;
    // Makes chains of three: tasks 0, 3 and 6 are roots, 1 and 4 hang below 0 and 3, and 2 and 5
    // below those.
    for (int i = 0; i < 7; ++i) {
        const qint64 task = f.db.insertTaskRow(u"Görev "_s + QString::number(i));
        if (i % 3 != 0)
            f.db.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {parent, task});
        parent = task;
    }
    // Children changed before their parents, and change times across the classes.
    f.db.execute(u"UPDATE sync_outbox SET changed_at = strftime('%Y-%m-%dT%H:%M:%fZ', '2024-05-01', "
                 u"'-' || id || ' minutes')"_s);
    // Two deletes for each of five types, the first at 05:00 and the second at 04:00, so change
    // time and id disagree. They are queued after the update above and keep these times.
    for (const char16_t *type : {u"note_links", u"tasks", u"tags", u"categories", u"time_entries"})
        for (int i = 0; i < 2; ++i)
            f.queue(QString::fromUtf16(type), QString::fromUtf16(type) + u'-' + QString::number(i), u"delete"_s,
                    u"2024-05-01T0"_s + QString::number(5 - i) + u":00:00.000Z"_s);
    // Due an hour after the clock, so it is left out of the expected list by its id.
    const qint64 notDue = f.queue(u"tags"_s, u"later"_s, u"delete"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'failed', attempt_count = 1, "
                 u"next_attempt_at = '2024-05-01T13:00:00.000Z' WHERE id = ?"_s,
                 {notDue});
    f.queue(u"unknown_table"_s, u"x"_s, u"delete"_s);

    // Read before the first claim, with the ordering clause of the outbox itself applied to the
    // whole queue; this is the order the small claims are measured against.
    QStringList expected;
    for (const SqlRow &row : f.db.query(u"SELECT entity_type, entity_key FROM sync_outbox WHERE entity_type <> "
                                        u"'unknown_table' AND id <> ? "_s
                                            + outboxOrderBy(ReleasedSyncEntities()),
                                        {notDue}))
        expected << row.text(u"entity_type"_s) + u'/' + row.text(u"entity_key"_s);
    // Two categories, seven tasks and ten deletes. The count guards against comparing two lists
    // that are both too short.
    ASSERT_EQ(expected.size(), 19);
    QStringList claimed;
    // The clock stands still, so leased rows do not come back: 19 rows take six claims of three
    // and one of a single row, and the empty claim after that ends the loop.
    for (SyncOutboxClaim claim = f.store.claim(3, seconds(300)); !claim.entries.empty();
         claim = f.store.claim(3, seconds(300)))
        claimed += claimedKeys(claim);
    EXPECT_EQ(claimed, expected);
}

TEST(SqliteSyncRepositoryClaim, ClampsTheLimitToOneAndAThousand)
{
    OutboxStoreFixture f;
    // The recursive query numbers the rows from 1 to 1001 and queues a tag delete for each in one
    // statement.
    f.db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                 u"INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at) "
                 u"SELECT 'tags', 'tag-' || i, 'delete', '2024-05-01T10:00:00.000Z', '2024-05-01T10:00:00.000Z' FROM n"_s);
    // A limit of zero still leases one row, which stays in flight and is not handed out again
    // below.
    EXPECT_EQ(f.store.claim(0, seconds(300)).entries.size(), 1u);
    EXPECT_EQ(f.store.claim(5000, seconds(300)).entries.size(), 1000u);
}

// One row that cannot be encoded fails on its own; every other row of the claim is pushed.
TEST(SqliteSyncRepositoryClaim, APoisonRowFailsAloneAndTheOthersAreClaimed)
{
    struct Case {
        const char *name;
        // Runs on a bound database and must leave its bad row as the newest in the outbox, since
        // the test finds it by the highest id.
        std::function<void(OutboxStoreFixture &)> poison;
        QString message;
    };
    const Case cases[] = {
        {"missing upsert row", [](OutboxStoreFixture &f) { f.queue(u"tasks"_s, u"gone"_s); },
         u"tasks/gone için upsert satırı bulunamadı."_s},
        {"parent without a sync id",
         [](OutboxStoreFixture &f) {
             // This is the first task of a fresh database, so it has local id 1, the number the
             // expected message names.
             const qint64 parent = f.db.insertTaskRow(u"Üst"_s);
             f.db.execute(u"UPDATE tasks SET sync_id = '' WHERE id = ?"_s, {parent});
             // Clears what the parent queued, so that the child is the one bad row of the claim.
             f.db.execute(u"DELETE FROM sync_outbox"_s);
             const qint64 child = f.db.insertTaskRow(u"Alt"_s);
             f.db.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {parent, child});
         },
         u"tasks.parent_id=1 için tasks sync_id çözülemedi; yerel id payload'a taşınmadı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutboxStoreFixture f;
        f.db.bindAccount();
        c.poison(f);
        // Has to be read before the 99 good tasks are added, as they get higher ids.
        const qint64 poisonId = f.db.count(u"SELECT MAX(id) FROM sync_outbox"_s);
        // With the bad row this makes 100, exactly the limit of the claim, so the bad row takes a
        // place and 99 entries come back.
        for (int i = 0; i < 99; ++i)
            f.db.insertTaskRow(u"Görev "_s + QString::number(i));
        // Fixes the jitter, so that the wait before the next attempt is exactly 6 seconds below.
        f.randomDraw = 1;

        const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
        EXPECT_EQ(claim.entries.size(), 99u);
        for (const SyncOutboxEntry &entry : claim.entries)
            EXPECT_TRUE(entry.payloadIsCanonical());
        const SqlRow poison = f.outboxRow(poisonId);
        EXPECT_EQ(poison.text(u"state"_s), u"failed"_s);
        EXPECT_EQ(poison.integer(u"attempt_count"_s), 1);
        EXPECT_EQ(f.secondsUntil(poison.value(u"next_attempt_at"_s)), 6);
        // The failed row keeps no token, and its payload is still the {} it was queued with, so
        // nothing half built is stored.
        EXPECT_EQ(poison.value(u"claim_token"_s), SqlValue());
        EXPECT_EQ(poison.text(u"payload_json"_s), u"{}"_s);
        EXPECT_EQ(poison.text(u"last_error"_s), c.message);
        // Like any failure it reaches the dead letters at the eighth attempt.
        f.db.execute(u"UPDATE sync_outbox SET attempt_count = 7, next_attempt_at = NULL WHERE id = ?"_s, {poisonId});
        // Clearing the retry time made the row due at once, and its failure raises the count from
        // seven to eight. The 99 good rows are still leased, so the claim is empty.
        EXPECT_TRUE(f.store.claim(100, seconds(300)).entries.empty());
        EXPECT_EQ(f.outboxRow(poisonId).text(u"state"_s), u"dead_letter"_s);
    }
}

// A change time that cannot be parsed does not fail the row. The claim time takes its place in the
// entry and in the stored row, and the fault log gets one line quoting the original text.
TEST(SqliteSyncRepositoryClaim, AnUnreadableChangeTimeIsSentAsTheClaimTimeAndLogged)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    f.db.insertTaskRow(u"Plan"_s);
    f.db.execute(u"UPDATE sync_outbox SET changed_at = 'dün'"_s);

    const SyncOutboxClaim claim = f.store.claim(100, seconds(300));
    ASSERT_EQ(claim.entries.size(), 1u);
    EXPECT_EQ(claim.entries[0].changedAt(), f.now);
    EXPECT_EQ(f.outboxRow(claim.entries[0].id()).text(u"changed_at"_s), u"2024-05-01T12:00:00.000Z"_s);
    ASSERT_EQ(f.faults.size(), 1);
    EXPECT_TRUE(f.faults[0].contains(u"'dün'"_s)) << f.faults[0].toStdString();
}

// Goes through the two ends a lapsed lease can have, then through the release of blocked rows. A
// row with a newer change queued behind it is removed; one without is set to failed and tried
// again later.
TEST(SqliteSyncRepositoryClaim, RecoversExpiredLeasesAndPromotesBlockedRows)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    const qint64 task = f.db.insertTaskRow(u"Plan"_s);
    f.db.insertTaskRow(u"Rapor"_s);
    const SyncOutboxClaim first = f.store.claim(100, seconds(300));
    ASSERT_EQ(first.entries.size(), 2u);
    // A newer change of the first task is queued while it is in flight.
    f.db.execute(u"UPDATE tasks SET title = 'Plan 2' WHERE id = ?"_s, {task});
    // Three attempts are set so that the retry wait below is a longer one and the count can be
    // seen to stay as it is.
    f.db.execute(u"UPDATE sync_outbox SET attempt_count = 3 WHERE id = ?"_s, {first.entries[1].id()});
    f.randomDraw = 0;

    // One second before the lease ends, so both rows must still be in flight.
    f.now = f.now.addSeconds(299);
    f.store.resetInFlight();
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'in_flight'"_s), 2);

    // The clock now equals lease_until exactly, and that already counts as expired.
    f.now = f.now.addSeconds(1);
    f.store.resetInFlight();
    // The queued edit of the title carries the newer state, so sending the older row again would
    // be pointless.
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE id = ?"_s, {first.entries[0].id()}), 0);
    const SqlRow lapsed = f.outboxRow(first.entries[1].id());
    EXPECT_EQ(lapsed.text(u"state"_s), u"failed"_s);
    EXPECT_EQ(lapsed.text(u"last_error"_s), u"Sync worker lease süresi doldu; yeniden deneniyor."_s);
    // A lapsed lease does not add an attempt, unlike a payload that cannot be encoded. With three
    // attempts and no jitter the wait is 40 seconds.
    EXPECT_EQ(lapsed.integer(u"attempt_count"_s), 3);
    EXPECT_EQ(f.secondsUntil(lapsed.value(u"next_attempt_at"_s)), 40);

    // A blocked task upsert becomes sendable once its row exists; one without a row stays.
    f.db.execute(u"DELETE FROM sync_outbox"_s);
    const qint64 blocked = f.queue(u"tasks"_s, f.syncIdOf(u"tasks"_s, task));
    // No task has this key, so there would be nothing to build its payload from.
    const qint64 orphan = f.queue(u"tasks"_s, u"no-such-task"_s);
    f.db.execute(u"UPDATE sync_outbox SET state = 'blocked_local_only', attempt_count = 4"_s);
    f.db.execute(u"UPDATE sync_outbox SET request_id = 'old' WHERE id = ?"_s, {blocked});
    // The claim itself releases the blocked row and leases it in the same call.
    EXPECT_EQ(f.store.claim(100, seconds(300)).entries.size(), 1u);
    // A released row starts over: its attempts go from 4 back to 0 and the old request id is
    // replaced.
    EXPECT_EQ(f.outboxRow(blocked).integer(u"attempt_count"_s), 0);
    EXPECT_NE(f.outboxRow(blocked).text(u"request_id"_s), u"old"_s);
    EXPECT_EQ(f.outboxRow(orphan).text(u"state"_s), u"blocked_local_only"_s);
}

// The gate belongs to the store object and not to the database, so two stores on the same file can
// see the same queue differently.
TEST(SqliteSyncRepositoryClaim, TypesOfADeferredCapabilityStayQueued)
{
    OutboxStoreFixture f;
    // Tags belong to the deferred capability and categories do not, so one of the two deletes
    // below is held back.
    SqliteSyncRepository gated = f.makeStore(SyncReleaseGate({u"task-organization-v1"_s}));
    f.queue(u"tags"_s, u"tag-1"_s, u"delete"_s);
    f.queue(u"categories"_s, u"cat-1"_s, u"delete"_s);
    EXPECT_EQ(claimedKeys(gated.claim(100, seconds(300))), QStringList{u"categories/cat-1"_s});
    EXPECT_EQ(gated.diagnostics().pendingCount, 0);
    EXPECT_EQ(gated.diagnostics().blockedCount, 0) << "held back rows count nowhere";
    // The tag delete was left untouched; the store without the gate counts it as pending, while
    // the category is in flight.
    EXPECT_EQ(f.store.diagnostics().pendingCount, 1);
}

// A time without a zone is taken as UTC, and one with an offset is converted: 10:00 at +03:00 is
// 07:00, and 10:00 at -0530 is 15:30. Text around which there are spaces is accepted; an offset
// with a wrong number of digits, a date without a time, a plain integer and null give no value.
TEST(SyncOutboxEntry, ReadsStoredInstantsAsUtc)
{
    struct Case {
        SqlValue stored;
        std::optional<Instant> expected;
    };
    const Case cases[] = {
        {u"2024-05-01 10:00:00"_s, Instant::utc(2024, 5, 1, 10)},
        {u"2024-05-01T10:00:00+03:00"_s, Instant::utc(2024, 5, 1, 7)},
        {u" 2024-05-01T10:00:00.123456Z "_s, Instant::utc(2024, 5, 1, 10, 0, 0, 123, 456)},
        {u"2024-05-01T10:00:00"_s, Instant::utc(2024, 5, 1, 10)},
        // Every form of the zone designator, and near misses that are none and read as UTC.
        {u"2024-05-01T10:00:00z"_s, Instant::utc(2024, 5, 1, 10)},
        {u"2024-05-01 10:00:00-0530"_s, Instant::utc(2024, 5, 1, 15, 30)},
        {u"2024-05-01T10:00:00+03"_s, Instant::utc(2024, 5, 1, 7)},
        {u"2024-05-01T10:00:00+3:00"_s, std::nullopt},
        {u"2024-05-01T10:00:00+03:0"_s, std::nullopt},
        {u"2024-05-01T10:00:00+03:000"_s, std::nullopt},
        {u"2024-05-01T10:00:00.5+0300"_s, Instant::utc(2024, 5, 1, 7, 0, 0, 500)},
        {u"2024-05-01Z"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"dün"_s, std::nullopt},
        {qint64(1714557600), std::nullopt},
        {SqlValue(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.debugText().toStdString());
        EXPECT_EQ(SyncOutboxEntry::parseOptionalTimestamp(c.stored), c.expected);
    }
    // The form that must return an instant falls back to the epoch in UTC where the optional one
    // returns nothing.
    EXPECT_EQ(SyncOutboxEntry::parseTimestamp(u"dün"_s), Instant::fromMicrosecondsSinceEpoch(0, true));
}
