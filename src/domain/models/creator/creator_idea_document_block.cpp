/*
 * Checks a document's block list for repeated ids and for a well-formed outline. An empty list
 * passes both checks.
 */
#include "domain/models/creator/creator_idea_document_block.h"

#include <QSet>

namespace orvel {

bool hasDistinctCreatorBlockIds(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    QSet<qint64> ids;
    for (const CreatorIdeaDocumentBlock &block : blocks)
        if (block.id) {
            // Blocks without an id are skipped, so a document may hold several new ones.
            if (ids.contains(*block.id))
                return false;
            ids.insert(*block.id);
        }
    return true;
}

bool creatorOutlineDepthIsValidAt(const QList<CreatorIdeaDocumentBlock> &blocks, qsizetype index)
{
    const qint64 depth = blocks[index].depth;
    // The index must be within the list. Depths 0, 1, 3 fail at the last block because 3 is more
    // than 1 + 1, while 0, 1, 2, 0 pass: going back up may skip levels.
    return depth >= 0 && (index > 0 || depth == 0) && (index == 0 || depth <= blocks[index - 1].depth + 1);
}

bool hasValidCreatorOutlineDepths(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (!creatorOutlineDepthIsValidAt(blocks, i))
            return false;
    return true;
}

} // namespace orvel
