#pragma once

#include "domain/models/task.h"
#include "domain/models/task_category_section.h"

#include <vector>

namespace orvel {

// The root tasks one section of the tasks page shows, with the section.
struct TaskVisibleSection {
    std::vector<Task> roots;
    TaskCategorySection section;
};

} // namespace orvel
