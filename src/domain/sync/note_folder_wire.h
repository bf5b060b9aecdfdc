#pragma once

#include "core/utils/json.h"
#include "domain/sync/notes_wire_fields.h"

#include <QString>
#include <optional>

namespace orvel {

// A note folder as it travels between devices. A value that exists is valid and fits the
// notes budget: fromJson is the only way to make one.
class NoteFolderWire {
public:
    // Exactly the seven folder keys by the notes wire rules, a parent other than the
    // folder itself; FormatError notesWireError() otherwise.
    static NoteFolderWire fromJson(const Json &value);

    const QString &syncId() const { return _syncId; }
    const QString &name() const { return _name; }
    const std::optional<QString> &parentSyncId() const { return _parentSyncId; }
    const Instant &createdAt() const { return _times.createdAt; }
    const Instant &updatedAt() const { return _times.updatedAt; }
    const std::optional<Instant> &trashedAt() const { return _times.trashedAt; }

    // The canonical payload: keys in wire order, instants in UTC with "Z".
    Json toJson() const;

private:
    NoteFolderWire() = default;

    QString _syncId;
    QString _name;
    std::optional<QString> _parentSyncId;
    notes_wire::Times _times;
};

} // namespace orvel
