/*
 * Holds two rules for creator columns: a column count outside the permitted range throws, and a
 * column's blocks are searched for anything beyond an untouched paragraph.
 */
#include "domain/models/creator/templates/creator_column_rules.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

void validateCreatorColumnCount(qint64 count)
{
    if (count < 1)
        throw ArgumentError(u"pozitif tam sayı olmalı"_s, u"count"_s);
    if (count > kCreatorMaxColumnCount)
        throw ArgumentError(u"sütun düzeni 1 MiB taşıma bütçesine sığmıyor"_s, u"count"_s);
}

bool creatorColumnHasContent(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    // A blank block with priority 2 already counts as content, while depth and creation time do
    // not. An empty list has none.
    for (const CreatorIdeaDocumentBlock &block : blocks)
        if (!trimUnicode(block.title).isEmpty() || block.table || block.blockType == CreatorIdeaBlockType::todo
            || block.isCompleted || block.plannedDate || block.priority != 3)
            return true;
    return false;
}

} // namespace orvel
