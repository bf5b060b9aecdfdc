/*
 * Puts an earlier version of a document back over its idea, or writes it out as a new idea.
 * Restoring first proves that the idea still matches what the caller saw and checkpoints that
 * content, then replaces blocks, title and column layout; copying inserts an idea and fills it the
 * same way. Blocks are written before the layout, because the layout is keyed by the row ids that
 * the block write returns. Both paths end by building a snapshot from what was written and
 * comparing it with the wanted version, and a mismatch throws inside the transaction.
 */
#include "data/repositories/sqlite_creator_document_recovery.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_production_stage_repository.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "domain/document/creator_document_snapshot.h"
#include "domain/document/creator_revision_projection.h"
#include "domain/document/document_json.h"

#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Titles count UTF-16 code units after trimming.
constexpr qsizetype kMaxTitleLength = 500;
const QString kCopySuffix = u" — kurtarılan kopya"_s;

StateError changedSincePreview()
{
    return StateError(u"Belge önizlemeden sonra değişti. Hiçbir içerik değiştirilmedi; geçmişi yeniden açın."_s);
}

StateError titleTooLong()
{
    return StateError(u"Belge adı desteklenen sınırı aşıyor. Kaynak geçmişi korundu."_s);
}

// The query has no ORDER BY, so the order of the list says nothing about the order of the blocks
// in the document.
QList<CreatorIdeaTask> ideaTaskRows(SqlConnection &db, qint64 ideaId)
{
    QList<CreatorIdeaTask> tasks;
    for (const SqlRow &row : db.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ?"_s, {ideaId}))
        tasks.append(CreatorIdeaTask::fromDatabaseMap(row));
    return tasks;
}

// Serves the first read as well as the read-back after writing, so an idea that cannot be read
// stops the operation at either point.
CreatorContentIdea recoveredIdea(SqlConnection &db, qint64 ideaId)
{
    std::optional<CreatorContentIdea> idea = SqliteCreatorProductionStageRepository::readIdeaMetadata(db, ideaId);
    if (!idea)
        throw StateError(u"Belge bulunamadı veya kimliği geçersiz."_s);
    return std::move(*idea);
}

// Reduces a layout to the part that restore compares. No layout gives a null value, so two absent
// layouts count as equal.
Json wireOf(const std::optional<Json> &layout)
{
    return layout ? jsonEntry(*layout, "_wire") : Json();
}

// The snapshot's blocks as document blocks, columns in order: a block whose sync id names a
// stored task continues it, every other block becomes a new task.
QList<CreatorIdeaDocumentBlock> documentBlocks(const DocumentRevisionSnapshot &snapshot,
                                               const QList<CreatorIdeaTask> &stored)
{
    // Tasks without a sync id are left out, so no block can continue them. The pointers refer into
    // `stored`, which outlives the map.
    std::map<QString, const CreatorIdeaTask *> bySyncId;
    for (const CreatorIdeaTask &task : stored)
        if (task.syncId())
            bySyncId[*task.syncId()] = &task;
    const StateError unsupported(u"Bu sürümün blok yapısı desteklenmiyor. Hiçbir içerik değiştirilmedi."_s);
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const DocumentRevisionColumn &column : snapshot.columns()) {
        // The depth check starts over in each column: the first block must have depth 0, and a
        // later one may go at most one level deeper than the block before it. Depths 0, 1, 2, 0
        // pass, while 0, 2 is refused because 2 is more than 0 + 1. Since the columns are joined
        // into one list, the start at depth 0 also keeps a block from becoming the child of a
        // block in the previous column.
        std::optional<int> previousDepth;
        for (const DocumentRevisionBlock &block : column.blocks()) {
            const bool outline = previousDepth ? block.depth() <= *previousDepth + 1 : block.depth() == 0;
            // A block is a single line of text, and a paragraph cannot be completed. Such a
            // version is refused as a whole instead of being adjusted, so a restore does not alter
            // content silently.
            if (!outline || block.text().contains(u'\r') || block.text().contains(u'\n')
                || (block.type() == DocumentRevisionBlockType::paragraph && block.completed()))
                throw unsupported;
            previousDepth = block.depth();
            std::optional<qint64> id;
            if (const auto found = block.syncId() ? bySyncId.find(*block.syncId()) : bySyncId.end();
                found != bySyncId.end()) {
                // A matching sync id is not enough to reuse a row: the creation times must also be
                // the same moment, whatever time zone each is expressed in. Otherwise the version
                // would overwrite a block that merely shares the id.
                if (!found->second->createdAt().isAtSameMomentAs(block.createdAt()))
                    throw StateError(u"Geçmişteki blok kimliği mevcut belgeyle uyuşmuyor."_s);
                id = found->second->id();
            }
            blocks.append(CreatorIdeaDocumentBlock{
                .id = id,
                .depth = block.depth(),
                .title = block.text(),
                .isCompleted = block.completed(),
                .createdAt = block.createdAt(),
                .blockType = block.type() == DocumentRevisionBlockType::todo ? CreatorIdeaBlockType::todo
                                                                              : CreatorIdeaBlockType::paragraph,
                .priority = block.priority(),
                .plannedDate = block.plannedDate(),
                .textFormat = block.format(),
                .table = block.tableData(),
            });
        }
    }
    return blocks;
}

