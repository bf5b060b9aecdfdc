/*
 * Holds a finished chain: its bounds, its totals and its merged segments. The constructor stores
 * the values as given, so whoever builds a chain must keep the totals in line with the segments.
 */
#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_chain_segment.h"

#include <vector>

namespace orvel {

// A block of uninterrupted work on one target.
class FocusChain {
public:
    FocusChain(Instant start, Instant end, qint64 trackedSeconds, qint64 gapSeconds,
               std::vector<FocusChainSegment> segments)
        : _start(start), _end(end), _trackedSeconds(trackedSeconds), _gapSeconds(gapSeconds),
          _segments(std::move(segments))
    {
    }

    const Instant &start() const { return _start; }
    const Instant &end() const { return _end; }
    qint64 trackedSeconds() const { return _trackedSeconds; }
    // The non-negative gaps between the joined sessions, in whole seconds.
    qint64 gapSeconds() const { return _gapSeconds; }
    const std::vector<FocusChainSegment> &segments() const { return _segments; }
    // Measured between the two ends rather than summed from tracked and gap seconds: a chain from
    // 10:00 to 11:00 spans 3600 whatever the totals say.
    qint64 spanSeconds() const { return _start.secondsUntil(_end); }

    bool operator==(const FocusChain &other) const = default;

private:
    Instant _start;
    Instant _end;
    qint64 _trackedSeconds;
    qint64 _gapSeconds;
    std::vector<FocusChainSegment> _segments;
};

} // namespace orvel
