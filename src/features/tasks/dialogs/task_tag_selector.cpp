/*
 * Hands showOrvelDialog a builder that constructs the selector once it gets the dialog root and
 * the pop callback. The builder holds its own copies of the operations, ids and tags, so the
 * references passed in need not outlive this call.
 */
#include "features/tasks/dialogs/task_tag_selector.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/tasks/dialogs/task_tag_selector_dialog.h"

namespace orvel {

void showTaskTagSelectorDialog(QWidget *context, TaskTagSelectorOperations operations,
                               const std::set<QString> &selectedSyncIds, const std::vector<TaskTag> &tags,
                               std::function<void(std::optional<TaskTagSelection>)> onResult)
{
    const DialogBuilder<TaskTagSelection> build = [operations = std::move(operations), selectedSyncIds,
                                                   tags](QWidget *root, DialogPop<TaskTagSelection> pop) {
        return new TaskTagSelectorDialog(root, operations, selectedSyncIds, tags, std::move(pop));
    };
    showOrvelDialog<TaskTagSelection>(context, build, std::move(onResult));
}

} // namespace orvel
