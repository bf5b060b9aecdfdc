#pragma once

#include "domain/models/task_tag.h"

#include <QString>
#include <vector>

namespace orvel {

// The tags that share one normalized name, in list order.
struct TaskTagGroup {
    QString normalizedName;
    std::vector<TaskTag> tags;
};

// Identity rules of task tags that every device must apply alike.
class TaskTagIdentity {
public:
    static constexpr int kMaxSyncIdLength = 256;

    // The comparison form of a tag name: trimmed, inner white space runs collapsed to one
    // blank, lower-cased without locale rules. ArgumentError named `name` when blank.
    static QString normalizeName(const QString &name);

    // "task-tag-link-v1:" and the SHA-256 of the trimmed task sync id, NUL and the trimmed
    // tag sync id (81 characters). The task's id comes first; swapping them changes the id.
    static QString relationSyncId(const QString &taskSyncId, const QString &tagSyncId);

    // Groups keyed by each tag's stored normalized name, in order of first appearance.
    static std::vector<TaskTagGroup> groupByNormalizedName(const std::vector<TaskTag> &tags);

private:
    static QString _validateEndpoint(const QString &syncId, const QString &name);
};

} // namespace orvel
