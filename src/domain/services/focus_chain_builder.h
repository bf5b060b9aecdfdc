#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_chain.h"
#include "domain/models/focus/focus_chain_entry.h"

#include <chrono>
#include <optional>
#include <vector>

namespace orvel {

// Joins sessions on the same target that start at most `maxGap` after the chain's
// latest end; sessions are clipped to the window and chained in start order.
class FocusChainBuilder {
public:
    explicit FocusChainBuilder(std::chrono::microseconds maxGap) : _maxGap(maxGap) {}

    std::chrono::microseconds maxGap() const { return _maxGap; }
    std::vector<FocusChain> build(const std::vector<FocusChainEntry> &entries, const Instant &now,
                                  const Instant &windowStart) const;

private:
    std::chrono::microseconds _maxGap;
};

namespace detail {
// The entry cut to the window with proportional seconds; none when nothing is left.
std::optional<FocusChainEntry> clipFocusChainEntry(const FocusChainEntry &entry, const Instant &windowStart,
                                                   const Instant &windowEnd);
} // namespace detail

} // namespace orvel
