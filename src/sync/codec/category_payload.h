/*
 * Declares the typed form of a category payload and the functions that convert between it, a
 * database row and JSON.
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

struct CanonicalCategoryFields {
    QString syncId;
    QString name;
    // None for a category without a parent; the map still writes the key in that case.
    std::optional<QString> parentSyncId;
    Instant createdAt;
    double sortOrder = 0;
    qint64 priority = 0;
    bool isDeleted = false;

    // Compares the members one by one, so a member added above takes part in equality without
    // further change.
    bool operator==(const CanonicalCategoryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCategoryFields &fields);
using CanonicalCategoryPayload = CanonicalPayloadOf<CanonicalCategoryFields>;

// A `categories` row to its payload; a deleted category travels with is_deleted true.
Json encodeCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCategoryPayload decodeCategoryPayload(const Json &payload);

} // namespace orvel
