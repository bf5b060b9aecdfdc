#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/templates/creator_template.h"

#include <QList>
#include <optional>

namespace orvel {

// The blocks of each column of `layout`, in column order: column i takes the next
// blockCounts[i] blocks while any remain, and blocks left over go to the last column.
QList<QList<CreatorIdeaDocumentBlock>> creatorTemplateColumnGroups(const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                   const CreatorTemplateLayout &layout);

// Copies of the blocks with no database id and every other field kept.
QList<CreatorIdeaDocumentBlock> creatorBlocksWithoutIds(const QList<CreatorIdeaDocumentBlock> &blocks);

// The template as a new document starts from it: every block open, undated, without an id and
// created at `now` plus its index in microseconds; text, depth, type and priority are kept.
CreatorTemplate freshCreatorTemplate(const CreatorTemplate &source, const Instant &now);

// The template's blocks dealt to the columns of a document of `documentCount` columns: a
// one-column template goes whole to `activeColumn`, a wider one column by column.
QList<QList<CreatorIdeaDocumentBlock>> creatorTemplateImportColumns(const CreatorTemplate &source, int documentCount,
                                                                    int activeColumn);
// The weights a stored layout record gives a document of `count` columns, entry by entry: the
// stored weight at a column's index when it is a positive finite number, else 1.0.
QList<double> creatorLayoutColumnWeights(const std::optional<Json> &layout, int count);
// The column weights after an import: the document's own for its columns, the template's for
// the columns it opens.
QList<double> creatorTemplateImportWeights(const QList<double> &documentWeights, const CreatorTemplateLayout &layout);

} // namespace orvel
