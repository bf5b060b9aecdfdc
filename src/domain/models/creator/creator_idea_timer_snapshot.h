#pragma once

#include "domain/models/creator_platform_attribution.h"

#include <QString>
#include <vector>

namespace orvel {

// What a timer started on an idea takes along: the idea's title and its platforms, each
// with 0 seconds so far.
struct CreatorIdeaTimerSnapshot {
    std::vector<CreatorPlatformAttribution> platforms{};
    QString title{};
};

} // namespace orvel
