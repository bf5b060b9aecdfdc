#pragma once

#include "domain/models/creator/creator_content_idea.h"

#include <map>
#include <vector>

namespace orvel {

// The newest archived ideas, read with a growing limit.
struct CreatorArchivedIdeaPage {
    std::vector<CreatorContentIdea> ideas{};
    std::map<qint64, qint64> secondsByIdea{}; // ideas without time entries have no key
    qint64 archivedCount = 0;                 // all archived ideas
    bool hasMore = false;
};

} // namespace orvel
