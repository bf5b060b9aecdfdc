#pragma once

#include "domain/models/task.h"

#include <vector>

namespace orvel {

// One page of the trash: each root followed by its archived descendants.
struct ArchivedTaskPage {
    std::vector<Task> tasks{};
    bool hasMore = false; // more roots follow this page
};

} // namespace orvel
