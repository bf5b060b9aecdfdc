#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// One of the budget's own categories. The stored normal name stays on the device; the
// receiving side derives its own from the name.
struct CanonicalBudgetCategoryFields {
    QString syncId;
    QString name; // trimmed
    double sortOrder = 0;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalBudgetCategoryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalBudgetCategoryFields &fields);
using CanonicalBudgetCategoryPayload = CanonicalPayloadOf<CanonicalBudgetCategoryFields>;

Json encodeBudgetCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalBudgetCategoryPayload decodeBudgetCategoryPayload(const Json &payload);

} // namespace orvel
