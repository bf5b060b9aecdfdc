/*
 * Stores task tags and the links between tags and tasks, and creates a task together with its
 * tags. Callers name tags by sync id; the helpers resolve these to row ids, which the link rows
 * need, and keep both at hand because a link's own sync id is derived from the sync ids of its
 * task and tag. Each write does its lookups and changes in one exclusive transaction and commits
 * last, so a missing tag or task throws before the commit. The helpers taking a connection rely on
 * the caller's transaction.
 */
#include "data/repositories/sqlite_task_organization_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/uuid.h"
#include "data/repositories/assignment_rows.h"
#include "domain/models/row_codec.h"
#include "domain/services/task_tag_identity.h"

#include <QStringList>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The two identities of one tag row: `id` fills the `tag_id` column of a link, `syncId` goes into
// the link's derived sync id.
struct StoredTag {
    qint64 id;
    QString syncId;
};

// Reads its columns by name, so a query feeding it must select all five under these names; the
// table alias used in tagsForTask does not matter.
TaskTag tagOf(const SqlRow &row)
{
    return TaskTag(row.text(u"sync_id"_s), row.text(u"name"_s), row.real(u"sort_order"_s),
                   Instant::parse(row.text(u"created_at"_s)), Instant::parse(row.text(u"updated_at"_s)));
}

std::vector<TaskTag> tagsOf(const std::vector<SqlRow> &rows)
{
    std::vector<TaskTag> tags;
    tags.reserve(rows.size());
    for (const SqlRow &row : rows)
        tags.push_back(tagOf(row));
    return tags;
}

// The trimmed name with every run of white space collapsed to one blank.
QString displayNameOf(const QString &name) { return collapseWhitespace(trimUnicode(name)); }

// The tags with these sync ids, as many as found, in the order SQLite gives them.
std::vector<StoredTag> readTags(SqlConnection &transaction, const std::set<QString> &syncIds)
{
    // One placeholder per sync id, so the ids are bound as values and never become part of the SQL
    // text. Missing ids are simply absent from the result; the callers compare the sizes.
    QStringList placeholders;
    std::vector<SqlValue> arguments;
    for (const QString &syncId : syncIds) {
        placeholders << u"?"_s;
        arguments.emplace_back(syncId);
    }
    std::vector<StoredTag> tags;
    for (const SqlRow &row : transaction.query(
             u"SELECT id, sync_id FROM tags WHERE sync_id IN ("_s + placeholders.join(u", "_s) + u")"_s, arguments))
        tags.push_back({row.integer(u"id"_s), row.text(u"sync_id"_s)});
    return tags;
}

// The input is a set, so a repeated id cannot distort the size comparison: three ids asked for and
// two rows found means one is missing, and the call throws. An empty set is valid and needs no
// query.
std::vector<StoredTag> requireTags(SqlConnection &transaction, const std::set<QString> &syncIds)
{
    if (syncIds.empty())
        return {};
    std::vector<StoredTag> tags = readTags(transaction, syncIds);
    if (tags.size() != syncIds.size())
        throw StateError(u"Seçilen etiketlerden biri bulunamadı."_s);
    return tags;
}

// The sync id comes from the task's and the tag's sync ids, not from their local row ids or a
// random value. The caller must first make sure that the link does not exist yet.
void insertLink(SqlConnection &transaction, qint64 taskId, const QString &taskSyncId, const StoredTag &tag,
                const Instant &now)
{
    transaction.insert(u"task_tag_links"_s, {
                                                {u"task_id"_s, taskId},
                                                {u"tag_id"_s, tag.id},
                                                {u"created_at"_s, utcInstantValue(now)},
                                                {u"updated_at"_s, utcInstantValue(now)},
                                                {u"sync_id"_s, TaskTagIdentity::relationSyncId(taskSyncId, tag.syncId)},
                                            });
}

// An empty table counts as 0, so the first tag a caller places at the maximum plus one gets 1.0.
double maxTagSortOrder(SqlConnection &transaction)
{
    return transaction.query(u"SELECT COALESCE(MAX(sort_order), 0) AS value FROM tags"_s)
        .front()
        .real(u"value"_s);
}

// Expects a name already cleaned by displayNameOf and a sort order chosen by the caller. The
// lower-case form is stored beside the name and breaks ties in the listings.
TaskTag insertTag(SqlConnection &transaction, const QString &displayName, double sortOrder, const Instant &now)
{
    const QString syncId = newUuidV4();
    transaction.insert(u"tags"_s, {
                                      {u"sync_id"_s, syncId},
                                      {u"name"_s, displayName},
                                      {u"normalized_name"_s, displayName.toLower()},
                                      {u"sort_order"_s, sortOrder},
                                      {u"created_at"_s, utcInstantValue(now)},
                                      {u"updated_at"_s, utcInstantValue(now)},
                                  });
    // As the file keeps it: a lone surrogate of the name is stored as U+FFFD.
    return TaskTag(syncId, replaceLoneSurrogates(displayName), sortOrder, now, now);
}

} // namespace

