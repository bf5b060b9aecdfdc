#pragma once

#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_platform.h"

#include <vector>

namespace orvel {

// One idea's document blocks, linked platforms and tracked time.
struct CreatorIdeaDetail {
    std::vector<CreatorIdeaTask> tasks{};
    std::vector<CreatorPlatform> platforms{};
    qint64 trackedSeconds = 0;
};

} // namespace orvel
