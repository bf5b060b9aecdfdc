/*
 * Declares the decoded fields and the codec functions for time entries owned by a category or a
 * creator platform. Encoders take a local row and a resolver for the owner's sync id; decoders
 * take JSON and return a payload object around the fields.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/codec/time_entry_rules.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// Time tracked directly on a category.
struct CanonicalCategoryTimeEntryFields {
    QString syncId;
    // Keep this after syncId and before record, since the decoder fills the members by position.
    QString categorySyncId;
    CanonicalTimerRecord record;

    // Compares both ids and the whole record, so a member added later joins the comparison by
    // itself.
    bool operator==(const CanonicalCategoryTimeEntryFields &) const = default;
};

// Time tracked on a creator platform.
struct CanonicalPlatformTimeEntryFields {
    QString syncId;
    QString platformSyncId;
    CanonicalTimerRecord record;

    bool operator==(const CanonicalPlatformTimeEntryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCategoryTimeEntryFields &fields);
Json canonicalPayloadMap(const CanonicalPlatformTimeEntryFields &fields);
using CanonicalCategoryTimeEntryPayload = CanonicalPayloadOf<CanonicalCategoryTimeEntryFields>;
using CanonicalPlatformTimeEntryPayload = CanonicalPayloadOf<CanonicalPlatformTimeEntryFields>;

Json encodeCategoryTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodePlatformTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCategoryTimeEntryPayload decodeCategoryTimeEntryPayload(const Json &payload);
CanonicalPlatformTimeEntryPayload decodePlatformTimeEntryPayload(const Json &payload);

} // namespace orvel
