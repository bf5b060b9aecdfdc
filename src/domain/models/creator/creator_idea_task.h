#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "domain/models/creator/creator_idea_block_type.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorIdeaTaskFields {
    std::optional<qint64> id{};
    std::optional<QString> syncId{};
    qint64 ideaId = 0;
    std::optional<qint64> parentId{}; // absent for a top-level block
    QString title{};                  // the block's whole text
    bool isCompleted = false;
    double sortOrder = 0.0;
    Instant createdAt{};
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::todo;
    qint64 priority = 3;
    std::optional<Instant> plannedDate{}; // a calendar day, local midnight
    DocumentTextFormat textFormat{};      // carries the block's text style
    std::optional<DocumentTable> table{}; // only on a paragraph that is not completed
};

// Unset or null keeps; `plannedDate` is cleared by null.
struct CreatorIdeaTaskChanges {
    std::optional<qint64> id{};
    std::optional<QString> title{};
    std::optional<bool> isCompleted{};
    std::optional<double> sortOrder{};
    std::optional<qint64> priority{};
    Nullable<Instant> plannedDate{};
};

// One block of a content idea's document, a row of `creator_idea_tasks`.
class CreatorIdeaTask {
public:
    // FormatError when a table sits on a block other than an open paragraph.
    explicit CreatorIdeaTask(CreatorIdeaTaskFields fields);

    static CreatorIdeaTask fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    // A new id drops the sync id; a new title carries the format over to it.
    CreatorIdeaTask copyWith(const CreatorIdeaTaskChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    qint64 ideaId() const { return _f.ideaId; }
    const std::optional<qint64> &parentId() const { return _f.parentId; }
    const QString &title() const { return _f.title; }
    bool isCompleted() const { return _f.isCompleted; }
    double sortOrder() const { return _f.sortOrder; }
    const Instant &createdAt() const { return _f.createdAt; }
    CreatorIdeaBlockType blockType() const { return _f.blockType; }
    qint64 priority() const { return _f.priority; }
    const std::optional<Instant> &plannedDate() const { return _f.plannedDate; }
    const DocumentTextFormat &textFormat() const { return _f.textFormat; }
    const std::optional<DocumentTable> &table() const { return _f.table; }

    const CreatorIdeaTaskFields &fields() const { return _f; }

private:
    CreatorIdeaTaskFields _f;
};

// The one order of sibling blocks: sort order (the total order of doubles), blocks
// with a sync id first, sync id, then id (a missing id counts as 0).
int compareCreatorIdeaTaskOrder(const CreatorIdeaTask &a, const CreatorIdeaTask &b);

} // namespace orvel
