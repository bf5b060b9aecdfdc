#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

// One item of the device inventory.
struct CanonicalCreatorDeviceFields {
    QString syncId;
    QString name; // trimmed
    std::optional<QString> dueDate;
    std::optional<QString> receivedDate;
    std::optional<QString> categorySyncId;
    Instant createdAt;

    bool operator==(const CanonicalCreatorDeviceFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorDeviceFields &fields);
using CanonicalCreatorDevicePayload = CanonicalPayloadOf<CanonicalCreatorDeviceFields>;

// A `creator_devices` row to its payload, the category's local id turned into its sync id.
// Throws CanonicalPayloadCodecException.
Json encodeCreatorDevicePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalCreatorDevicePayload decodeCreatorDevicePayload(const Json &payload);

} // namespace orvel
