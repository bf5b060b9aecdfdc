#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// One change pulled from the sync server. The transport reads it from the wire strictly
// (syncChangeFromJson); the recovery stores keep it as `toJson` writes it.
struct SyncChange {
    QString syncId;
    QString entityType;
    QString entityKey;
    QString operation; // "upsert" or "delete"
    Instant clientChangedAt;
    Json payload; // an object; null for a delete
    qint64 serverEventId = 0;
    std::optional<QString> sourceDeviceId{};
    std::optional<QString> sourceRequestId{};

    bool isDelete() const { return operation == QStringLiteral("delete"); }

    bool operator==(const SyncChange &) const = default;

    // The wire object, keys in wire order, the change instant as UTC ISO-8601 text.
    Json toJson() const;
};

} // namespace orvel
