/*
 * Sends one remote delete at a time through the apply repository of a fresh store and checks which
 * of four ends it meets: applied, noop, deferred or set aside. A case lays out its local rows,
 * empties the outbox and applies a page holding a single removal with event id 1. The end is then
 * read from the result's counts and the settings, and a count query tells whether the rows stayed
 * or went. A separate test covers a routine, whose delete also removes the tasks that belong to
 * it.
 */
#include "apply_store_fixture.h"

#include <functional>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Shared by created_at and updated_at, and by the start and end of the time entry, whose duration
// of 0 seconds agrees with that.
const QString kAt = u"2024-01-01T00:00:00.000Z"_s;

qint64 insert(ApplyStoreFixture &f, const QString &table, const SqlRow &row)
{
    return f.db.database().exclusive([&](SqlConnection &db) { return db.insert(table, row); });
}

QString syncIdOfRow(ApplyStoreFixture &f, const QString &table, qint64 id)
{
    return f.syncIdOf(table, id);
}

// No sync_id is given here, so a case that deletes the tag has to read the stored one back through
// syncIdOfRow.
qint64 insertTag(ApplyStoreFixture &f)
{
    return insert(f, u"tags"_s, {{u"name"_s, u"Acil"_s}, {u"normalized_name"_s, u"acil"_s}, {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
}

void linkTag(ApplyStoreFixture &f, qint64 taskId, qint64 tagId)
{
    insert(f, u"task_tag_links"_s, {{u"task_id"_s, taskId}, {u"tag_id"_s, tagId}, {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
}

// The text id doubles as the sync_id, which lets a setup return the folder's id directly as the
// sync id to delete.
void insertNoteFolder(ApplyStoreFixture &f, const QString &id)
{
    insert(f, u"note_folders"_s, {{u"id"_s, id}, {u"sync_id"_s, id}, {u"name"_s, u"Klasör"_s}, {u"revision"_s, 1},
                                  {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
}

// What happened to one remote delete, told by the page's counts and the settings it left.
QString outcome(ApplyStoreFixture &f, const SyncApplyResult &result)
{
    // The order matters: a set-aside count is looked at first, then a stored deferred-delete
    // setting, and the applied count comes last. What falls through all three is a noop. The
    // settings lookup relies on a fresh store, since a record left by an earlier delete would read
    // as deferred.
    if (result.setAsideCount == 1)
        return u"set aside"_s;
    if (!f.settings(u"sync.deferred-delete.v2."_s).isEmpty())
        return u"deferred"_s;
    return result.appliedCount == 1 ? u"applied"_s : u"noop"_s;
}

} // namespace

TEST(SqliteSyncApplyDelete, EachKindOfDeleteTakesItsOwnPath)
{
    struct Case {
        const char *name;
        QString entityType;
        // Lays out the local rows; the sync id to delete.
        std::function<QString(ApplyStoreFixture &)> setUp;
        QString expected;
        // What must hold afterwards, as a count query that must give 1.
        QString check;
    } cases[] = {
        {"absent row", u"tasks"_s, [](ApplyStoreFixture &) { return u"r:none"_s; }, u"noop"_s, u"SELECT 1"_s},
        {"task with subtasks", u"tasks"_s,
         [](ApplyStoreFixture &f) {
             const QString parent = f.localTask(u"Üst"_s);
             // The subtask hangs on the parent's local id. Afterwards the check wants a single
             // task left, 'Alt', with parent_id NULL: deleting the parent detaches the child and
             // does not take it along.
             f.db.execute(u"INSERT INTO tasks (title, status, created_at, updated_at, parent_id) VALUES ('Alt', 'active', ?, ?, ?)"_s,
                          {kAt, kAt, f.taskId(parent)});
             return parent;
         },
         u"applied"_s, u"SELECT COUNT(*) FROM tasks WHERE title = 'Alt' AND parent_id IS NULL AND (SELECT COUNT(*) FROM tasks) = 1"_s},
        {"task with tag links", u"tasks"_s,
         [](ApplyStoreFixture &f) {
             const QString task = f.localTask(u"Etiketli"_s);
             // The tag has to exist before the link can name its id. That link is enough to have
             // the task's delete set aside, with the task row left in place.
             linkTag(f, f.taskId(task), insertTag(f));
             return task;
         },
         u"set aside"_s, u"SELECT COUNT(*) FROM tasks WHERE title = 'Etiketli'"_s},
        {"task the timer runs", u"tasks"_s,
         [](ApplyStoreFixture &f) {
             const QString task = f.localTask(u"Odak"_s);
             // A running timer postpones the delete: the task stays and the request is kept in a
             // setting under the deferred-delete prefix, which is where outcome() finds it.
             f.db.startTimerOn(u"task"_s, f.taskId(task));
             return task;
         },
         u"deferred"_s, u"SELECT COUNT(*) FROM tasks WHERE title = 'Odak'"_s},
        {"live category", u"categories"_s,
         [](ApplyStoreFixture &f) { return f.syncIdOf(u"categories"_s, f.db.insertCategory(u"İş"_s)); }, u"applied"_s,
         u"SELECT COUNT(*) FROM categories WHERE is_deleted = 1"_s},
        {"category tombstone", u"categories"_s,
         [](ApplyStoreFixture &f) {
             const qint64 id = f.db.insertCategory(u"İş"_s);
             // The row is already marked deleted, so the remote delete has nothing to change and
             // counts as a noop. In the live category case the same mark is what the applied
             // delete leaves behind; the row itself stays.
             f.db.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {id});
             return f.syncIdOf(u"categories"_s, id);
         },
         u"noop"_s, u"SELECT COUNT(*) FROM categories WHERE is_deleted = 1"_s},
        {"category the timer runs", u"categories"_s,
         [](ApplyStoreFixture &f) {
             const qint64 id = f.db.insertCategory(u"İş"_s);
             f.db.startTimerOn(u"category"_s, id);
             return f.syncIdOf(u"categories"_s, id);
         },
         u"deferred"_s, u"SELECT COUNT(*) FROM categories WHERE is_deleted = 0"_s},
        {"tag with a link", u"tags"_s,
         [](ApplyStoreFixture &f) {
             const qint64 tag = insertTag(f);
             // The same kind of link as in the task case, met from the tag's side: here too the
             // delete is set aside and the tag stays.
             linkTag(f, f.taskId(f.localTask(u"Etiketli"_s)), tag);
             return syncIdOfRow(f, u"tags"_s, tag);
         },
         u"set aside"_s, u"SELECT COUNT(*) FROM tags"_s},
        {"saved filter a search names", u"task_saved_filters"_s,
         [](ApplyStoreFixture &f) {
             const qint64 filter = insert(f, u"task_saved_filters"_s,
                                          {{u"name"_s, u"F"_s}, {u"criteria_json"_s, u"{}"_s}, {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
             const QString syncId = syncIdOfRow(f, u"task_saved_filters"_s, filter);
             // A search names its filter by sync id and not by local id, so the filter's sync id
             // is read back before the search is written.
             insert(f, u"task_saved_searches"_s, {{u"name"_s, u"S"_s}, {u"query"_s, u"q"_s}, {u"filter_sync_id"_s, syncId},
                                                  {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
             return syncId;
         },
         u"set aside"_s, u"SELECT COUNT(*) FROM task_saved_filters"_s},
        {"time entry", u"time_entries"_s,
         [](ApplyStoreFixture &f) {
             // The entry goes although its task still exists. The check is written as COUNT(*) =
             // 0, which SQLite evaluates to 1 when the table is empty, as the loop expects.
             const qint64 entry = insert(f, u"time_entries"_s, {{u"task_id"_s, f.taskId(f.localTask(u"T"_s))},
                                                                {u"started_at"_s, kAt}, {u"ended_at"_s, kAt}, {u"duration_seconds"_s, 0}});
             return syncIdOfRow(f, u"time_entries"_s, entry);
         },
         u"applied"_s, u"SELECT COUNT(*) = 0 FROM time_entries"_s},
        {"recurrence series with its occurrence", u"task_recurrence_series"_s,
         [](ApplyStoreFixture &f) {
             const qint64 series = insert(f, u"task_recurrence_series"_s,
                                          {{u"sync_id"_s, u"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f"_s}, {u"title"_s, u"Koşu"_s},
                                           {u"frequency"_s, u"daily"_s}, {u"start_date"_s, u"2024-01-01"_s},
                                           {u"current_occurrence_date"_s, u"2024-01-01"_s}, {u"created_at"_s, kAt}, {u"updated_at"_s, kAt}});
             // Makes the new task an occurrence of the series on its current date, 2024-01-01.
             // With that task pointing at it, the series is set aside and not deleted.
             f.db.execute(u"UPDATE tasks SET recurrence_series_id = ?, recurrence_occurrence_date = '2024-01-01' WHERE id = ?"_s, {series, f.taskId(f.localTask(u"Koşu"_s))});
             return syncIdOfRow(f, u"task_recurrence_series"_s, series);
         },
         u"set aside"_s, u"SELECT COUNT(*) FROM task_recurrence_series"_s},
        {"note folder with a subfolder", u"note_folders"_s,
         [](ApplyStoreFixture &f) {
             insertNoteFolder(f, u"folder-1"_s);
             insertNoteFolder(f, u"folder-2"_s);
             // The parent is set once both folders exist. The subfolder holds back the delete of
             // folder-1, so both rows must still be there; the next case shows the same delete
             // going through for an empty folder.
             f.db.execute(u"UPDATE note_folders SET parent_id = 'folder-1' WHERE id = 'folder-2'"_s);
             return u"folder-1"_s;
         },
         u"deferred"_s, u"SELECT COUNT(*) = 2 FROM note_folders"_s},
        {"empty note folder", u"note_folders"_s,
         [](ApplyStoreFixture &f) {
             insertNoteFolder(f, u"folder-1"_s);
             return u"folder-1"_s;
         },
         u"applied"_s, u"SELECT COUNT(*) = 0 FROM note_folders"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps rows and deferred-delete settings of one case out of the
        // next.
        ApplyStoreFixture f;
        const QString syncId = c.setUp(f);
        // The setup's own writes may have queued outbox rows. Emptying the outbox first means that
        // the final count of 0 speaks for the apply alone.
        f.clearOutbox();
        const SyncApplyResult result =
            f.apply.applyPage(ApplyStoreFixture::page({ApplyStoreFixture::removal(c.entityType, syncId, 1)}));
        EXPECT_EQ(outcome(f, result), c.expected);
        EXPECT_EQ(f.db.value(c.check).toInteger(), 1);
        // A type is reported as touched just when its delete was applied; a noop, a deferred or a
        // set-aside delete must leave it out.
        EXPECT_EQ(result.touchedEntityTypes.contains(c.entityType), c.expected == u"applied"_s);
        // The page goes on whatever became of the delete, and nothing applied is queued again.
        EXPECT_EQ(f.apply.currentCursor(), 1);
        EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    }
}

TEST(SqliteSyncApplyDelete, ARoutineTakesItsTasksAlong)
{
    ApplyStoreFixture f;
    const qint64 routine = insert(f, u"routines"_s, {{u"title"_s, u"Sabah"_s}, {u"created_at"_s, kAt}});
    // 'Koşu' belongs to the routine, while 'Başka', made next, does not and serves as the control.
    f.db.execute(u"UPDATE tasks SET routine_id = ? WHERE id = ?"_s, {routine, f.taskId(f.localTask(u"Koşu"_s))});
    f.localTask(u"Başka"_s);
    f.clearOutbox();
    const SyncApplyResult result = f.apply.applyPage(
        ApplyStoreFixture::page({ApplyStoreFixture::removal(u"routines"_s, f.syncIdOf(u"routines"_s, routine), 1)}));
    // One change was applied, the routine's removal; the task that went with it is not counted.
    EXPECT_EQ(result.appliedCount, 1);
    EXPECT_EQ(f.rows(u"routines"_s), 0);
    // group_concat joins the titles with commas, so an exact 'Başka' proves both that the
    // routine's task is gone and that the unrelated one survived.
    EXPECT_EQ(f.db.value(u"SELECT group_concat(title) FROM tasks"_s), SqlValue(u"Başka"_s));
}
