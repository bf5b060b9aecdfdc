#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The creator workspace's documents addressed by a text key: "templates" (the template
// library), "layout:" + idea id (the column layout of that idea's document) and
// "editor-position:" + idea id (where this device's editor last was in it).
class CreatorWorkspaceStore {
public:
    virtual ~CreatorWorkspaceStore() = default;

    // The document for the key, or none.
    virtual std::optional<Json> read(const QString &key) = 0;
    // Writes `value` when what is stored still matches `expected` (what the caller last read
    // for the key); throws on a conflict or invalid content, and then nothing is written.
    virtual void write(const QString &key, const Json &value, const std::optional<Json> &expected) = 0;
    // Throws what writing this layout would throw for a missing idea or invalid content,
    // without comparing with a stored layout and without writing.
    virtual void validateLayout(qint64 ideaId, const Json &value) = 0;
};

} // namespace orvel
