/*
 * Checks the first half of a snapshot session: beginning it, staging pages into it and finding it
 * again through pendingSnapshot(), up to the refusals that guard finalizing. A session is
 * resumable only while its saved checkpoint, its session row and the current account and
 * capability list agree. Pages must continue strictly after the last staged sync id, and a refused
 * page must leave that position and the record count as they were. A page with hasMore false
 * completes the session, after which no further page is accepted.
 */
#include "snapshot_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

SyncChange category(const QString &syncId, qint64 eventId)
{
    return SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(syncId), eventId);
}

} // namespace

TEST(SnapshotStaging, BeginWritesTheCheckpointAndDropsAWaitingPullPage)
{
    SnapshotFixture f;
    const SyncChange orphan =
        SnapshotFixture::upsert(u"tasks"_s, SnapshotFixture::taskPayload(u"t-1"_s, u"Alt"_s, u"missing"_s), 1);
    // The refused page stays stored in the inbox, which gives beginSnapshot a waiting page to
    // drop.
    EXPECT_FALSE(SnapshotFixture::refusal([&] { f.apply.applyPage(SnapshotFixture::page({orphan})); }).isEmpty());
    ASSERT_EQ(f.rows(u"sync_inbox_page"_s), 1);

    f.apply.beginSnapshot(f.start);
    EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
    // The checkpoint ties the session to the account, the device and the capability list as well
    // as to the snapshot, which is what lets a later resume notice that one of them has changed.
    EXPECT_EQ(f.settings(u"sync.snapshot-checkpoint.v1"_s),
              QStringList{u"sync.snapshot-checkpoint.v1|{\"snapshot_id\":\"snap-1\",\"expires_at\":\"2024-05-02T12:00:00.000Z\","
                          u"\"account_id\":\"account-1\",\"device_id\":\""_s
                          + f.deviceId() + u"\",\"capabilities\":\""_s + OrvelSyncTransport::syncCapabilities() + u"\"}"_s});
    EXPECT_EQ(*f.apply.pendingSnapshot(), (SyncSnapshotCheckpoint{f.start, std::nullopt, 0, false}));

    // A last page without records completes the session with no next key.
    f.apply.stageSnapshotPage(f.snapshotPage({category(u"cat-1"_s, 1)}, true));
    f.apply.stageSnapshotPage(f.snapshotPage({}));
    // The count of 1 comes from the first page. Completion clears the next key, which that page
    // had set to cat-1.
    EXPECT_EQ(*f.apply.pendingSnapshot(), (SyncSnapshotCheckpoint{f.start, std::nullopt, 1, true}));
}

