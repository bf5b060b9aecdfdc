#pragma once

#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "domain/models/creator/creator_idea_block_type.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {

struct EditorRowFields {
    int localKey = 0;
    std::optional<qint64> id{};
    int depth = 0;
    QString title{};
    bool isCompleted = false;
    Instant createdAt{};
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    int priority = 3;
    std::optional<Instant> plannedDate{};
    DocumentTextFormat textFormat{};
    std::optional<DocumentTable> table{};

    bool operator==(const EditorRowFields &other) const = default;
};

// Unset keeps a field; `id` and `table` are cleared by null.
struct EditorRowChanges {
    Nullable<qint64> id{};
    std::optional<int> depth{};
    std::optional<QString> title{};
    std::optional<bool> isCompleted{};
    std::optional<CreatorIdeaBlockType> blockType{};
    std::optional<int> priority{};
    std::optional<DocumentTextFormat> textFormat{};
    Nullable<DocumentTable> table{};
};

// One block row of a document column. Immutable and cheap to copy: copies share one
// object, which is what "the same row" means to layouts and caches (isSameObject).
class EditorRow {
public:
    explicit EditorRow(EditorRowFields fields);

    int localKey() const { return _d->fields.localKey; }
    // The name the layouts and table views use for the local key.
    int key() const { return _d->fields.localKey; }
    const std::optional<qint64> &id() const { return _d->fields.id; }
    int depth() const { return _d->fields.depth; }
    const QString &title() const { return _d->fields.title; }
    bool isCompleted() const { return _d->fields.isCompleted; }
    const Instant &createdAt() const { return _d->fields.createdAt; }
    CreatorIdeaBlockType blockType() const { return _d->fields.blockType; }
    bool isTodo() const { return _d->fields.blockType == CreatorIdeaBlockType::todo; }
    int priority() const { return _d->fields.priority; }
    const std::optional<Instant> &plannedDate() const { return _d->fields.plannedDate; }
    const DocumentTextFormat &textFormat() const { return _d->fields.textFormat; }
    const DocumentBlockStyle &blockStyle() const { return _d->fields.textFormat.style().block(); }
    const std::optional<DocumentTable> &table() const { return _d->fields.table; }
    const EditorRowFields &fields() const { return _d->fields; }

    // `localKey`, `createdAt` and `plannedDate` never change through a copy.
    EditorRow copyWith(const EditorRowChanges &changes) const;

    // Whether this row object's title and format already passed the per-row checks; rows
    // are immutable, so a check never needs repeating on every keystroke.
    bool isTextChecked() const { return _d->textChecked; }
    void markTextChecked() const { _d->textChecked = true; }

    bool isSameObject(const EditorRow &other) const { return _d == other._d; }
    // The shared object's address: equal for copies of one row, for identity sets.
    const void *identity() const { return _d.get(); }
    bool operator==(const EditorRow &other) const { return _d == other._d || _d->fields == other._d->fields; }

private:
    struct Shared {
        EditorRowFields fields;
        mutable bool textChecked = false;
    };
    std::shared_ptr<const Shared> _d;
};

size_t qHash(const EditorRow &row, size_t seed = 0);

} // namespace orvel

#include "editor/controller/editor_chunked_rows.h"
