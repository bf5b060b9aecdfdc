#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "domain/models/creator/creator_idea_block_type.h"

#include <QString>
#include <optional>

namespace orvel {

// One block of a document column on its way into the editor and back, in document
// order. A plain record: the editor checks what it receives.
struct CreatorIdeaDocumentBlock {
    std::optional<qint64> id{};
    int depth = 0;
    QString title{};
    bool isCompleted = false;
    Instant createdAt{};
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    int priority = 3;
    std::optional<Instant> plannedDate{};
    std::optional<DocumentTextFormat> textFormat{};
    std::optional<DocumentTable> table{};

    bool operator==(const CreatorIdeaDocumentBlock &other) const = default;
};

} // namespace orvel
