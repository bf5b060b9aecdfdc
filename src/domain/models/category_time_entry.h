/*
 * Models a finished stretch of tracked time as a value with read access only. There is no method
 * for edited copies, so a correction means building a new entry from fields. Start, end and
 * duration are kept side by side, and whoever fills the fields has to make them agree.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CategoryTimeEntryFields {
    std::optional<qint64> id{};
    // The default 0 is only a placeholder; the constructor does not check that a category was set.
    qint64 categoryId = 0;
    Instant startedAt{}; // local
    Instant endedAt{};   // local
    // Independent of the two times: changing one of them does not adjust it.
    qint64 durationSeconds = 0;
    QString note{};
    QString source = QStringLiteral("timer");
    bool operator==(const CategoryTimeEntryFields &other) const = default;
};

// A finished stretch of time tracked directly on a category (a row of `category_time_entries`).
class CategoryTimeEntry {
public:
    explicit CategoryTimeEntry(CategoryTimeEntryFields fields) : _f(std::move(fields)) {}

    static CategoryTimeEntry fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;

    const std::optional<qint64> &id() const { return _f.id; }
    qint64 categoryId() const { return _f.categoryId; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const QString &note() const { return _f.note; }
    const QString &source() const { return _f.source; }

    // The id takes part, so an entry before insert and the one read back are unequal.
    bool operator==(const CategoryTimeEntry &other) const = default;

private:
    CategoryTimeEntryFields _f;
};

} // namespace orvel
