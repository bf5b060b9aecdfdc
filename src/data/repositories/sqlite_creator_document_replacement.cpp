/*
 * Turns a flat list of blocks with depths into the parent and child rows of one idea, changing as
 * few stored rows as it can. The input and the caller's expected rows are checked first; then each
 * block gets a working key, a parent and a sort order, and the rows are written in document order.
 * `keys`, `formats` and `parents` run parallel to `blocks`, so one index addresses the same block
 * in all of them. Some checks, such as the timer check for deleted blocks, run after rows were
 * written and depend on the surrounding transaction being rolled back when they throw.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/database_value_equality.h"
#include "data/repositories/sql_id_chunks.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/stable_order.h"
#include "domain/document/creator_document_snapshot.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A block's working key: its row id, or -1, -2, ... for new blocks in document order.
using BlockKey = qint64;
// The parent of a block's key; none at the top level.
using ParentKey = std::optional<BlockKey>;

// Keeps both forms of a stored block: the raw row is needed for sibling order and for detecting
// changed columns, the parsed task for its text format and the conflict check.
struct StoredBlock {
    SqlRow row;
    CreatorIdeaTask task;
};

bool isOpenParagraph(const CreatorIdeaDocumentBlock &block)
{
    return block.blockType == CreatorIdeaBlockType::paragraph && !block.isCompleted;
}

void checkTables(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    // Collects the identities of all tables in the document, so a block pasted twice with the same
    // table is refused even though the blocks themselves differ.
    QSet<QString> identities;
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        if (!block.table)
            continue;
        if (!isOpenParagraph(block))
            throw FormatError(u"Tablo yalnız tamamlanmamış paragraf bloğunda saklanabilir."_s);
        for (const QString &identity : block.table->identities()) {
            if (identities.contains(identity))
                throw StateError(u"Aynı tablo kimliği belgede birden fazla bulunamaz."_s);
            identities.insert(identity);
        }
        block.table->toDatabaseValue(); // refuses a table above the storage limit
    }
}

// The stored sibling order: sort order (null as 0), trimmed sync ids when either is set,
// then the creation, title and type texts.
bool storedSiblingBefore(const SqlRow &a, const SqlRow &b)
{
    const double orderA = a.optionalReal(u"sort_order"_s).value_or(0.0);
    const double orderB = b.optionalReal(u"sort_order"_s).value_or(0.0);
    if (orderA != orderB)
        return orderA < orderB;
    const QString syncA = trimUnicode(a.optionalText(u"sync_id"_s).value_or(QString()));
    const QString syncB = trimUnicode(b.optionalText(u"sync_id"_s).value_or(QString()));
    // If only one sync id is set, the row without it comes first, as empty text sorts lowest. Two
    // empty or equal ids fall through to the texts.
    if ((!syncA.isEmpty() || !syncB.isEmpty()) && syncA != syncB)
        return syncA < syncB;
    for (const QString &column : {u"created_at"_s, u"title"_s, u"block_type"_s}) {
        const QString textA = a.optionalText(column).value_or(QString());
        const QString textB = b.optionalText(column).value_or(QString());
        if (textA != textB)
            return textA < textB;
    }
    // Equal rows must give false to keep this a valid ordering for the sort, which then leaves
    // them in their incoming order.
    return false;
}

} // namespace

// The commit is reached only if the replacement did not throw. Callers that already hold a
// transaction use the variant below.
QList<CreatorIdeaTask> SqliteCreatorRepository::replaceIdeaDocument(qint64 ideaId,
                                                                     const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                     bool allowTableChanges,
                                                                     const QList<CreatorIdeaTask> &expectedRows)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        QList<CreatorIdeaTask> stored =
            replaceIdeaDocumentInTransaction(db, ideaId, blocks, allowTableChanges, expectedRows);
        transaction.commit();
        return stored;
    });
}

// Returns the blocks in document order with their row ids and sync ids filled in. Every failure is
// an exception, possibly after some rows were written, so the caller must not commit after one.
QList<CreatorIdeaTask> SqliteCreatorRepository::replaceIdeaDocumentInTransaction(
    SqlConnection &transaction, qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks, bool allowTableChanges,
    const QList<CreatorIdeaTask> &expectedRows)
{
    // Two blocks with one id would write the same row twice, and the last one would win.
    if (!hasDistinctCreatorBlockIds(blocks))
        throw StateError(u"Aynı Creator bloğu belgede birden fazla bulunamaz."_s);
    if (!hasValidCreatorOutlineDepths(blocks))
        throw StateError(u"Creator belge girintisi geçersiz."_s);

    // Ordered by row id, which makes every later pass over the stored blocks run in the same
    // order.
    std::map<qint64, StoredBlock> stored;
    for (SqlRow &row : transaction.query(
             u"SELECT id, idea_id, parent_id, title, is_completed, sort_order, created_at, block_type, priority, "
             u"planned_date, text_format, text_style, table_data, sync_id FROM creator_idea_tasks WHERE idea_id = ?"_s,
             {ideaId})) {
        const qint64 id = row.integer(u"id"_s);
        CreatorIdeaTask task = CreatorIdeaTask::fromDatabaseMap(row);
        // The id and the task are taken from the row before it is moved into the map.
        stored.emplace(id, StoredBlock{std::move(row), std::move(task)});
    }

    // A caller that does not handle tables is refused as soon as either the new or the stored
    // document has one, even if the table would stay the same. Otherwise its blocks, which lack
    // the table, could erase the stored one.
    if (!allowTableChanges) {
        const bool newTable = std::any_of(blocks.begin(), blocks.end(), [](const auto &block) { return block.table; });
        const bool storedTable = std::any_of(stored.begin(), stored.end(), [](const auto &entry) {
            return !entry.second.row.value(u"table_data"_s).isNull();
        });
        if (newTable || storedTable)
            throw StateError(u"Tablolu belge yalnız güncel belge kopyasıyla düzenlenebilir."_s);
    }
    checkTables(blocks);

    // Compares what the caller last saw with what is stored now. A difference means that another
    // writer was faster, and nothing is overwritten.
    QList<CreatorIdeaTask> storedTasks;
    for (const auto &[id, block] : stored)
        storedTasks.append(block.task);
    if (creatorDocumentSnapshot(expectedRows) != creatorDocumentSnapshot(storedTasks))
        throw StateError(u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor; güncel belgeyi yüklemeden "
                         u"üzerine kaydedilmedi."_s);
    // The update further down selects by row id alone, so a foreign id would change a block of
    // another idea. The check also makes the later lookups with `stored.at` valid.
    for (const CreatorIdeaDocumentBlock &block : blocks)
        if (block.id && !stored.contains(*block.id))
            throw StateError(u"Creator belgesi başka bir fikrin bloğunu içeriyor."_s);

    // Working keys and resolved formats.
    std::vector<BlockKey> keys;
    QList<DocumentTextFormat> formats;
    BlockKey nextTemporary = -1;
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        keys.push_back(block.id ? *block.id : nextTemporary--);
        // A format given with the block wins. Without one, an existing block keeps its stored
        // format, rebased from the old title to the new one, and a new block starts with the
        // default. The result must fit the new title in each case.
        DocumentTextFormat format = block.textFormat ? *block.textFormat
            : block.id ? stored.at(*block.id).task.textFormat().rebaseText(stored.at(*block.id).task.title(), block.title)
                       : DocumentTextFormat();
        format.validateForText(block.title);
        formats.append(std::move(format));
    }

    // Outline to tree.
    std::vector<ParentKey> parents;
    std::vector<ParentKey> parentOrder;
    std::map<ParentKey, std::vector<BlockKey>> children;
    std::vector<BlockKey> stack;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // The stack holds the open ancestors; cutting it to the block's depth leaves the parent on
        // top. Keys 7, -1, 8, -2 at depths 0, 1, 1, 0 give 7 and -2 no parent, and make -1 and 8
        // the children of 7. The minimum keeps the stack from growing, which would add zero keys.
        stack.resize(std::min<std::size_t>(stack.size(), std::size_t(blocks[i].depth)));
        const ParentKey parent = stack.empty() ? ParentKey() : ParentKey(stack.back());
        parents.push_back(parent);
        // Remembers the parents in order of first appearance, since the map itself sorts them by
        // key.
        if (!children.contains(parent))
            parentOrder.push_back(parent);
        children[parent].push_back(keys[std::size_t(i)]);
        stack.push_back(keys[std::size_t(i)]);
    }

    // Sort orders, parent by parent, without renumbering untouched siblings.
    std::map<ParentKey, std::vector<const SqlRow *>> storedChildren;
    // Rows without a parent_id are grouped under the empty key, the same one that top-level blocks
    // use.
    for (const auto &[id, block] : stored)
        storedChildren[block.row.optionalInteger(u"parent_id"_s)].push_back(&block.row);
    std::unordered_map<BlockKey, double> planned;
    for (const ParentKey &parent : parentOrder) {
        const std::vector<BlockKey> &wanted = children.at(parent);
        StableOrderKeys current;
        std::vector<qint64> storedOrder;
        // A parent with a negative key is new and has no stored children, so its plan starts from
        // nothing.
        if (!parent || *parent > 0) {
            std::vector<const SqlRow *> rows = storedChildren[parent];
            std::stable_sort(rows.begin(), rows.end(),
                             [](const SqlRow *a, const SqlRow *b) { return storedSiblingBefore(*a, *b); });
            for (const SqlRow *row : rows) {
                storedOrder.push_back(row->integer(u"id"_s));
                current.emplace(storedOrder.back(), row->optionalReal(u"sort_order"_s));
            }
        }
        // `current` covers only rows already under this parent, so blocks that are new or moved in
        // from elsewhere have no entry there. The plan lists just the sort orders to be changed.
        const StableOrderPlan plan = planStableOrder(current, wanted, singleStableMoveId(storedOrder, wanted));
        guardStableOrderPlan(transaction, plan);
        for (const auto &[key, order] : plan.updates)
            planned[key] = order;
    }
    // Takes the planned value first, then the stored one for a kept block. A new block without a
    // planned value gets its position among its siblings counted from 1, so the third child gets
    // 3.
    const auto sortOrderOf = [&](qsizetype i) {
        const BlockKey key = keys[std::size_t(i)];
        if (const auto found = planned.find(key); found != planned.end())
            return found->second;
        if (key > 0)
            return stored.at(key).task.sortOrder();
        const std::vector<BlockKey> &siblings = children.at(parents[std::size_t(i)]);
        return double(std::find(siblings.begin(), siblings.end(), key) - siblings.begin() + 1);
    };

    // Writes in document order: a parent always precedes its children, so its key resolves.
    QHash<BlockKey, qint64> insertedIds;
    // A positive key is already a row id. A negative one is looked up among the rows inserted so
    // far: if block -1 became row 42, its children get 42 as their parent.
    const auto resolve = [&](const ParentKey &parent) -> std::optional<qint64> {
        if (!parent)
            return std::nullopt;
        if (*parent > 0)
            return *parent;
        if (const auto found = insertedIds.find(*parent); found != insertedIds.end())
            return *found;
        throw StateError(u"Creator belge ebeveyn sırası çözülemedi."_s);
    };
    QList<CreatorIdeaTask> written;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const CreatorIdeaDocumentBlock &block = blocks[i];
        const bool completed = block.isCompleted && block.blockType == CreatorIdeaBlockType::todo;
        CreatorIdeaTask task({
            .id = block.id,
            .ideaId = ideaId,
            .parentId = resolve(parents[std::size_t(i)]),
            .title = block.title,
            .isCompleted = completed,
            .sortOrder = sortOrderOf(i),
            .createdAt = block.createdAt,
            .blockType = block.blockType,
            .priority = block.priority,
            .plannedDate = block.plannedDate,
            .textFormat = formats[i],
            .table = block.table,
        });
        // These tasks carry no sync id yet; it is added to the result at the end.
        const SqlRow columns = task.toDatabaseMap();
        if (!block.id) {
            insertedIds.insert(keys[std::size_t(i)], transaction.insert(u"creator_idea_tasks"_s, columns));
        } else if (!databaseValuesEqual(stored.at(*block.id).row, columns)) {
            // Reached only when a column differs, so an unchanged block causes no write.
            updateRow(transaction, u"creator_idea_tasks"_s, columns, u"id = ?"_s, {*block.id});
        }
        written.append(std::move(task));
    }

    // Deleted blocks give their tracked time to the idea.
    QSet<qint64> keptIds;
    for (const CreatorIdeaDocumentBlock &block : blocks)
        if (block.id)
            keptIds.insert(*block.id);
    // Deletion comes after the writes, so a kept block that used to sit under a deleted parent
    // already points to its new one.
    std::vector<qint64> deletedIds;
    for (const auto &[id, block] : stored)
        if (!keptIds.contains(id))
            deletedIds.push_back(id);
    // All timers are checked before the first deletion, since a running timer must not lose its
    // block.
    for (qint64 id : deletedIds)
        ensureActiveTimerDoesNotMatch(transaction, ActiveTimerCondition::creatorBlock, id);
    forEachIdChunk(deletedIds, [&](const QString &placeholders, const std::vector<SqlValue> &ids) {
        // The idea id comes first because its placeholder precedes the id list in the statement.
        std::vector<SqlValue> arguments{ideaId};
        arguments.insert(arguments.end(), ids.begin(), ids.end());
        transaction.execute(u"UPDATE creator_time_entries SET target_type = 'idea', target_id = ? "_s
                                u"WHERE target_type = 'task' AND target_id IN ("_s + placeholders + u")"_s,
                            arguments);
        // Follows the update of the time entries, so no entry is left pointing to a deleted block.
        transaction.execute(u"DELETE FROM creator_idea_tasks WHERE id IN ("_s + placeholders + u")"_s, ids);
    });

    // Read from the table after all writes, because the sync ids of inserted rows are not known
    // here before that.
    QHash<qint64, QString> syncIds;
    for (const SqlRow &row :
         transaction.query(u"SELECT id, sync_id FROM creator_idea_tasks WHERE idea_id = ?"_s, {ideaId}))
        syncIds.insert(row.integer(u"id"_s), row.optionalText(u"sync_id"_s).value_or(QString()));
    QList<CreatorIdeaTask> result;
    for (qsizetype i = 0; i < written.size(); ++i) {
        CreatorIdeaTaskFields fields = written[i].fields();
        // New blocks exchange their negative key for the row id received on insertion.
        fields.id = blocks[i].id ? *blocks[i].id : insertedIds.value(keys[std::size_t(i)]);
        const QString syncId = syncIds.value(*fields.id);
        // A missing sync id was read as empty text and becomes an absent value again.
        fields.syncId = syncId.isEmpty() ? std::nullopt : std::optional(syncId);
        result.append(CreatorIdeaTask(std::move(fields)));
    }
    return result;
}

} // namespace orvel
