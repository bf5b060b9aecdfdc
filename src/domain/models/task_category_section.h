#pragma once

#include "domain/models/category.h"
#include "domain/models/task.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// One section of the tasks page: a category of the hierarchy (indented by depth), the
// tasks without category, or a section with a fixed title.
struct TaskCategorySection {
    std::optional<Category> category{};
    qint64 depth = 0;
    std::vector<Task> tasks{}; // root tasks in display order
    std::optional<QString> title{};
};

// A section whose root tasks are pointers into the list it was built from (its `tasks` stay
// empty), for a caller that keeps that list and shows many sections over it.
struct TaskCategorySectionRoots {
    std::vector<const Task *> roots{};
    TaskCategorySection section{};
};

} // namespace orvel
