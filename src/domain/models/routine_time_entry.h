#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct RoutineTimeEntryFields {
    std::optional<qint64> id{};
    qint64 routineId = 0;
    Instant startedAt{}; // local
    Instant endedAt{};   // local
    qint64 durationSeconds = 0;
    std::optional<qint64> categoryId{};
    std::vector<CreatorPlatformAttribution> platformAttributions{};
    QString note{};
    QString source = QStringLiteral("timer");
    bool operator==(const RoutineTimeEntryFields &other) const = default;
};

// A finished stretch of time tracked on a routine (a row of `routine_time_entries`),
// with the platforms its time is attributed to.
class RoutineTimeEntry {
public:
    explicit RoutineTimeEntry(RoutineTimeEntryFields fields) : _f(std::move(fields)) {}

    // Attribution text that cannot be decoded reads as no attributions.
    static RoutineTimeEntry fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;

    const std::optional<qint64> &id() const { return _f.id; }
    qint64 routineId() const { return _f.routineId; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const std::vector<CreatorPlatformAttribution> &platformAttributions() const { return _f.platformAttributions; }
    const QString &note() const { return _f.note; }
    const QString &source() const { return _f.source; }

    bool operator==(const RoutineTimeEntry &other) const = default;

private:
    RoutineTimeEntryFields _f;
};

} // namespace orvel
