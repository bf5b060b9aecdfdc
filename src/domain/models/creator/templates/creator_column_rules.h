#pragma once

#include "domain/models/creator/creator_idea_document_block.h"

#include <QList>

namespace orvel {

// The most columns whose layout can still travel within the 1 MiB budget.
inline constexpr qint64 kCreatorMaxColumnCount = 524288;

// ArgumentError (name "count") below 1 or above kCreatorMaxColumnCount.
void validateCreatorColumnCount(qint64 count);

// Whether dropping a column would lose anything: only blank, unplanned, incomplete
// paragraphs of priority 3 without tables hold nothing worth keeping.
bool creatorColumnHasContent(const QList<CreatorIdeaDocumentBlock> &blocks);

} // namespace orvel
