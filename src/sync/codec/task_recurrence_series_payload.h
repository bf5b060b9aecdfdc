/*
 * Declares the typed form of a recurring task's template and the functions that move it between
 * row, JSON and fields. The struct enforces nothing by itself; the limits noted on its fields are
 * those the decoder checks.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_enums.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// A recurring task's template and schedule.
struct CanonicalTaskRecurrenceSeriesFields {
    QString syncId;
    QString title;
    QString description;
    CanonicalTaskStatus taskStatus = CanonicalTaskStatus::active; // active or planned
    // 1 to 5.
    qint64 priority = 1;
    std::optional<qint64> estimatedMinutes;
    // Null or at least 0, as is estimatedMinutes.
    std::optional<qint64> dueOffsetDays;
    bool isMeaningful = false;
    double sortOrder = 0;
    // At most one of the category and platform ids is set.
    std::optional<QString> categorySyncId;
    std::optional<QString> platformSyncId;
    CanonicalRecurrenceFrequency frequency = CanonicalRecurrenceFrequency::daily;
    // At least 1.
    qint64 interval = 1;
    std::vector<int> weekdays; // ascending ISO weekdays
    QString startDate;
    // Null for an open-ended series, otherwise not before startDate.
    std::optional<QString> endDate;
    // Within startDate and endDate, both included.
    QString currentOccurrenceDate;
    bool isArchived = false;
    Instant createdAt;
    Instant updatedAt;

    // Compares member by member, so a field added to the struct joins the comparison unasked.
    bool operator==(const CanonicalTaskRecurrenceSeriesFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskRecurrenceSeriesFields &fields);
using CanonicalTaskRecurrenceSeriesPayload = CanonicalPayloadOf<CanonicalTaskRecurrenceSeriesFields>;

Json encodeTaskRecurrenceSeriesPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskRecurrenceSeriesPayload decodeTaskRecurrenceSeriesPayload(const Json &payload);

} // namespace orvel
