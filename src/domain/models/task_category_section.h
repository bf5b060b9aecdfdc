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

} // namespace orvel