SqliteTaskOrganizationRepository::SqliteTaskOrganizationRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

// Tags sharing a sort order fall back to the lower-case name and then the row id, so the order is
// the same on every call.
std::vector<TaskTag> SqliteTaskOrganizationRepository::listTags()
{
    return _database.read([](SqlConnection &db) {
        return tagsOf(db.query(u"SELECT sync_id, name, sort_order, created_at, updated_at FROM tags "
                               "ORDER BY sort_order ASC, normalized_name ASC, id ASC"_s));
    });
}

// Uses the same ordering as listTags, so a task's tags appear in the same sequence as in the full
// list. A task without links gives an empty list.
std::vector<TaskTag> SqliteTaskOrganizationRepository::tagsForTask(qint64 taskId)
{
    return _database.read([&](SqlConnection &db) {
        return tagsOf(db.query(u"SELECT tag.sync_id, tag.name, tag.sort_order, tag.created_at, tag.updated_at "
                               "FROM task_tag_links AS link JOIN tags AS tag ON tag.id = link.tag_id "
                               "WHERE link.task_id = ? "
                               "ORDER BY tag.sort_order ASC, tag.normalized_name ASC, tag.id ASC"_s,
                               {taskId}));
    });
}

TaskTag SqliteTaskOrganizationRepository::createTag(const QString &name)
{
    TaskTagIdentity::normalizeName(name); // refuses a blank name before the database is touched
    const QString displayName = displayNameOf(name);
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The maximum is read inside the transaction that inserts, so no other exclusive write can
        // take the same place in between. With a highest order of 4, the new tag gets 5.
        const TaskTag tag = insertTag(db, displayName, maxTagSortOrder(db) + 1.0, now);
        transaction.commit();
        return tag;
    });
}

// Makes the task's links match the given set by changing only the difference. With A and B linked
// and B and C wanted, A's link is deleted, B's row stays with its creation time, and C's is
// inserted. An empty set removes all links.
void SqliteTaskOrganizationRepository::setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The sync id is needed to derive the link ids, so a task without one is refused just like
        // a task that does not exist.
        const auto task = db.query(u"SELECT sync_id FROM tasks WHERE id = ? LIMIT 1"_s, {taskId});
        if (task.empty() || task.front().value(u"sync_id"_s).isNull())
            throw StateError(u"Görev veya Sync kimliği bulunamadı."_s);
        const QString taskSyncId = task.front().text(u"sync_id"_s);
        // All wanted tags are resolved before the first link is deleted, so an unknown id throws
        // while the links are still unchanged.
        const std::vector<StoredTag> wanted = requireTags(db, tagSyncIds);
        std::unordered_set<qint64> wantedIds;
        for (const StoredTag &tag : wanted)
            wantedIds.insert(tag.id);
        std::unordered_set<qint64> linked;
        for (const SqlRow &link : db.query(u"SELECT id, tag_id FROM task_tag_links WHERE task_id = ?"_s, {taskId})) {
            const qint64 tagId = link.integer(u"tag_id"_s);
            if (wantedIds.count(tagId))
                linked.insert(tagId);
            else
                db.execute(u"DELETE FROM task_tag_links WHERE id = ?"_s, {link.integer(u"id"_s)});
        }
        const Instant now = _nowUtc();
        for (const StoredTag &tag : wanted) {
            if (!linked.count(tag.id))
                insertLink(db, taskId, taskSyncId, tag, now);
        }
        transaction.commit();
    });
}