// The column layout of `snapshot` over the tasks written for its blocks, in block order.
Json layoutFor(const DocumentRevisionSnapshot &snapshot, const QList<CreatorIdeaTask> &written)
{
    // Relies on `written` having one task for each block in the same order, with row ids already
    // set. Two columns holding two blocks and one block, written as rows 11, 12 and 13, give count
    // 2 and the assignments 11 to 0, 12 to 0 and 13 to 1.
    Json layout = Json::object();
    layout["count"] = snapshot.columns().size();
    Json weights = Json::array();
    Json assignments = Json::object();
    qsizetype task = 0;
    for (qsizetype column = 0; column < snapshot.columns().size(); ++column) {
        weights.push_back(snapshot.columns()[column].weight());
        for (qsizetype block = 0; block < snapshot.columns()[column].blocks().size() && task < written.size(); ++block)
            assignments[std::to_string(written[task++].id().value_or(0))] = column;
    }
    layout["weights"] = std::move(weights);
    layout["assignments"] = std::move(assignments);
    return layout;
}

// Whether `readBack` holds what `expected` describes, new sync ids allowed.
void verifyContent(const DocumentRevisionSnapshot &expected, const DocumentRevisionSnapshot &readBack)
{
    // Rebuilds the expected blocks without sync ids and with keys marked as drafts, since blocks
    // written as new rows cannot carry the ids of the old version. Everything else, from depth and
    // text to table data and column weights, is passed on for comparison.
    QList<DocumentRevisionColumn> columns;
    for (const DocumentRevisionColumn &column : expected.columns()) {
        QList<DocumentRevisionBlock> blocks;
        for (const DocumentRevisionBlock &block : column.blocks())
            blocks.append(DocumentRevisionBlock(u"draft:"_s + block.key(), std::nullopt, block.depth(), block.text(),
                                                block.type(), block.completed(), block.createdAt(), block.priority(),
                                                block.plannedDate(), block.format(), block.tableData()));
        columns.append(DocumentRevisionColumn(std::move(blocks), column.weight()));
    }
    const DocumentRevisionSnapshot comparison(std::move(columns), expected.title(), expected.legacyMarkdownBody());
    if (!comparison.matchesPersistedResult(readBack))
        throw StateError(u"Geri yüklenen belge doğrulanamadı. İşlem geri alındı."_s);
}

} // namespace

// The two stores share this object's database and clock, so their work can join the same
// transaction and their times come from one source.
SqliteCreatorDocumentRecovery::SqliteCreatorDocumentRecovery(AppDatabase &database, Clock clock)
    : _database(database), _clock(clock), _store(database, clock), _workspace(database, clock)
{
}

// Reads tasks, layout and title in one transaction, so the three parts of the result describe the
// same state. restore expects these parts back to detect a change made in between.
CreatorDocumentRecoveryTarget SqliteCreatorDocumentRecovery::readTarget(const DocumentDraftSession &session)
{
    return _store.inSessionTransaction(session, [&](SqlConnection &db) {
        const CreatorContentIdea idea = recoveredIdea(db, session.ideaId());
        QList<CreatorIdeaTask> tasks = ideaTaskRows(db, session.ideaId());
        std::optional<Json> layout = _workspace.readLayoutInTransaction(db, session.ideaId());
        // Must be built before the return, which moves the tasks and the layout away.
        DocumentRevisionSnapshot snapshot = creatorCanonicalRevision(layout, idea.markdownBody(), tasks, idea.title());
        return CreatorDocumentRecoveryTarget{std::move(tasks), std::move(layout), std::move(snapshot)};
    });
}

