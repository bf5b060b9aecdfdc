/*
 * Whole snapshots are staged and then finalized, and the tests check the rows, the cursor, the
 * outbox and what is left of the staging. Staging comes first, in one or more pages, and
 * finalizeSnapshot with the same start then writes the records in an order that respects their
 * references. A success moves the cursor to 42 and empties the staging. A failure changes no
 * records, but whether the staged snapshot survives depends on its cause: it is dropped for
 * unresolved references and kept for a name clash or a push still in flight.
 */
#include "snapshot_fixture.h"
#include "../codec/golden_payloads.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(SnapshotFinalize, AChildBeforeItsParentLandsWholeAndLeavesUnnamedRowsAndTheirQueueAlone)
{
    SnapshotFixture f;
    // This task exists only locally and has a queued row, so the restore has something of the
    // device's own that it must leave alone.
    const QString local = f.localTask(u"Gönderilmedi"_s, true);
    const QStringList queued = f.outbox(u"tasks"_s);
    ASSERT_EQ(queued.size(), 1);

    // The child is on the first page and its parent on the second, so the order has to be worked
    // out over the whole staging.
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::childCategoryPayload(u"cat-a"_s, u"cat-b"_s), 1)},
             {SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(u"cat-b"_s, u"Üst"_s), 2)}});
    const std::optional<SyncSnapshotCheckpoint> checkpoint = f.apply.pendingSnapshot();
    ASSERT_TRUE(checkpoint);
    // The checkpoint holds the start, the last staged sync id, the number of staged records and
    // whether the last page has come.
    EXPECT_EQ(*checkpoint, (SyncSnapshotCheckpoint{f.start, u"cat-b"_s, 2, true}));

    const SyncApplyResult result = f.apply.finalizeSnapshot(f.start);
    EXPECT_EQ(result, (SyncApplyResult{.cursor = 42, .appliedCount = 2, .touchedEntityTypes = {u"categories"_s}}));
    EXPECT_EQ(f.serverCursor(), SqlValue(u"42"_s));
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));
    EXPECT_EQ(f.rows(u"sync_snapshot_items"_s) + f.rows(u"sync_snapshot_state"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT p.sync_id FROM categories c JOIN categories p ON p.id = c.parent_id "
                         u"WHERE c.sync_id = 'cat-a'"_s),
              SqlValue(u"cat-b"_s));
    // The local task was never pushed: it and its queued row stay, and the restore queued nothing.
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {local}), SqlValue(u"Gönderilmedi"_s));
    EXPECT_EQ(f.outbox(u"tasks"_s), queued);
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 1);
    EXPECT_FALSE(f.apply.pendingSnapshot());
}

TEST(SnapshotFinalize, ASnapshotWithoutRecordsStillMovesTheCursor)
{
    SnapshotFixture f;
    // This is one page with no changes, which still completes the staging; without a page there
    // would be nothing to finalize.
    f.stage({{}});
    EXPECT_EQ(f.apply.finalizeSnapshot(f.start), (SyncApplyResult{.cursor = 42, .touchedEntityTypes = {}}));
    EXPECT_EQ(f.serverCursor(), SqlValue(u"42"_s));
    EXPECT_EQ(f.rows(u"sync_snapshot_state"_s), 0);
}

TEST(SnapshotFinalize, InventoryCategoriesSwapNamesButNeverEndInACaseClash)
{
    SnapshotFixture f;
    f.localDeviceCategory(u"dc-1"_s, u"Kamera"_s);
    f.localDeviceCategory(u"dc-2"_s, u"Mikrofon"_s);
    // Written one after the other, dc-1 would take "Mikrofon" while dc-2 still held it. The names
    // have to be freed before the new ones are written, so the swap goes through.
    f.stage({{SnapshotFixture::upsert(u"creator_device_categories"_s,
                                      SnapshotFixture::deviceCategoryPayload(u"dc-1"_s, u"Mikrofon"_s), 1),
              SnapshotFixture::upsert(u"creator_device_categories"_s,
                                      SnapshotFixture::deviceCategoryPayload(u"dc-2"_s, u"Kamera"_s), 2)}});
    EXPECT_EQ(f.apply.finalizeSnapshot(f.start).appliedCount, 2);
    EXPECT_EQ(f.deviceCategoryNames(), u"dc-1=Mikrofon,dc-2=Kamera"_s);

    // A category the snapshot does not name still holds its name against case-only twins.
    SnapshotFixture g;
    g.localDeviceCategory(u"dc-9"_s, u"Işık"_s);
    g.localDeviceCategory(u"dc-1"_s, u"Kamera"_s);
    // "IşıK" differs from the local "Işık" only in the case of its last letter. dc-9 is not in the
    // snapshot, so its name is not freed and the clash is real.
    g.stage({{SnapshotFixture::upsert(u"creator_device_categories"_s,
                                      SnapshotFixture::deviceCategoryPayload(u"dc-1"_s, u"IşıK"_s), 1)}});
    const QString before = g.deviceCategoryNames();
    // The exception is caught by its type because the test also reads the category name it
    // carries: that of the row already there, not the incoming spelling. The failure after the
    // call catches a finalize that does not throw.
    try {
        g.apply.finalizeSnapshot(g.start);
        ADD_FAILURE() << "the clash went through";
    } catch (const CreatorCategoryNameConflictException &error) {
        EXPECT_EQ(error.categoryName(), u"Işık"_s);
        EXPECT_EQ(error.message(), u"Envanter kategorisi adı başka bir kayıtla çakışıyor."_s);
    }
    EXPECT_EQ(g.deviceCategoryNames(), before);
    // Unlike a snapshot with unresolved references, this one stays staged and complete, so it can
    // be finalized again once the local name has changed.
    EXPECT_TRUE(g.apply.pendingSnapshot()->isComplete);
}