// Moves the links of the merged tags to the survivor and then deletes those tags. The survivor
// keeps its name and order, and a moved link is a new row with a new creation time.
void SqliteTaskOrganizationRepository::mergeTags(const std::set<QString> &mergedSyncIds,
                                                 const QString &survivorSyncId)
{
    if (mergedSyncIds.empty())
        return;
    // The loop below deletes every tag in the set, so a survivor among them would be lost together
    // with the links just moved to it.
    if (mergedSyncIds.count(survivorSyncId))
        throw ArgumentError(u"Survivor etiketi merge kümesinde olamaz."_s);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto survivorRows =
            db.query(u"SELECT id, sync_id FROM tags WHERE sync_id = ? LIMIT 1"_s, {survivorSyncId});
        if (survivorRows.empty())
            throw StateError(u"Birleştirme hedefi bulunamadı."_s);
        const StoredTag survivor{survivorRows.front().integer(u"id"_s), survivorRows.front().text(u"sync_id"_s)};
        const std::vector<StoredTag> merged = readTags(db, mergedSyncIds);
        // One unknown id stops the whole merge before any link is moved.
        if (merged.size() != mergedSyncIds.size())
            throw StateError(u"Birleştirilecek etiketlerden biri bulunamadı."_s);
        const Instant now = _nowUtc();
        for (const StoredTag &tag : merged) {
            const auto links = db.query(u"SELECT link.id, link.task_id, task.sync_id AS task_sync_id "
                                        "FROM task_tag_links AS link JOIN tasks AS task ON task.id = link.task_id "
                                        "WHERE link.tag_id = ?"_s,
                                        {tag.id});
            for (const SqlRow &link : links) {
                const qint64 taskId = link.integer(u"task_id"_s);
                // Asked anew for each link, because an earlier round may have added the survivor.
                // If a task carries A and B and both merge into S, A's round inserts the link to
                // S, and B's round finds it and only deletes its own.
                const bool survivorLinked =
                    !db.query(u"SELECT id FROM task_tag_links WHERE task_id = ? AND tag_id = ? LIMIT 1"_s,
                              {taskId, survivor.id})
                         .empty();
                if (!survivorLinked)
                    insertLink(db, taskId, link.text(u"task_sync_id"_s), survivor, now);
                db.execute(u"DELETE FROM task_tag_links WHERE id = ?"_s, {link.integer(u"id"_s)});
            }
            // Comes after the loop, which still needs the tag's links to learn which tasks must
            // get the survivor.
            db.execute(u"DELETE FROM tags WHERE id = ?"_s, {tag.id});
        }
        transaction.commit();
    });
}

// Creates a root task, its new tags and all links in one transaction, so a failure at a later step
// leaves no task without its tags. The checks on the arguments alone come first, before the write
// lock is taken.
Task SqliteTaskOrganizationRepository::createTaskWithTags(const std::vector<QString> &newTagNames,
                                                          const std::set<QString> &existingTagSyncIds,
                                                          const Task &task)
{
    if (task.id() || task.routineId() || task.parentId())
        throw ArgumentError(u"Quick-add yalnızca yeni kök görev oluşturabilir."_s);
    if (task.categoryId() && task.platformId())
        throw ArgumentError(u"Kategori ve platform birlikte seçilemez."_s);
    std::vector<QString> displayNames;
    std::set<QString> lowerNames;
    for (const QString &name : newTagNames) {
        // Blank and duplicate names are judged after the clean-up, so " Home " and "home" count as
        // the same name and are refused.
        const QString displayName = displayNameOf(name);
        if (displayName.isEmpty())
            throw ArgumentError(u"must not be blank"_s, u"name"_s);
        // Plain lower case on purpose: ISLAK and ıslak are two names here.
        if (!lowerNames.insert(displayName.toLower()).second)
            throw ArgumentError(u"Aynı yeni etiket birden fazla kez seçilemez."_s);
        displayNames.push_back(displayName);
    }
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Checked inside the transaction, so the category or platform cannot be removed by another
        // exclusive write before the task is inserted.
        requireAssignmentRows(db, task.categoryId(), task.platformId());
        // A positive order from the caller is kept. Zero or less places the task after the open
        // roots outside routines: with a highest order of 7 it gets 8, with no such task 1.
        const double sortOrder = task.sortOrder() > 0
            ? task.sortOrder()
            : db.query(u"SELECT COALESCE(MAX(sort_order), 0) AS value FROM tasks "
                       "WHERE parent_id IS NULL AND routine_id IS NULL AND status != ?"_s,
                       {toCode(TaskStatus::archived)})
                      .front()
                      .real(u"value"_s)
                + 1.0;
        const Task placed = task.copyWith({.sortOrder = sortOrder});
        const qint64 taskId = db.insert(u"tasks"_s, placed.toDatabaseMap());
        // Read back from the inserted row, because the links must be derived from the sync id the
        // table really holds.
        const QString taskSyncId =
            db.query(u"SELECT sync_id FROM tasks WHERE id = ?"_s, {taskId}).front().text(u"sync_id"_s);

        // New tags join the chosen existing ones in one set, so a single requireTags call resolves
        // both. An existing id that is not found throws here, after the task was inserted but
        // before the commit.
        std::set<QString> tagSyncIds = existingTagSyncIds;
        // Read once and counted up by hand: with a highest order of 3, two new names get 4 and 5
        // in the order they were given.
        double tagKey = maxTagSortOrder(db);
        for (const QString &displayName : displayNames) {
            tagKey += 1.0;
            tagSyncIds.insert(insertTag(db, displayName, tagKey, now).syncId());
        }
        for (const StoredTag &tag : requireTags(db, tagSyncIds))
            insertLink(db, taskId, taskSyncId, tag, now);
        transaction.commit();
        return placed.copyWith({.id = taskId});
    });
}

} // namespace orvel
