#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

// A publishing platform.
struct CanonicalCreatorPlatformFields {
    QString syncId;
    QString name; // trimmed
    qint64 priority = 1;
    Instant createdAt;

    bool operator==(const CanonicalCreatorPlatformFields &) const = default;
};

// A weekly or monthly target on one platform. Progress never travels with the goal: each
// change of it is an event of its own.
struct CanonicalCreatorPlatformGoalFields {
    QString syncId;
    QString platformSyncId;
    QString name; // trimmed
    QString period; // "weekly" or "monthly"
    qint64 targetCount = 1;
    std::optional<QString> routineSyncId;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalCreatorPlatformGoalFields &) const = default;
};

// One signed change of a goal's progress in the period that starts on `periodStart`.
struct CanonicalCreatorPlatformGoalProgressEventFields {
    QString syncId;
    QString goalSyncId;
    QString periodStart; // "YYYY-MM-DD"
    qint64 delta = 0;
    Instant createdAt;

    bool operator==(const CanonicalCreatorPlatformGoalProgressEventFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorPlatformFields &fields);
Json canonicalPayloadMap(const CanonicalCreatorPlatformGoalFields &fields);
Json canonicalPayloadMap(const CanonicalCreatorPlatformGoalProgressEventFields &fields);
using CanonicalCreatorPlatformPayload = CanonicalPayloadOf<CanonicalCreatorPlatformFields>;
using CanonicalCreatorPlatformGoalPayload = CanonicalPayloadOf<CanonicalCreatorPlatformGoalFields>;
using CanonicalCreatorPlatformGoalProgressEventPayload =
    CanonicalPayloadOf<CanonicalCreatorPlatformGoalProgressEventFields>;

// Rows of `creator_platforms`, `creator_platform_goals` and
// `creator_platform_goal_progress_events` to their payloads; throw
// CanonicalPayloadCodecException.
Json encodeCreatorPlatformPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorPlatformGoalPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorPlatformGoalProgressEventPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throw CanonicalPayloadDecoderException.
CanonicalCreatorPlatformPayload decodeCreatorPlatformPayload(const Json &payload);
CanonicalCreatorPlatformGoalPayload decodeCreatorPlatformGoalPayload(const Json &payload);
CanonicalCreatorPlatformGoalProgressEventPayload decodeCreatorPlatformGoalProgressEventPayload(const Json &payload);

} // namespace orvel
