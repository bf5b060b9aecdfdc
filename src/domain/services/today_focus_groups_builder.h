#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus/today_focus_group.h"
#include "domain/models/task.h"

#include <vector>

namespace orvel {

// The open tasks grouped by platform, else by category (labelled with its path), else
// "Atanmamış"; category groups first, then platform groups, then the unassigned one.
std::vector<TodayFocusGroup> buildTodayFocusGroups(const std::vector<Task> &tasks,
                                                   const std::vector<Category> &categories,
                                                   const std::vector<CreatorPlatform> &platforms);

} // namespace orvel
