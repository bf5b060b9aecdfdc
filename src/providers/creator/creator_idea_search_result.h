#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_stats.h"

#include <map>
#include <vector>

namespace orvel {

// The ideas a search found, in the store's order, with the statistics of those ideas only.
struct CreatorIdeaSearchResult {
    std::vector<CreatorContentIdea> ideas{};
    std::map<qint64, CreatorIdeaStats> statsByIdea{};

    // No ideas, no statistics.
    static const CreatorIdeaSearchResult &empty()
    {
        static const CreatorIdeaSearchResult none;
        return none;
    }
};

} // namespace orvel
