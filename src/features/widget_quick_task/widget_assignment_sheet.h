#pragma once

#include "features/widget_quick_task/widget_category_rows.h"
#include "features/widget_quick_task/widget_task_assignment.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

// The quick-task window's sheet that picks where the new task goes: "Atanmamış", the category
// tree under "Kategoriler" and the platforms under "Platformlar", the current one checked. It
// sits at the foot of the window over 78 % of its height. A row is keyed in the list's model
// (`keyRole`): "widget-quick-task-assignment-none", "…-category-<id>", "…-platform-<id>", the
// two headings "…-categories" and "…-platforms".
namespace widget_assignment_sheet {
inline constexpr int keyRole = Qt::UserRole + 1;
} // namespace widget_assignment_sheet

// Opens the sheet over `context`; `picked` gets the chosen assignment, or nothing when the sheet
// was dismissed.
QDialog *showWidgetAssignmentSheet(QWidget *context, const std::vector<WidgetCategoryRow> &categories,
                                   const std::vector<CreatorPlatform> &platforms, const WidgetTaskAssignment &current,
                                   std::function<void(std::optional<WidgetTaskAssignment>)> picked);

} // namespace orvel
