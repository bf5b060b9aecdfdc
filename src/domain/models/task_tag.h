#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// A tag that tasks can carry. It is known across devices by its sync id and matched by
// its normalised name, so names differing only in case or spacing denote one tag.
class TaskTag {
public:
    // Trims the sync id, collapses white space in the name and lower-cases it for matching.
    // Throws ArgumentError, naming the argument and carrying the value as given, for a
    // blank or over-long (256 code units) sync id, a blank name, a sort order that is not
    // finite, or an update before the creation.
    TaskTag(const QString &syncId, const QString &name, double sortOrder, Instant createdAt, Instant updatedAt);

    const QString &syncId() const { return _syncId; }
    const QString &displayName() const { return _displayName; }
    const QString &normalizedName() const { return _normalizedName; }
    double sortOrder() const { return _sortOrder; }
    const Instant &createdAt() const { return _createdAt; }
    const Instant &updatedAt() const { return _updatedAt; }

    bool operator==(const TaskTag &other) const = default;

private:
    QString _syncId;
    QString _displayName;
    QString _normalizedName;
    double _sortOrder;
    Instant _createdAt;
    Instant _updatedAt;
};

} // namespace orvel
