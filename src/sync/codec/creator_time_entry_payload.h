#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/codec/time_entry_rules.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// Time tracked on a content idea ("idea": the target is the idea itself) or on one block of
// its document ("task"), with the titles as they were when it was recorded.
struct CanonicalCreatorTimeEntryFields {
    QString syncId;
    QString targetType;
    QString targetSyncId;
    QString ideaSyncId;
    CanonicalTimerRecord record;
    std::optional<QString> categorySyncId;
    std::vector<CanonicalPlatformAttributionPayload> platformAttributions;
    QString ideaTitleSnapshot;
    QString targetTitleSnapshot;

    bool operator==(const CanonicalCreatorTimeEntryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorTimeEntryFields &fields);
using CanonicalCreatorTimeEntryPayload = CanonicalPayloadOf<CanonicalCreatorTimeEntryFields>;

Json encodeCreatorTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCreatorTimeEntryPayload decodeCreatorTimeEntryPayload(const Json &payload);

} // namespace orvel