TEST(SnapshotFinalize, AnOrphanOrACycleFailsTheWholeSnapshotChangesNothingAndDropsTheStagedOne)
{
    SnapshotFixture f;
    // The golden note belongs to a folder that is neither in this snapshot nor in the database, so
    // it can never be placed.
    const Json note = parseJson(QString::fromUtf8(goldenPayload("note document").payload));
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(u"cat-b"_s), 1),
              SnapshotFixture::upsert(u"note_documents"_s, note, 2)}});
    EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.finalizeSnapshot(f.start); }),
              u"SyncApplyException: Snapshot ilişkileri çözülemedi; orphan veya döngü var: note_documents/note-1"_s);
    // cat-b refers to nothing and could have been written by itself; it is missing because the
    // finalize succeeds or fails as a whole.
    EXPECT_EQ(f.rows(u"categories"_s), 0);
    EXPECT_EQ(f.serverCursor(), SqlValue());
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));
    // Staged as it is, it would fail every later attempt; a newer snapshot is fetched instead.
    EXPECT_EQ(f.rows(u"sync_snapshot_items"_s), 0);
    EXPECT_FALSE(f.apply.pendingSnapshot());

    // Two categories naming each other wait for each other for ever.
    SnapshotFixture g;
    // Both ids exist in the snapshot, so this is not a missing parent: neither can be written
    // first, and the message lists both.
    g.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::childCategoryPayload(u"c-1"_s, u"c-2"_s), 1),
              SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::childCategoryPayload(u"c-2"_s, u"c-1"_s), 2)}});
    EXPECT_EQ(SnapshotFixture::refusal([&] { g.apply.finalizeSnapshot(g.start); }),
              u"SyncApplyException: Snapshot ilişkileri çözülemedi; orphan veya döngü var: categories/c-1, categories/c-2"_s);
}

// A record this device cannot read is set aside and the restore goes on; a row that refers to
// it stays out as a row kept out would. An unreadable inventory category takes no part in the
// names the finalize frees first. Before, such a record failed every restore of the snapshot.
TEST(SnapshotFinalize, AnUnreadableRecordIsSetAsideAndTheRestoreGoesOn)
{
    SnapshotFixture f;
    // The record is well formed except for its year zero date, so the decoder is what turns it
    // down.
    Json yearZero = SnapshotFixture::deviceCategoryPayload(u"dc-1"_s, u"Işık"_s);
    yearZero["created_at"] = "0000-01-01T00:00:00.000Z";
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::childCategoryPayload(u"cat-a"_s, u"cat-b"_s), 1),
              SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(u"cat-b"_s, u" "_s), 2),
              SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(u"cat-c"_s, u"Ev"_s), 3),
              SnapshotFixture::upsert(u"creator_device_categories"_s, yearZero, 4)}});
    const SyncApplyResult result = f.apply.finalizeSnapshot(f.start);
    // The four records add up: cat-c is applied, cat-b with its blank name and dc-1 with its date
    // are set aside, and cat-a, whose parent cat-b never arrives, is the conflict.
    EXPECT_EQ(result, (SyncApplyResult{.cursor = 42,
                                       .appliedCount = 1,
                                       .conflictCount = 1,
                                       .setAsideCount = 2,
                                       .touchedEntityTypes = {u"categories"_s}}));
    EXPECT_EQ(f.serverCursor(), SqlValue(u"42"_s));
    EXPECT_EQ(f.db.value(u"SELECT group_concat(sync_id || '=' || name, ',') FROM categories"_s), SqlValue(u"cat-c=Ev"_s));
    EXPECT_EQ(f.rows(u"creator_device_categories"_s), 0);
    EXPECT_EQ(f.rows(u"sync_snapshot_items"_s) + f.rows(u"sync_snapshot_state"_s), 0);
    QStringList reasons;
    // The text before the first bar is cut off and the rest is parsed as JSON. Only the unreadable
    // records have left a reason here.
    for (const QString &kept : f.settings(u"sync.set-aside-change.v1."_s))
        reasons << jsonText(parseJson(kept.section(u'|', 1)).at("reason").get<std::string>());
    // Sorted so that the comparison does not depend on the order in which the settings are
    // returned.
    reasons.sort();
    EXPECT_EQ(reasons.join(u'\n').toStdString(),
              "SyncApplyException: categories/cat-b snapshot payload geçersiz: categories.name boş veya yalnızca "
              "boşluk olamaz.\nSyncApplyException: creator_device_categories/dc-1 snapshot payload geçersiz: "
              "creator_device_categories.created_at geçerli değil.");
}