// Works in a fixed order: load the version, compare the idea with the target, check the timer,
// checkpoint, write, read back, checkpoint again. All refusals of stale or unsupported input come
// before the first checkpoint.
CreatorDocumentRecoveryResult SqliteCreatorDocumentRecovery::restore(const std::optional<Json> &targetLayout,
                                                                     const QList<CreatorIdeaTask> &targetTasks,
                                                                     const DocumentRevisionSnapshot &previewed,
                                                                     const DocumentRevisionSnapshot &targetSnapshot,
                                                                     const DocumentDraftSession &session,
                                                                     const DocumentRecoveryReference &reference)
{
    return _store.inSessionTransaction(session, [&](SqlConnection &db) {
        const DocumentRevisionSnapshot selected = _store.readSelectedInTransaction(db, session, reference, previewed);
        // The trimmed title is used for the checks alone; the updates below store the title as the
        // version holds it. An empty one is refused here, whereas a copy falls back to a default
        // name.
        const QString title = selected.title().trimmed();
        if (title.isEmpty())
            throw StateError(u"Bu sürümün belge adı boş. Ayrı kopya oluşturabilirsiniz."_s);
        if (title.size() > kMaxTitleLength)
            throw titleTooLong();

        const qint64 ideaId = session.ideaId();
        const CreatorContentIdea idea = recoveredIdea(db, ideaId);
        const QList<CreatorIdeaTask> tasks = ideaTaskRows(db, ideaId);
        const std::optional<Json> layout = _workspace.readLayoutInTransaction(db, ideaId);
        std::map<qint64, std::optional<QString>> storedSyncIds;
        for (const CreatorIdeaTask &task : tasks)
            storedSyncIds[*task.id()] = task.syncId();
        // The idea must still equal the target in its tasks, its layout and its canonical
        // snapshot. A version with a legacy markdown body also needs a target that has one,
        // because the restore will overwrite that column.
        bool unchanged = (!selected.legacyMarkdownBody() || targetSnapshot.legacyMarkdownBody())
            && creatorDocumentSnapshot(tasks) == creatorDocumentSnapshot(targetTasks)
            && wireOf(layout) == wireOf(targetLayout)
            && targetSnapshot.matchesPersistedResult(
                creatorCanonicalRevision(layout, idea.markdownBody(), tasks, idea.title()));
        // Also ties each target task to the stored row with the same id and the same sync id. A
        // task that lacks either one counts as a change.
        for (const CreatorIdeaTask &task : targetTasks) {
            const auto stored = task.id() ? storedSyncIds.find(*task.id()) : storedSyncIds.end();
            unchanged = unchanged && task.syncId() && stored != storedSyncIds.end() && stored->second == task.syncId();
        }
        if (!unchanged)
            throw changedSincePreview();
        // Checked before anything is written, because the restore may rewrite or delete the blocks
        // that a running timer points to.
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::creatorIdeaBlocks, ideaId);
        // Built from the tasks read in this transaction, so matched blocks keep their row ids and
        // the rest are inserted.
        const QList<CreatorIdeaDocumentBlock> blocks = documentBlocks(selected, tasks);

        // Keeps the content that is about to be replaced in the history, so the restore itself can
        // be undone from there.
        _store.checkpointInTransaction(db, session, targetSnapshot, DocumentRevisionReason::beforeRestore);
        // Passes the rows just read as the expected ones, which satisfies the conflict check of
        // the replacement. Tables are allowed since the version may contain them.
        const QList<CreatorIdeaTask> written =
            SqliteCreatorRepository::replaceIdeaDocumentInTransaction(db, ideaId, blocks, true, tasks);
        // markdown_body is touched only if the version carries a legacy body; otherwise the column
        // keeps its present value.
        if (selected.legacyMarkdownBody())
            db.execute(u"UPDATE creator_content_ideas SET title = ?, markdown_body = ? WHERE id = ?"_s,
                       {selected.title(), *selected.legacyMarkdownBody(), ideaId});
        else
            db.execute(u"UPDATE creator_content_ideas SET title = ? WHERE id = ?"_s, {selected.title(), ideaId});
        _workspace.writeLayoutInTransaction(db, ideaId, layoutFor(selected, written), layout);

        const std::optional<Json> layoutBack = _workspace.readLayoutInTransaction(db, ideaId);
        const CreatorContentIdea ideaBack = recoveredIdea(db, ideaId);
        if (!layoutBack)
            throw StateError(u"Geri yüklenen belge doğrulanamadı. İşlem geri alındı."_s);
        // The markdown body takes part only when it was restored. In the other case the column
        // still holds older text that the version says nothing about, so it is left out of the
        // comparison.
        const DocumentRevisionSnapshot restored = creatorCanonicalRevision(
            layoutBack, selected.legacyMarkdownBody() ? std::optional<QString>(ideaBack.markdownBody()) : std::nullopt,
            written, ideaBack.title());
        verifyContent(selected, restored);
        // Records the state that was read back, not the selected version, so the new revision
        // describes the blocks as they are now stored.
        _store.checkpointInTransaction(db, session, restored, DocumentRevisionReason::checkpoint);
        // The draft is the document now and kept as its revision: it is not offered again.
        if (reference.isDraft())
            _store.settleRestoredDraftInTransaction(db, session, reference, restored);
        return CreatorDocumentRecoveryResult{ideaBack, written, layoutBack};
    });
}

