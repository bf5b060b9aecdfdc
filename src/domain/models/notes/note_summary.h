#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/notes/note_list_cursor.h"

#include <QString>
#include <optional>

namespace orvel {

struct NoteSummaryFields {
    QString id{};
    QString title{};
    std::optional<QString> folderId{}; // none: at the root
    qint64 revision = 1;
    Instant createdAt{};
    Instant updatedAt{};
    std::optional<Instant> trashedAt{};
    std::optional<QString> searchExcerpt{}; // only in search results

    bool operator==(const NoteSummaryFields &other) const = default;
};

// A note without its content. Its id, revision and creation time are the identity a
// change names as the state it expects.
class NoteSummary {
public:
    explicit NoteSummary(NoteSummaryFields fields) : _fields(std::move(fields)) {}

    const QString &id() const { return _fields.id; }
    const QString &title() const { return _fields.title; }
    const std::optional<QString> &folderId() const { return _fields.folderId; }
    qint64 revision() const { return _fields.revision; }
    const Instant &createdAt() const { return _fields.createdAt; }
    const Instant &updatedAt() const { return _fields.updatedAt; }
    const std::optional<Instant> &trashedAt() const { return _fields.trashedAt; }
    const std::optional<QString> &searchExcerpt() const { return _fields.searchExcerpt; }

    NoteListCursor cursor() const { return {_fields.updatedAt, _fields.id}; }

    // From a note_documents row (and the optional `search_excerpt` column); a value of
    // another type or a time that does not parse fails the read.
    static NoteSummary fromDatabaseMap(const SqlRow &row);

    bool operator==(const NoteSummary &other) const = default;

private:
    NoteSummaryFields _fields;
};

} // namespace orvel
