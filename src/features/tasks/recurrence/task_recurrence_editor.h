#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/recurrence/recurrence_edit_scope.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

// What the recurrence editor closes with; it stores nothing itself.
struct TaskRecurrenceEditorResult {
    RecurrenceSchedule schedule;
    TaskRecurrenceTemplate taskTemplate;
};

struct TaskRecurrenceEditorInputs {
    std::vector<Category> categories{};
    std::vector<CreatorPlatform> platforms{}; // empty while the creator workspace is off
    Instant defaultStartDay{};
    std::optional<RecurrenceSchedule> initialSchedule{};
    std::optional<TaskRecurrenceTemplate> initialTemplate{};
    bool convertingExistingTask = false;
};

// The form that builds a series' rule and task template: "Tekrarı düzenle" with an initial
// schedule, "Tekrarlı göreve dönüştür" when converting a task, else "Tekrarlı görev". Returns
// at once; `onResult` gets the result, or nothing when the form was cancelled or dismissed.
void showTaskRecurrenceEditor(QWidget *context, const TaskRecurrenceEditorInputs &inputs,
                              std::function<void(std::optional<TaskRecurrenceEditorResult>)> onResult);

// Asks which occurrences a change applies to; the title is `label` + " kapsamı". Nothing when
// dismissed.
void showRecurrenceScopeChooser(QWidget *context, const QString &label,
                                std::function<void(std::optional<RecurrenceEditScope>)> onResult);

} // namespace orvel
