/*
 * Declares the typed form of a budget subscription and the functions that carry it between a local
 * row, a payload and a canonical map.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A recurring monthly or yearly charge in minor units.
struct CanonicalBudgetSubscriptionFields {
    QString syncId;
    QString name;
    // Starts at the smallest amount the encoder and decoder accept.
    qint64 amountMinor = 1;
    QString billingCycle; // "monthly" or "yearly"
    QString nextBillingDate;
    QString category; // trimmed
    QString note;
    bool isActive = true;
    Instant createdAt;

    bool operator==(const CanonicalBudgetSubscriptionFields &) const = default;
};

// CanonicalPayloadOf::toMap finds this overload through the type of its argument, so it must stay
// in the same namespace as the fields.
Json canonicalPayloadMap(const CanonicalBudgetSubscriptionFields &fields);
using CanonicalBudgetSubscriptionPayload = CanonicalPayloadOf<CanonicalBudgetSubscriptionFields>;

Json encodeBudgetSubscriptionPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalBudgetSubscriptionPayload decodeBudgetSubscriptionPayload(const Json &payload);

} // namespace orvel
