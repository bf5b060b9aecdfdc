#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/templates/creator_template_layout.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

struct CreatorTemplateFields {
    QString id{};
    QString name{};
    QList<CreatorIdeaDocumentBlock> blocks{};
    std::optional<CreatorTemplateLayout> layout{}; // none: one column for every block
    Instant createdAt{};
    Instant updatedAt{};
};

// Unset keeps the field; the constructor checks run again on the result.
struct CreatorTemplateChanges {
    std::optional<QList<CreatorIdeaDocumentBlock>> blocks{};
    std::optional<CreatorTemplateLayout> layout{};
};

// A named list of plain document blocks (no rich text, no tables) with a column layout.
class CreatorTemplate {
public:
    // Stores the trimmed id and name. ArgumentError for a bad id, name, order of times or a
    // layout that does not hold every block; FormatError for a formatted block or a table.
    explicit CreatorTemplate(CreatorTemplateFields fields);

    CreatorTemplate copyWith(const CreatorTemplateChanges &changes) const;

    // {"id", "name", "created_at", "updated_at", "blocks", "layout"?}; "layout" only when it is
    // not the default single column.
    Json toJson() const;
    // FormatError for anything the JSON form does not allow.
    static CreatorTemplate fromJson(const Json &value);

    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const QList<CreatorIdeaDocumentBlock> &blocks() const { return _f.blocks; }
    const CreatorTemplateLayout &layout() const { return *_f.layout; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    // Blocks compare by id, depth, title, completion, creation time, type, priority and
    // planned date; their text format and table do not count.
    bool operator==(const CreatorTemplate &other) const;

private:
    CreatorTemplateFields _f;
};

// One block as a template stores it: {"depth", "title", "is_completed", "created_at",
// "block_type", "priority", "planned_date"}; its text format and table are not part of it.
Json creatorTemplateBlockJson(const CreatorIdeaDocumentBlock &block);

// A new template id: a random version-4 UUID in canonical lower-case form.
QString newCreatorTemplateId();

} // namespace orvel
