/*
 * Declares the wire form of a saved search, the functions that turn a local row into JSON and
 * inbound JSON into the typed payload, and the map overload for the same fields.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

// A saved search, naming its saved filter by the filter's sync id.
struct CanonicalTaskSavedSearchFields {
    QString syncId;
    QString name;
    QString query;
    // Optional because a search may have no saved filter; the other ids and texts have no absent
    // state.
    std::optional<QString> filterSyncId;
    double sortOrder = 0;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalTaskSavedSearchFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskSavedSearchFields &fields);
using CanonicalTaskSavedSearchPayload = CanonicalPayloadOf<CanonicalTaskSavedSearchFields>;

Json encodeTaskSavedSearchPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskSavedSearchPayload decodeTaskSavedSearchPayload(const Json &payload);

} // namespace orvel
