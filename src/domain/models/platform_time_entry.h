#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct PlatformTimeEntryFields {
    std::optional<QString> syncId{};
    qint64 platformId = 0;
    Instant startedAt{}; // local
    Instant endedAt{};   // local
    qint64 durationSeconds = 0;
    QString note{};
    QString source = QStringLiteral("timer");
    bool operator==(const PlatformTimeEntryFields &other) const = default;
};

// A finished stretch of time tracked on a creator platform (a row of
// `platform_time_entries`). It is known by its sync id; the row id is not kept.
class PlatformTimeEntry {
public:
    explicit PlatformTimeEntry(PlatformTimeEntryFields fields) : _f(std::move(fields)) {}

    // A real `duration_seconds` is truncated toward zero.
    static PlatformTimeEntry fromDatabaseMap(const SqlRow &row);
    // `sync_id` only when one is held.
    SqlRow toDatabaseMap() const;

    const std::optional<QString> &syncId() const { return _f.syncId; }
    qint64 platformId() const { return _f.platformId; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const QString &note() const { return _f.note; }
    const QString &source() const { return _f.source; }

    bool operator==(const PlatformTimeEntry &other) const = default;

private:
    PlatformTimeEntryFields _f;
};

} // namespace orvel
