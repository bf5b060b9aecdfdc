#pragma once

#include <QtGlobal>
#include <unordered_set>
#include <vector>

namespace orvel {

// Whether an id list names one id twice (an order or a selection must not).
inline bool hasRepeatedIds(const std::vector<qint64> &ids)
{
    std::unordered_set<qint64> seen;
    for (qint64 id : ids) {
        if (!seen.insert(id).second)
            return true;
    }
    return false;
}

} // namespace orvel
