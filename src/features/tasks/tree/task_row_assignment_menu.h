#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/task.h"

#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace orvel {

// The assignment chip's menu for `task`, keyed "task-category-" + its id: "Atanmamış", the
// category tree and the platforms, the current one checked. Every line that can be chosen is
// an action whose data is its value; choosing it calls `chosen` with that value. The menu
// deletes itself when it closes.
QMenu *createTaskAssignmentMenu(const Task &task, const std::vector<Category> &categories,
                                const std::vector<CreatorPlatform> &platforms, QWidget *parent,
                                std::function<void(const QString &value)> chosen);

} // namespace orvel
