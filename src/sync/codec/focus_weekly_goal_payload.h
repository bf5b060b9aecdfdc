#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// The focus goal of one week. Its sync id is "focus-week:" and the Monday it starts on, so
// two devices that set a goal for the same week write the same entity.
struct CanonicalFocusWeeklyGoalFields {
    QString syncId;
    QString weekStart;
    qint64 targetSeconds = 0;
    qint64 limitSeconds = 0;
    std::vector<QString> categorySyncIds; // each list ascending, distinct
    std::vector<QString> platformSyncIds;
    std::vector<QString> limitCategorySyncIds;
    std::vector<QString> limitPlatformSyncIds;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalFocusWeeklyGoalFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalFocusWeeklyGoalFields &fields);
using CanonicalFocusWeeklyGoalPayload = CanonicalPayloadOf<CanonicalFocusWeeklyGoalFields>;

Json encodeFocusWeeklyGoalPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalFocusWeeklyGoalPayload decodeFocusWeeklyGoalPayload(const Json &payload);

} // namespace orvel
