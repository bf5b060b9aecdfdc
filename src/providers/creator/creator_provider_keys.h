#pragma once

#include "domain/models/value_hash.h"

#include <QtGlobal>
#include <cstddef>

namespace orvel {

// A page of the content creation workspace: the newest `activeIdeaLimit` active ideas.
struct CreatorWorkspacePageQuery {
    qint64 activeIdeaLimit = 0;

    bool operator==(const CreatorWorkspacePageQuery &other) const = default;
    std::size_t hash() const { return hashOf(activeIdeaLimit); }
};

// The time records an idea's detail shows: the idea and how many entries.
struct CreatorIdeaTimeHistoryQuery {
    qint64 ideaId = 0;
    qint64 count = 0;

    bool operator==(const CreatorIdeaTimeHistoryQuery &other) const = default;
    std::size_t hash() const { return hashCombine(hashOf(ideaId), hashOf(count)); }
};

// The archived ideas, always from the first one; two queries are one key when their page
// sizes agree.
struct CreatorArchivedIdeaPageQuery {
    qint64 offset = 0;
    qint64 pageSize = 0;

    bool operator==(const CreatorArchivedIdeaPageQuery &other) const { return pageSize == other.pageSize; }
    std::size_t hash() const { return hashOf(pageSize); }
};

} // namespace orvel
