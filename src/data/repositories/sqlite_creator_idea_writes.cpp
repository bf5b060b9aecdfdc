/*
 * Writes content ideas, the nested task blocks under them and their time entries. Methods that
 * write several rows check first, write next and commit last inside one SqlTransaction, and an
 * early return or a throw leaves before the commit. Blocks form a tree through parent_id, with
 * NULL at the top level, and siblings are ordered by a real-valued sort_order. Creating and
 * updating a block share _validateIdeaTaskParent, which keeps that tree within one idea and free
 * of cycles. Blocks holding a table are refused here and left to the document editor.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/database/record_trees.h"
#include "core/errors/errors.h"
#include "data/repositories/creator_sql.h"
#include "data/repositories/database_value_equality.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"
#include "data/repositories/sqlite_creator_production_stage_repository.h"
#include "data/repositories/stable_order.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The block bound to the first placeholder and all its descendants.
CreatorContentIdea storedIdea(SqlConnection &transaction, qint64 id)
{
    // Reads through the same connection, so it sees the row that the open transaction has just
    // inserted.
    std::optional<CreatorContentIdea> stored = SqliteCreatorProductionStageRepository::readIdeaMetadata(transaction, id);
    if (!stored)
        throw StateError(u"The stored idea could not be read back."_s);
    return std::move(*stored);
}

} // namespace

qint64 SqliteCreatorRepository::_insertIdea(SqlConnection &transaction, const CreatorContentIdea &idea)
{
    return transaction.insert(u"creator_content_ideas"_s, idea.toDatabaseMap());
}

CreatorContentIdea SqliteCreatorRepository::createIdea(const CreatorContentIdea &idea,
                                                       const std::optional<CreatorCustomFieldEdits> &customFields)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The selection is checked before the insert, so a rejected idea stops before anything is
        // written.
        SqliteCreatorProductionStageRepository::validateSelection(db, idea);
        const qint64 id = _insertIdea(db, idea);
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::idea, id,
                                                                true, _clock);
        // The result is read back after the custom fields are written and before the commit, so a
        // failed read also keeps the new idea from being committed.
        CreatorContentIdea stored = storedIdea(db, id);
        transaction.commit();
        return stored;
    });
}

CreatorContentIdea SqliteCreatorRepository::createIdeaWithDevice(const CreatorContentIdea &idea,
                                                                 const std::optional<CreatorCustomFieldEdits> &customFields,
                                                                 qint64 deviceId)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        SqliteCreatorProductionStageRepository::validateSelection(db, idea);
        // The device is looked up before the idea is inserted, which gives the user a clear
        // message when it has been deleted in the meantime.
        if (db.query(u"SELECT id FROM creator_devices WHERE id = ? LIMIT 1"_s, {deviceId}).empty())
            throw StateError(u"İçerik fikri bağlanacak cihaz bulunamadı."_s);
        const qint64 id = _insertIdea(db, idea);
        // The link needs the id of the new idea, so it follows the insert. The idea, its device
        // link, its platform links and its custom fields are committed as one unit.
        db.execute(u"INSERT INTO creator_device_ideas (device_id, idea_id) VALUES (?, ?)"_s, {deviceId, id});
        _linkIdeaToPlatformsForDevice(db, deviceId, id);
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::idea, id,
                                                                true, _clock);
        CreatorContentIdea stored = storedIdea(db, id);
        transaction.commit();
        return stored;
    });
}

void SqliteCreatorRepository::deleteIdea(qint64 ideaId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Both timer checks come before the update, one for the idea and one for its blocks, so a
        // throw from either leaves the idea as it was.
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::creatorIdea, ideaId);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::creatorIdeaBlocks, ideaId);
        const auto rows = db.query(u"SELECT is_deleted FROM creator_content_ideas WHERE id = ? LIMIT 1"_s, {ideaId});
        // A missing idea and one already marked as deleted are both accepted quietly, so repeating
        // the call does no harm.
        if (rows.empty() || rows.front().value(u"is_deleted"_s) == SqlValue(qint64(1)))
            return;
        // The row stays in the table with a flag, so lookups that ignore is_deleted still find the
        // idea. The orphan recovery query is one of them.
        db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1 WHERE id = ?"_s, {ideaId});
        transaction.commit();
    });
}

CreatorIdeaTask SqliteCreatorRepository::createIdeaTask(const CreatorIdeaTask &block)
{
    if (block.table())
        throw StateError(u"Tablo eklemek için güncel belge editörünü kullanın."_s);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // A new block has no descendants and cannot close a cycle, so no moved id is passed and
        // the check ends once the parent is known to belong to the idea.
        _validateIdeaTaskParent(db, block.ideaId(), block.parentId(), std::nullopt);
        const qint64 id = db.insert(u"creator_idea_tasks"_s, block.toDatabaseMap());
        transaction.commit();
        return block.copyWith({.id = id});
    });
}

void SqliteCreatorRepository::updateIdeaTask(const CreatorIdeaTask &block)
{
    if (!block.id())
        return;
    const qint64 id = *block.id();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The columns listed here are the ones the new values are compared with further down. A
        // column added to the block's database map has to be added here too, or the comparison has
        // no stored value for it.
        const auto rows = db.query(u"SELECT idea_id, parent_id, title, text_format, text_style, table_data, "
                                   "is_completed, sort_order, created_at, block_type, priority, planned_date "
                                   "FROM creator_idea_tasks WHERE id = ? LIMIT 1"_s,
                                   {id});
        if (rows.empty())
            return;
        const SqlRow &stored = rows.front();
        // Looks at both sides: a stored table must not be overwritten here, and a plain block must
        // not be turned into a table.
        if (!stored.value(u"table_data"_s).isNull() || block.table())
            throw StateError(u"Tablo bloğunu değiştirmek için güncel belge editörünü kullanın."_s);
        if (stored.integer(u"idea_id"_s) != block.ideaId())
            throw StateError(u"İçerik yapılacağı başka bir içerik fikrine taşınamaz."_s);
        _validateIdeaTaskParent(db, block.ideaId(), block.parentId(), id);
        // Comparing the optionals also covers moves to and from the top level, where one side is
        // empty.
        const bool moved = stored.optionalInteger(u"parent_id"_s) != block.parentId();
        // A moved block drops the sort order it came with and goes behind its new siblings, while
        // a block that stays under its parent keeps the value the caller passed.
        const CreatorIdeaTask placed =
            moved ? block.copyWith({.sortOrder = _nextIdeaTaskSortOrder(db, block.ideaId(), block.parentId())}) : block;
        const SqlRow row = placed.toDatabaseMap();
        SqlRow values;
        // The idea id is left out because the check above has already proved it unchanged.
        for (const auto &[column, value] : row.entries())
            if (column != u"idea_id"_s)
                values.set(column, value);
        if (databaseValuesEqual(stored, values))
            return;
        updateRow(db, u"creator_idea_tasks"_s, values, u"id = ?"_s, {id});
        transaction.commit();
    });
}

void SqliteCreatorRepository::deleteIdeaTask(qint64 blockId, qint64 ideaId)
{
    static const QString subtreeIds = record_trees::blockTree() + u"SELECT id FROM block_tree"_s;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = db.query(u"SELECT idea_id FROM creator_idea_tasks WHERE id = ? LIMIT 1"_s, {blockId});
        // A block that is gone or belongs to another idea is left alone without an error.
        if (rows.empty() || rows.front().integer(u"idea_id"_s) != ideaId)
            return;
        static const QString withTable = record_trees::blockTree()
            + u"SELECT 1 AS found FROM creator_idea_tasks WHERE id IN (SELECT id FROM block_tree) "
              "AND table_data IS NOT NULL LIMIT 1"_s;
        // The table check covers the whole subtree, so a plain heading cannot be deleted while a
        // table sits somewhere below it.
        if (!db.query(withTable, {blockId}).empty())
            throw StateError(u"Tablo içeren bölümü silmek için güncel belge editörünü kullanın."_s);
        // The tree query carries its own placeholder for the starting block, which is why the
        // UPDATE below binds blockId although its own text shows no question mark.
        const QString inSubtree = u" IN ("_s + subtreeIds + u")"_s;
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::creatorBlockWithSubtree, blockId);
        // The time tracked on the removed blocks stays with the idea.
        db.execute(u"UPDATE creator_time_entries SET target_type = 'idea', target_id = idea_id "
                   "WHERE target_type = 'task' AND target_id"_s
                       + inSubtree,
                   {blockId});
        // Must follow the UPDATE above, which finds the subtree through the stored blocks; once
        // the starting block is gone there is no tree left to walk.
        db.execute(u"DELETE FROM creator_idea_tasks WHERE id = ? AND idea_id = ?"_s, {blockId, ideaId});
        transaction.commit();
    });
}

void SqliteCreatorRepository::reorderIdeaTasks(const std::vector<qint64> &previousIds, qint64 ideaId,
                                               const std::vector<qint64> &orderedIds, std::optional<qint64> parentId)
{
    // Two queries are needed because in SQL "parent_id = NULL" matches no row, so top-level blocks
    // have to be selected with IS NULL.
    static const QString children =
        u"SELECT id, sort_order FROM creator_idea_tasks WHERE idea_id = ? AND parent_id = ? ORDER BY "_s
        + creator_sql::blockOrder();
    static const QString roots =
        u"SELECT id, sort_order FROM creator_idea_tasks WHERE idea_id = ? AND parent_id IS NULL ORDER BY "_s
        + creator_sql::blockOrder();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = parentId ? db.query(children, {ideaId, *parentId}) : db.query(roots, {ideaId});
        std::vector<qint64> stored;
        StableOrderKeys keys;
        for (const SqlRow &row : rows) {
            stored.push_back(row.integer(u"id"_s));
            keys.emplace(stored.back(), row.optionalReal(u"sort_order"_s));
        }
        // The plan gets the stored order, the order the user saw before dragging and the order
        // wanted now. The two messages cover a set of ids that does not match and an order that
        // changed during the drag.
        const StableOrderPlan plan = creator_sql::planCreatorReorder(
            db, keys, stored, orderedIds, previousIds, u"Creator kardeş sıralaması güncel görev kümesiyle eşleşmiyor."_s,
            u"Creator sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."_s);
        // An empty plan means the stored keys already give the wanted order, so no row is touched.
        if (plan.updates.empty())
            return;
        SqlStatement statement = db.prepare(u"UPDATE creator_idea_tasks SET sort_order = ? WHERE id = ? AND idea_id = ?"_s);
        for (const auto &[id, key] : plan.updates)
            creator_sql::runPrepared(statement, {key, id, ideaId});
        transaction.commit();
    });
}

void SqliteCreatorRepository::deleteTimeEntry(qint64 entryId, qint64 ideaId)
{
    // Both ids must match, so an entry id paired with the wrong idea deletes nothing.
    _database.exclusive([&](SqlConnection &db) {
        db.execute(u"DELETE FROM creator_time_entries WHERE id = ? AND idea_id = ?"_s, {entryId, ideaId});
    });
}

void SqliteCreatorRepository::_validateIdeaTaskParent(SqlConnection &transaction, qint64 ideaId,
                                                      std::optional<qint64> parentId,
                                                      std::optional<qint64> movedBlockId)
{
    // No parent means the top level, which is valid for any block.
    if (!parentId)
        return;
    if (movedBlockId && *movedBlockId == *parentId)
        throw StateError(u"İçerik yapılacağı kendisinin altına taşınamaz."_s);
    const auto parent =
        transaction.query(u"SELECT id, idea_id FROM creator_idea_tasks WHERE id = ? LIMIT 1"_s, {*parentId});
    if (parent.empty() || parent.front().integer(u"idea_id"_s) != ideaId)
        throw StateError(u"Alt madde aynı içerik fikrinin altında bulunmalıdır."_s);
    if (!movedBlockId)
        return;
    static const QString cycle = record_trees::blockTree() + u"SELECT 1 AS found FROM block_tree WHERE id = ? LIMIT 1"_s;
    // Walks down from the moved block and looks for the new parent. With 1 above 2 above 3, moving
    // 1 under 3 finds 3 in the tree of 1 and is refused, while moving 3 under 1 searches the tree
    // of 3 alone and passes.
    if (!transaction.query(cycle, {*movedBlockId, *parentId}).empty())
        throw StateError(u"İçerik yapılacağı kendi alt öğesinin altına taşınamaz."_s);
}

double SqliteCreatorRepository::_nextIdeaTaskSortOrder(SqlConnection &transaction, qint64 ideaId,
                                                       std::optional<qint64> parentId)
{
    const auto rows = parentId
        ? transaction.query(u"SELECT COALESCE(MAX(sort_order), 0) AS max_order FROM creator_idea_tasks "
                            "WHERE idea_id = ? AND parent_id = ?"_s,
                            {ideaId, *parentId})
        : transaction.query(u"SELECT COALESCE(MAX(sort_order), 0) AS max_order FROM creator_idea_tasks "
                            "WHERE idea_id = ? AND parent_id IS NULL"_s,
                            {ideaId});
    const SqlValue maximum = rows.front().value(u"max_order"_s);
    // The new key is one above the highest sibling: siblings at 1 and 2.5 give 3.5, and an empty
    // level gives 1.
    return (maximum.isNull() ? 0.0 : maximum.toReal()) + 1.0;
}

} // namespace orvel
