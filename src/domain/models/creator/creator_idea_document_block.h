#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "domain/models/creator/creator_idea_block_type.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// One block of a document in outline form, as editors, templates and revision snapshots
// hand documents over; not a row.
struct CreatorIdeaDocumentBlock {
    std::optional<qint64> id{}; // the stored block this one continues; none for a new block
    qint64 depth = 0;           // the outline level, 0 at the top
    QString title{};
    bool isCompleted = false;
    Instant createdAt{};
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    qint64 priority = 3;
    std::optional<Instant> plannedDate{};
    // None keeps the stored format of the block this one continues.
    std::optional<DocumentTextFormat> textFormat{};
    std::optional<DocumentTable> table{};

    bool operator==(const CreatorIdeaDocumentBlock &other) const = default;
};

// No database id is carried by two blocks.
bool hasDistinctCreatorBlockIds(const QList<CreatorIdeaDocumentBlock> &blocks);
// Whether block `index` keeps the outline: the first block at depth 0, none negative, none
// more than one level below the block before.
bool creatorOutlineDepthIsValidAt(const QList<CreatorIdeaDocumentBlock> &blocks, qsizetype index);
bool hasValidCreatorOutlineDepths(const QList<CreatorIdeaDocumentBlock> &blocks);

} // namespace orvel