TEST(SnapshotFinalize, DeletesGoChildrenFirstAndATimerHeldOneWaits)
{
    SnapshotFixture f;
    // The parent folder is inserted before the one that names it, so the reference is valid from
    // the start.
    for (const auto &[id, parent] : {std::pair(u"folder-top"_s, SqlValue()), std::pair(u"folder-sub"_s, SqlValue(u"folder-top"_s))})
        f.db.execute(u"INSERT INTO note_folders (id, sync_id, name, parent_id, revision, created_at, updated_at) "
                     u"VALUES (?, ?, 'Klasör', ?, 1, ?, ?)"_s,
                     {id, id, parent, kChangedAt, kChangedAt});
    const QString held = f.localTask(u"Zamanlayıcıda"_s);
    // The running timer is what holds this task; the folders have none and can go at once.
    f.db.startTimerOn(u"task"_s, f.taskId(held));
    f.clearOutbox();

    f.stage({{SnapshotFixture::removal(u"note_folders"_s, u"folder-sub"_s, 1),
              SnapshotFixture::removal(u"note_folders"_s, u"folder-top"_s, 2),
              SnapshotFixture::removal(u"tasks"_s, held, 3)}});
    const SyncApplyResult result = f.apply.finalizeSnapshot(f.start);
    // Two of the three removals are carried out. The third is kept in the settings as a deferred
    // delete, and the cursor moves on regardless, so the server need not send it again.
    EXPECT_EQ(result.appliedCount, 2);
    EXPECT_EQ(f.rows(u"note_folders"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {held}), SqlValue(u"Zamanlayıcıda"_s));
    EXPECT_EQ(f.settings(u"sync.deferred-delete.v2."_s).size(), 1);
    EXPECT_EQ(f.serverCursor(), SqlValue(u"42"_s));
}

TEST(SnapshotFinalize, APushWhoseIdsTheServerIgnoredNoLongerHoldsItsEntity)
{
    SnapshotFixture f;
    const QString local = f.syncIdOf(u"categories"_s, f.db.insertCategory(u"Yerel"_s));
    // Claiming puts the category's queued row in flight, which blocks an incoming version of the
    // same category.
    const SyncOutboxClaim claim = f.store.claim(10, std::chrono::seconds(300));
    ASSERT_EQ(claim.entries.size(), 1u);
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(local, u"Sunucudaki"_s), 1)}});

    // The plain finalize refuses while the claim is open. It leaves the staging in place, since
    // the next call finalizes the same start without staging again.
    EXPECT_EQ(SnapshotFixture::refusal([&] { f.apply.finalizeSnapshot(f.start); }),
              u"SyncApplyException: categories/"_s + local + u" pull sırasında hâlâ in-flight."_s);
    // The claimed entry is named by its id together with its claim token, which releases just that
    // push before the snapshot is written; the server's name then replaces the local one.
    const SyncApplyResult result =
        f.apply.finalizeIgnoredPushSnapshot(f.start, {{claim.entries.front().id(), claim.claimToken}});
    EXPECT_EQ(result.appliedCount, 1);
    EXPECT_EQ(f.db.value(u"SELECT name FROM categories WHERE sync_id = ?"_s, {local}), SqlValue(u"Sunucudaki"_s));
}

// The finalize widens the writer's page cache for itself; every other write of the session
// must find the connection's own size again, after a failed finalize too.
TEST(SnapshotFinalize, TheWriterGetsItsOwnPageCacheBackWhetherTheFinalizeEndsOrFails)
{
    SnapshotFixture f;
    const SqlValue usual = f.db.value(u"PRAGMA cache_size"_s);
    // A negative cache_size is an amount in KiB and not a number of pages. The value is asserted
    // first so that the later comparisons are made with a known size.
    ASSERT_EQ(usual, SqlValue(-8000));

    // c-2 is not staged, so c-1 is an orphan and the finalize fails partway, which is when the
    // cache size could stay changed.
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::childCategoryPayload(u"c-1"_s, u"c-2"_s), 1)}});
    EXPECT_THROW(f.apply.finalizeSnapshot(f.start), detail::SnapshotOrphansException);
    EXPECT_EQ(f.db.value(u"PRAGMA cache_size"_s), usual);

    // The failed snapshot was dropped, so a fresh one is staged, this time with a record that
    // waits for nothing.
    f.stage({{SnapshotFixture::upsert(u"categories"_s, SnapshotFixture::categoryPayload(u"c-2"_s), 1)}});
    EXPECT_EQ(f.apply.finalizeSnapshot(f.start).appliedCount, 1);
    EXPECT_EQ(f.db.value(u"PRAGMA cache_size"_s), usual);
}
