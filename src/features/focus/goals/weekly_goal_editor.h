#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus_weekly_goal.h"

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the weekly goal editor opens on.
struct WeeklyGoalEditorInput {
    FocusWeeklyGoal goal;
    std::vector<Category> categories;       // every category, deleted ones included
    std::vector<CreatorPlatform> platforms; // empty while the creator workspace is off
    bool creatorEnabled = false;
    bool editingTarget = true; // false: the limit
};

// Opens the editor of the target half or the limit half of a week's goal over the window of
// `context`. It stores nothing: `onResult` gets the changed goal on "Kaydet", nothing on "Vazgeç"
// or a dismissal. Named "focus-weekly-goal-editor"; its fields "focus-weekly-editor-hours",
// "-minutes" ("-limit-hours", "-limit-minutes" for the limit), its selections
// "focus-weekly-editor-categories", "-platforms" ("-limit-categories", "-limit-platforms") and
// its buttons "focus-weekly-editor-cancel" and "-save".
QDialog *showWeeklyGoalEditor(QWidget *context, WeeklyGoalEditorInput input,
                              std::function<void(std::optional<FocusWeeklyGoal>)> onResult);

} // namespace orvel
