#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// An income or expense in minor units; its budget category is named by text.
struct CanonicalBudgetEntryFields {
    QString syncId;
    QString entryType; // "income" or "expense"
    QString title;
    qint64 amountMinor = 0;
    QString category; // trimmed
    QString entryDate;
    QString note;
    Instant createdAt;

    bool operator==(const CanonicalBudgetEntryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalBudgetEntryFields &fields);
using CanonicalBudgetEntryPayload = CanonicalPayloadOf<CanonicalBudgetEntryFields>;

Json encodeBudgetEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalBudgetEntryPayload decodeBudgetEntryPayload(const Json &payload);

} // namespace orvel
