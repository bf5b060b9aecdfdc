#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/creator/creator_time_target.h"
#include "domain/models/creator_platform_attribution.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct CreatorTimeEntryFields {
    std::optional<qint64> id{};
    CreatorTimeTarget targetKind = CreatorTimeTarget::idea;
    qint64 targetId = 0; // the idea id, or the block id of a task target
    qint64 ideaId = 0;
    Instant startedAt{}; // local time
    Instant endedAt{};   // local time
    qint64 durationSeconds = 0;
    std::vector<CreatorPlatformAttribution> platformAttributions{};
    // Whether the stored list was exactly "[]"; absent on an entry built in memory.
    std::optional<bool> hasEmptyPlatformSnapshot{};
    QString ideaTitleSnapshot{};
    QString targetTitleSnapshot{};
    QString note{};
    QString source = QStringLiteral("timer");
};

// One tracked span on a content idea or a block of its document; a row of
// `creator_time_entries`.
class CreatorTimeEntry {
public:
    explicit CreatorTimeEntry(CreatorTimeEntryFields fields) : _f(std::move(fields)) {}

    static CreatorTimeEntry fromDatabaseMap(const SqlRow &row);
    // Instants are written as UTC text.
    SqlRow toDatabaseMap() const;

    // The attributions of a stored list; any damage gives an empty list.
    static std::vector<CreatorPlatformAttribution> decodePlatformAttributions(const QString &text);
    // True only for valid JSON that is an empty list: the entry had no platform.
    static bool hasEmptyPlatformSnapshotText(const QString &text);

    const std::optional<qint64> &id() const { return _f.id; }
    CreatorTimeTarget targetKind() const { return _f.targetKind; }
    qint64 targetId() const { return _f.targetId; }
    qint64 ideaId() const { return _f.ideaId; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const std::vector<CreatorPlatformAttribution> &platformAttributions() const { return _f.platformAttributions; }
    const std::optional<bool> &hasEmptyPlatformSnapshot() const { return _f.hasEmptyPlatformSnapshot; }
    const QString &ideaTitleSnapshot() const { return _f.ideaTitleSnapshot; }
    const QString &targetTitleSnapshot() const { return _f.targetTitleSnapshot; }
    const QString &note() const { return _f.note; }
    const QString &source() const { return _f.source; }

private:
    CreatorTimeEntryFields _f;
};

} // namespace orvel