CreatorDocumentRecoveryResult SqliteCreatorDocumentRecovery::createCopy(const DocumentRevisionSnapshot &previewed,
                                                                        const DocumentDraftSession &session,
                                                                        const DocumentRecoveryReference &reference)
{
    // Needs no comparison with the current idea, because that idea is not changed; it is enough
    // that the selected entry still matches the preview.
    return _store.inSessionTransaction(session, [&](SqlConnection &db) {
        return createCopyInTransaction(db, _store.readSelectedInTransaction(db, session, reference, previewed));
    });
}

CreatorDocumentRecoveryResult SqliteCreatorDocumentRecovery::createCopyInTransaction(
    SqlConnection &transaction, const DocumentRevisionSnapshot &snapshot)
{
    // Gives the tables new identities, so the copy does not share them with its source. Blocks,
    // layout and verification must all use `renewed`, or the tables read back would not match.
    const DocumentRevisionSnapshot renewed = snapshot.withFreshTableIdentities();
    // With no stored tasks to match, every block becomes a new row of the copy.
    const QList<CreatorIdeaDocumentBlock> blocks = documentBlocks(renewed, {});
    QString title = snapshot.title().trimmed();
    if (title.isEmpty())
        title = u"Belge"_s;
    if (title.size() > kMaxTitleLength)
        throw titleTooLong();
    // The suffix has 19 code units and is added only if the result fits. A title of 481 units
    // becomes exactly 500, while one of 482 to 500 units is kept without the suffix rather than
    // cut.
    if (title.size() + kCopySuffix.size() <= kMaxTitleLength)
        title += kCopySuffix;

    const CreatorContentIdea copy(CreatorContentIdeaFields{
        .title = title,
        .status = CreatorContentStatus::idea,
        .isCritical = false,
        .markdownBody = snapshot.legacyMarkdownBody().value_or(QString()),
        .createdAt = _clock().toLocal(),
    });
    const qint64 ideaId = transaction.insert(u"creator_content_ideas"_s, copy.toDatabaseMap());
    // A new idea has no rows yet, hence the empty list of expected rows.
    const QList<CreatorIdeaTask> written =
        SqliteCreatorRepository::replaceIdeaDocumentInTransaction(transaction, ideaId, blocks, true, {});
    _workspace.writeLayoutInTransaction(transaction, ideaId, layoutFor(renewed, written), std::nullopt);

    const std::optional<Json> layoutBack = _workspace.readLayoutInTransaction(transaction, ideaId);
    const CreatorContentIdea ideaBack = recoveredIdea(transaction, ideaId);
    if (!layoutBack)
        throw StateError(u"Geri yüklenen belge doğrulanamadı. İşlem geri alındı."_s);
    // The stored title may have gained the suffix or the default name, so the source title is used
    // on both sides and the comparison is about the content.
    verifyContent(renewed,
                  creatorCanonicalRevision(layoutBack,
                                           snapshot.legacyMarkdownBody()
                                               ? std::optional<QString>(ideaBack.markdownBody())
                                               : std::nullopt,
                                           written, snapshot.title()));
    return CreatorDocumentRecoveryResult{ideaBack, written, layoutBack};
}

} // namespace orvel
