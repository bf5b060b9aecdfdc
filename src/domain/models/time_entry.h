/*
 * Keeps a tracked stretch of time in a plain field struct, wrapped by a class that gives read
 * access only. Changing an entry means building another from a full set of fields.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct TimeEntryFields {
    std::optional<qint64> id{};
    qint64 taskId = 0;
    Instant startedAt{}; // local
    Instant endedAt{};   // local
    // Carried as its own value and not derived from the two instants.
    qint64 durationSeconds = 0;
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    QString note{};
    // The same word fromDatabaseMap uses as its fallback for the source column.
    QString source = QStringLiteral("timer");
    bool operator==(const TimeEntryFields &other) const = default;
};

// A finished stretch of time tracked on a task (a row of `time_entries`).
class TimeEntry {
public:
    explicit TimeEntry(TimeEntryFields fields) : _f(std::move(fields)) {}

    static TimeEntry fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;

    // The accessors that return references point into this entry, so they must not outlive it.
    const std::optional<qint64> &id() const { return _f.id; }
    qint64 taskId() const { return _f.taskId; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const std::optional<qint64> &platformId() const { return _f.platformId; }
    const QString &note() const { return _f.note; }
    const QString &source() const { return _f.source; }

    // The id counts too, so an entry without one differs from its stored row.
    bool operator==(const TimeEntry &other) const = default;

private:
    TimeEntryFields _f;
};

} // namespace orvel
