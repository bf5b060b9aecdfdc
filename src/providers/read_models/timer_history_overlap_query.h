#pragma once

#include "core/utils/instant.h"
#include "domain/models/value_hash.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace orvel {

// The span a record being entered or edited covers, and the identity of the record itself
// when it is an edit, so that it does not overlap with itself.
struct TimerHistoryOverlapQuery {
    Instant startedAt{};
    Instant endedAt{};
    std::optional<QString> excludingIdentity{};

    bool operator==(const TimerHistoryOverlapQuery &other) const = default;
    std::size_t hash() const
    {
        return hashCombine(hashCombine(hashOf(startedAt), hashOf(endedAt)), hashOf(excludingIdentity));
    }
};

} // namespace orvel
