#pragma once

#include "domain/models/value_hash.h"

#include <QtGlobal>
#include <cstddef>

namespace orvel {

// One page of the trash: the offset of its first root task and the number of roots per page.
struct ArchivedTaskPageQuery {
    qint64 offset = 0;
    qint64 pageSize = 50;

    bool operator==(const ArchivedTaskPageQuery &other) const = default;
    std::size_t hash() const { return hashCombine(hashOf(offset), hashOf(pageSize)); }
};

} // namespace orvel
