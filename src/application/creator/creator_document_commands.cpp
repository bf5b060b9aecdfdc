/*
 * Replaces an idea's document in two steps that can also be called apart. storeIdeaDocument checks
 * the blocks and writes them, while ideaDocumentStored invalidates the document and reports usage.
 * replaceIdeaDocument joins the two and runs the second only if the first reports no failure. A
 * caller using storeIdeaDocument alone gets no refresh until it calls ideaDocumentStored.
 */
#include "application/creator/creator_commands.h"

#include "application/common/command_executor.h"

using namespace Qt::StringLiterals;

namespace orvel {

CommandResult<QList<CreatorIdeaTask>> CreatorCommands::replaceIdeaDocument(qint64 ideaId,
                                                                           const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                           const QList<CreatorIdeaTask> &expectedRows,
                                                                           bool allowTableChanges)
{
    CommandResult<QList<CreatorIdeaTask>> stored = storeIdeaDocument(ideaId, blocks, expectedRows, allowTableChanges);
    if (!stored.failure())
        ideaDocumentStored(ideaId);
    return stored;
}

CommandResult<QList<CreatorIdeaTask>> CreatorCommands::storeIdeaDocument(qint64 ideaId,
                                                                         const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                         const QList<CreatorIdeaTask> &expectedRows,
                                                                         bool allowTableChanges)
{
    using Result = QList<CreatorIdeaTask>;
    if (ideaId < 1)
        return _invalid<Result>(_invalidIdFailure(u"İçerik fikri"_s));
    if (const Check failed = _validateDocument(blocks))
        return _invalid<Result>(*failed);
    // The caller's list is const, so the planned dates are passed through _dateOnly on a copy, and
    // that copy is what gets stored.
    QList<CreatorIdeaDocumentBlock> dated = blocks;
    for (CreatorIdeaDocumentBlock &block : dated)
        block.plannedDate = _dateOnly(block.plannedDate);
    // Success does nothing here, because invalidation and telemetry belong to ideaDocumentStored;
    // doing them here too would make replaceIdeaDocument run them twice.
    return executeRepositoryCommand<Result>(
        [&] { return _repository.replaceIdeaDocument(ideaId, dated, allowTableChanges, expectedRows); },
        u"creator_document_save_failed"_s, [](const Result &) {});
}

void CreatorCommands::ideaDocumentStored(qint64 ideaId)
{
    _invalidator.invalidateCreatorDocument(ideaId);
    // The callback may be empty, and calling an empty one would throw.
    if (_usageTelemetry) {
        _usageTelemetry(u"creator_used"_s);
        _usageTelemetry(u"first_editor_document"_s);
    }
}

CreatorCommands::Check CreatorCommands::_validateDocument(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    // A block without an id passes; an id that is present must be at least 1.
    for (const CreatorIdeaDocumentBlock &block : blocks)
        if (block.id && *block.id < 1)
            return _invalidIdFailure(u"Belge bloğu"_s);
    if (!hasDistinctCreatorBlockIds(blocks))
        return _validationFailure(u"duplicate_creator_document_block_id"_s,
                                  u"Aynı Creator bloğu belgede birden fazla bulunamaz."_s);
    // Walks by index because the depth rule needs the block's place in the list. The first bad
    // block decides the failure: priorities 1 and 5 pass, 0 and 6 do not.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].priority < 1 || blocks[i].priority > 5)
            return _validationFailure(u"invalid_creator_idea_task_priority"_s,
                                      u"Madde önceliği 1 ile 5 arasında olmalıdır."_s);
        if (!creatorOutlineDepthIsValidAt(blocks, i))
            return _validationFailure(u"invalid_creator_document_depth"_s, u"Creator belge girintisi geçersiz."_s);
    }
    return std::nullopt;
}

} // namespace orvel
