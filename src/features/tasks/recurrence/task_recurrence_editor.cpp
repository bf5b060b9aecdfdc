/*
 * Opens the recurrence form by wrapping its construction in a builder and handing that, with the
 * caller's callback, to the shared dialog opener.
 */
#include "features/tasks/recurrence/task_recurrence_editor.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/tasks/recurrence/task_recurrence_editor_dialog.h"

namespace orvel {

void showTaskRecurrenceEditor(QWidget *context, const TaskRecurrenceEditorInputs &inputs,
                              std::function<void(std::optional<TaskRecurrenceEditorResult>)> onResult)
{
    // `inputs` is captured by value, so the builder owns its data and does not depend on the
    // caller's reference.
    const DialogBuilder<TaskRecurrenceEditorResult> build = [inputs](QWidget *root,
                                                                     DialogPop<TaskRecurrenceEditorResult> pop) {
        return new TaskRecurrenceEditorDialog(root, inputs, std::move(pop));
    };
    showOrvelDialog<TaskRecurrenceEditorResult>(context, build, std::move(onResult));
}

} // namespace orvel
