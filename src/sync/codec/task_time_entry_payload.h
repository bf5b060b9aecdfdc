#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/codec/time_entry_rules.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

// Time tracked on a task, at most one of a category and a creator platform beside it.
struct CanonicalTaskTimeEntryFields {
    QString syncId;
    QString taskSyncId;
    CanonicalTimerRecord record;
    std::optional<QString> categorySyncId;
    std::optional<QString> platformSyncId;

    bool operator==(const CanonicalTaskTimeEntryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskTimeEntryFields &fields);
using CanonicalTaskTimeEntryPayload = CanonicalPayloadOf<CanonicalTaskTimeEntryFields>;

Json encodeTaskTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskTimeEntryPayload decodeTaskTimeEntryPayload(const Json &payload);

} // namespace orvel
