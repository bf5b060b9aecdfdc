#pragma once

#include "domain/models/task_tag.h"

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QWidget;

namespace orvel {

// The tags chosen in the selector, by sync id.
struct TaskTagSelection {
    std::set<QString> syncIds;
};

// What the selector does at once while it is open. Each throws an exception of our family
// whose message the selector shows when the operation fails.
struct TaskTagSelectorOperations {
    // The created tag, or nothing when the name made none.
    std::function<std::optional<TaskTag>(const QString &name)> create;
    std::function<void(const QString &survivorSyncId, const std::set<QString> &mergedSyncIds)> merge;
};

// "Görev etiketleri": the tags grouped by normalised name, creating and merging live. Returns at
// once; `onResult` gets the selection, or nothing when cancelled or dismissed.
void showTaskTagSelectorDialog(QWidget *context, TaskTagSelectorOperations operations,
                               const std::set<QString> &selectedSyncIds, const std::vector<TaskTag> &tags,
                               std::function<void(std::optional<TaskTagSelection>)> onResult);

} // namespace orvel
