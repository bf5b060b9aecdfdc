#pragma once

#include "domain/models/creator_platform_attribution.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// What a session takes from its target when it starts or is retargeted.
struct FocusTimerStartValues {
    std::optional<qint64> creatorIdeaId{};
    std::optional<qint64> categoryIdAtStart{};
    std::optional<qint64> platformIdAtStart{};
    std::optional<QString> creatorIdeaTitleSnapshot{};
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions{};
};

} // namespace orvel
