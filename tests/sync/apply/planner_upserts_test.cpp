/*
 * Pages of incoming changes are applied to a fixture database, and the tests read back the rows,
 * the counts and the cursor they leave. Payloads are encoded from local-looking rows, wrapped as
 * upserts with a sequence number and handed to applyPage. The same database carries through a
 * whole test, so each page builds on the rows of the page before. A change can end as applied, as
 * refused with an exception that fails its page, or as set aside while the cursor still moves on.
 */
#include "apply_store_fixture.h"
#include "domain/services/task_tag_identity.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

Json tagPayload(const QString &syncId, const QString &name, const QString &normalized)
{
    return ApplyStoreFixture::encode(u"tags"_s, {{u"id"_s, 1}, {u"sync_id"_s, syncId}, {u"name"_s, name},
                                                 {u"normalized_name"_s, normalized}, {u"sort_order"_s, 1.0},
                                                 {u"created_at"_s, kChangedAt}, {u"updated_at"_s, kChangedAt}});
}

// The local ids 7 and 8 serve only to tie the row's task_id and tag_id to the sync ids in the last
// argument; no stored row needs to have them.
Json linkPayload(const QString &syncId, const QString &taskSyncId, const QString &tagSyncId)
{
    return ApplyStoreFixture::encode(u"task_tag_links"_s,
                                     {{u"id"_s, 1}, {u"sync_id"_s, syncId}, {u"task_id"_s, 7}, {u"tag_id"_s, 8},
                                      {u"created_at"_s, kChangedAt}, {u"updated_at"_s, kChangedAt}},
                                     {{{u"tasks"_s, 7}, taskSyncId}, {{u"tags"_s, 8}, tagSyncId}});
}

} // namespace

TEST(PlannerUpserts, ATaskTakesTheFocusKeepsItsSeriesAndNeverClosesACycle)
{
    ApplyStoreFixture f;
    const QString parent = f.localTask(u"Üst"_s);
    f.db.execute(u"UPDATE tasks SET is_current_focus = 1, due_date = '2024-06-01' WHERE sync_id = ?"_s, {parent});
    f.db.execute(u"INSERT INTO tasks (sync_id, title, status, created_at, updated_at, parent_id) "
                 u"VALUES ('r:child', 'Alt', 'active', ?, ?, ?)"_s,
                 {kChangedAt, kChangedAt, f.taskId(parent)});
    // Emptied so that the setup writes do not stand as unsent local changes when the page arrives.
    f.clearOutbox();

    Json focused = ApplyStoreFixture::taskPayload(u"r:new"_s, u"Yeni"_s);
    // An older device's payload: without the due date and series keys.
    Json older = ApplyStoreFixture::taskPayload(parent, u"Üst 2"_s);
    for (const char *key : {"due_date", "recurrence_series_sync_id", "recurrence_occurrence_date"})
        older.erase(key);
    focused["is_current_focus"] = true;
    f.apply.applyPage(ApplyStoreFixture::page({ApplyStoreFixture::upsert(u"tasks"_s, focused, 1),
                                               ApplyStoreFixture::upsert(u"tasks"_s, older, 2)}));
    // If the old holder kept its flag as well, group_concat would return two ids, so this also
    // proves that the focus is held by one task.
    EXPECT_EQ(f.db.value(u"SELECT group_concat(sync_id) FROM tasks WHERE is_current_focus = 1"_s), SqlValue(u"r:new"_s));
    // A payload without the recurrence keys leaves the due date it never mentioned.
    EXPECT_EQ(f.db.value(u"SELECT title || '|' || due_date FROM tasks WHERE sync_id = ?"_s, {parent}),
              SqlValue(u"Üst 2|2024-06-01"_s));

    // r:child already has this task as its parent, so accepting r:child as the parent here would
    // close the loop parent, r:child, parent.
    const SyncChange cycle =
        ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(parent, u"Üst"_s, u"r:child"_s), 3);
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page({cycle})); }),
              u"SyncApplyException: Görev döngüsü reddedildi: "_s + parent + u'.');
    // The task is still a root: the refused change wrote no parent.
    EXPECT_EQ(f.db.value(u"SELECT parent_id FROM tasks WHERE sync_id = ?"_s, {parent}), SqlValue());
}

TEST(PlannerUpserts, TagsAndTheirLinksKeepTheirDerivedIdentities)
{
    ApplyStoreFixture f;
    const QString task = f.localTask(u"Plan"_s);
    // The link's id is computed from the ids of its two ends, so it is known before the tag exists
    // locally.
    const QString link = TaskTagIdentity::relationSyncId(task, u"r:tag"_s);
    // The link has sequence 1 and the tag it needs has sequence 2, yet both count as applied: a
    // page need not list a row after the rows it refers to.
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page(
        {ApplyStoreFixture::upsert(u"task_tag_links"_s, linkPayload(link, task, u"r:tag"_s), 1),
         ApplyStoreFixture::upsert(u"tags"_s, tagPayload(u"r:tag"_s, u"  Çok   ACIL "_s, u"çok acil"_s), 2)}));
    EXPECT_EQ(result.appliedCount, 2);
    // The name keeps its spaces and case; only the normalized name is trimmed, collapsed and
    // lowercased, here to "çok acil".
    EXPECT_EQ(f.db.value(u"SELECT name FROM tags"_s), SqlValue(u"  Çok   ACIL "_s));
    EXPECT_EQ(f.db.value(u"SELECT task_id FROM task_tag_links WHERE sync_id = ?"_s, {link}), SqlValue(f.taskId(task)));

    struct Case {
        const char *name;
        SyncChange change;
        QString error; // "" when the change is set aside and the page goes on
    } cases[] = {
        {"normalized name that is not the normal form",
         ApplyStoreFixture::upsert(u"tags"_s, tagPayload(u"r:tag2"_s, u"Acil"_s, u"Acil"_s), 3),
         u"SyncApplyException: tags/r:tag2.normalized_name adın kanonik karşılığıyla eşleşmiyor."_s},
        {"link id that is not the derived one",
         ApplyStoreFixture::upsert(u"task_tag_links"_s, linkPayload(u"task-tag-link-v1:x"_s, task, u"r:tag"_s), 3),
         u"SyncApplyException: task_tag_links/task-tag-link-v1:x deterministik ilişki kimliğiyle eşleşmiyor: "_s + link + u'.'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page({c.change})); }), c.error);
        // Both cases use sequence 3, so what the refused page left in the inbox is removed before
        // the next one comes in.
        f.db.execute(u"DELETE FROM sync_inbox_items"_s);
        f.db.execute(u"DELETE FROM sync_inbox_page"_s);
    }

    // A link row whose sync id now names other ends is kept and the incoming one set aside.
    const QString other = f.localTask(u"Başka"_s);
    // The link keeps its sync id but now points at another task, so the id no longer matches the
    // row's ends.
    f.db.execute(u"UPDATE task_tag_links SET task_id = ?"_s, {f.taskId(other)});
    f.clearOutbox();
    const SyncApplyResult clash = f.apply.applyPage(
        ApplyStoreFixture::page({ApplyStoreFixture::upsert(u"task_tag_links"_s, linkPayload(link, task, u"r:tag"_s), 4)}));
    EXPECT_EQ(clash.setAsideCount, 1);
    EXPECT_EQ(f.db.value(u"SELECT task_id FROM task_tag_links"_s), SqlValue(f.taskId(other)));
    // The cursor reaches the sequence of the change that was set aside, so that change does not
    // hold up later ones.
    EXPECT_EQ(f.apply.currentCursor(), 4);
}