TEST(SnapshotStaging, AnotherAccountOrCapabilityListOrABrokenCheckpointIsNotResumed)
{
    struct Case {
        const char *name;
        QString sql;
    } cases[] = {
        {"another account", u"UPDATE sync_metadata SET account_id = 'account-2'"_s},
        {"another capability list",
         u"UPDATE app_settings SET value = json_set(value, '$.capabilities', 'older') WHERE key = 'sync.snapshot-checkpoint.v1'"_s},
        {"an expiry that is no time",
         u"UPDATE app_settings SET value = json_set(value, '$.expires_at', 'yarın') WHERE key = 'sync.snapshot-checkpoint.v1'"_s},
        {"a checkpoint that is no JSON", u"UPDATE app_settings SET value = '{' WHERE key = 'sync.snapshot-checkpoint.v1'"_s},
        {"no session row", u"DELETE FROM sync_snapshot_state"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh store, because the damage done by one statement would otherwise
        // hide the effect of the next.
        SnapshotFixture f;
        f.apply.beginSnapshot(f.start);
        // Proves the session was resumable before the statement ran, so its absence afterwards is
        // due to that statement alone.
        ASSERT_TRUE(f.apply.pendingSnapshot());
        f.db.execute(c.sql);
        // Unreadable state must read as no session; an exception from here would fail the test
        // too.
        EXPECT_FALSE(f.apply.pendingSnapshot());
    }
}

TEST(SnapshotStaging, APageOutOfOrderOrOutsideItsSessionIsRefusedAndStagesNothing)
{
    SnapshotFixture f;
    EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.stageSnapshotPage(f.snapshotPage({})); }),
              u"SyncApplyException: Etkin snapshot oturumu bulunamadı."_s);
    f.apply.beginSnapshot(f.start);
    // Leaves the session at cat-3 with two records, the position that every refusal in the table
    // below is measured against.
    f.apply.stageSnapshotPage(f.snapshotPage({category(u"cat-1"_s, 1), category(u"cat-3"_s, 2)}, true));

    const auto withNext = [](SyncSnapshotPage page, std::optional<QString> next) {
        page.nextAfterSyncId = std::move(next);
        return page;
    };
    SyncSnapshotPage otherCursor = f.snapshotPage({category(u"cat-4"_s, 3)}, true);
    // The session began with cursor 42, so 41 makes the cursor the only mismatch.
    otherCursor.snapshotCursor = 41;
    SyncSnapshotRecord keyed = SnapshotFixture::record(category(u"cat-5"_s, 3));
    keyed.entityKey = u"cat-6"_s;
    SyncSnapshotPage badEnvelope = f.snapshotPage({}, true);
    badEnvelope.records = {keyed};
    // The page was built empty and so had no next key. It is set to the record's own sync id so
    // that the key check passes and the mismatch between cat-6 and cat-5 is what gets refused.
    badEnvelope.nextAfterSyncId = u"cat-5"_s;
    struct Case {
        const char *name;
        SyncSnapshotPage page;
        QString error;
    } cases[] = {
        {"another cursor", otherCursor, u"Snapshot sayfası oturumla eşleşmiyor."_s},
        {"an empty page that says more follow", f.snapshotPage({}, true), u"Devam eden snapshot sayfası boş olamaz."_s},
        {"the last staged sync id again", f.snapshotPage({category(u"cat-3"_s, 3)}, true),
         u"Snapshot kayıtları kesin artan sırada olmalı: cat-3."_s},
        {"a sync id before the last staged one", f.snapshotPage({category(u"cat-2"_s, 3)}, true),
         u"Snapshot kayıtları kesin artan sırada olmalı: cat-2."_s},
        {"a repeat inside the page", f.snapshotPage({category(u"cat-4"_s, 3), category(u"cat-4"_s, 4)}, true),
         u"Snapshot kayıtları kesin artan sırada olmalı: cat-4."_s},
        {"a next key that is not the last record", withNext(f.snapshotPage({category(u"cat-4"_s, 3)}, true), u"cat-9"_s),
         u"Snapshot devam anahtarı son kayıtla eşleşmiyor."_s},
        {"a record whose key is not its sync id", badEnvelope,
         u"Snapshot kayıt zarfı geçersiz: categories/cat-5."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.stageSnapshotPage(c.page); }), u"SyncApplyException: "_s + c.error);
        // The cases share one session, so a page that staged anything would also upset the cases
        // after it. In the page that repeats cat-4, the first cat-4 is in order by itself, yet the
        // count must still be 2.
        EXPECT_EQ(*f.apply.pendingSnapshot(), (SyncSnapshotCheckpoint{f.start, u"cat-3"_s, 2, false}));
    }

    // A sync id staged before under another type is kept once.
    SyncSnapshotPage twice = f.snapshotPage({SnapshotFixture::upsert(
        u"tags"_s, SnapshotFixture::encode(u"tags"_s, {{u"id"_s, 1}, {u"sync_id"_s, u"cat-4"_s}, {u"name"_s, u"A"_s},
                                                     {u"normalized_name"_s, u"a"_s}, {u"sort_order"_s, 1.0},
                                                     {u"created_at"_s, kChangedAt}, {u"updated_at"_s, kChangedAt}}),
        3)});
    // This row belongs to snapshot 'other', so it does not move the session's position: cat-4
    // still follows cat-3 and passes the order check. The page then fails only when its record is
    // stored beside the existing cat-4.
    f.db.execute(u"INSERT INTO sync_snapshot_items (sync_id, snapshot_id, entity_type, entity_key, operation, "
                 u"payload_json, client_changed_at, source_device_id, source_request_id) "
                 u"VALUES ('cat-4', 'other', 'tags', 'cat-4', 'delete', NULL, ?, 'd', 'r')"_s,
                 {kChangedAt});
    // Only the start of the message is compared, since the text after the last colon gives the
    // underlying cause.
    EXPECT_TRUE(SnapshotFixture::refusal([&] { f.apply.stageSnapshotPage(twice); })
                    .startsWith(u"SyncApplyException: Snapshot kaydı yinelendi veya saklanamadı: tags/cat-4: "_s));

    // With the colliding row gone, the same sync id can be staged, this time as a category. That
    // page has hasMore false, so it also completes the session.
    f.db.execute(u"DELETE FROM sync_snapshot_items WHERE snapshot_id = 'other'"_s);
    f.apply.stageSnapshotPage(f.snapshotPage({category(u"cat-4"_s, 3)}));
    EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.stageSnapshotPage(f.snapshotPage({category(u"cat-5"_s, 4)})); }),
              u"SyncApplyException: Tamamlanmış snapshot oturumuna yeni sayfa eklenemez."_s);
    // The session is complete by now and the id and expiry match, so cursor 41 in place of 42 is
    // the reason for this refusal.
    EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.finalizeSnapshot({41, kSnapshotId, f.start.expiresAt}); }),
              u"SyncApplyException: Snapshot tamamlanmadı veya başlangıç zarfıyla eşleşmiyor."_s);
}
