/*
 * Joins time entries into chains of work on one target with short enough gaps. Entries are cut to
 * the window from `windowStart` to `now`, sorted by start, then taken in one pass that either
 * extends the open chain or freezes it and starts another. The sort must come first, as each entry
 * is compared with the open chain alone.
 */
#include "domain/services/focus_chain_builder.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

namespace {


// The chain being built. Every entry it takes is merged into its last segment, so the end and the
// sums change while the start stays that of the first entry.
class MutableFocusChain {
public:
    explicit MutableFocusChain(const FocusChainEntry &first)
        : _start(first.startedAt()), _end(first.endedAt()), _trackedSeconds(first.durationSeconds()),
          _segments{FocusChainSegment(first.fields())}
    {
    }

    const Instant &end() const { return _end; }
    const FocusChainSegment &lastSegment() const { return _segments.back(); }

    void add(const FocusChainEntry &entry, qint64 gapMicroseconds)
    {
        // Each gap is cut to whole seconds before it is added: two gaps of 1.5 s add 2, not 3.
        _gapSeconds += gapMicroseconds / 1000000;
        _trackedSeconds += entry.durationSeconds();
        // An entry can lie wholly inside an earlier one, so the end must not move back.
        _end = later(_end, entry.endedAt());
        FocusChainEntryFields merged = _segments.back().fields();
        merged.endedAt = later(merged.endedAt, entry.endedAt());
        merged.durationSeconds += entry.durationSeconds();
        if (!merged.parentIdeaId)
            merged.parentIdeaId = entry.parentIdeaId();
        _segments.back() = FocusChainSegment(std::move(merged));
    }

    FocusChain freeze() const { return FocusChain(_start, _end, _trackedSeconds, _gapSeconds, _segments); }

private:
    Instant _start;
    Instant _end;
    qint64 _trackedSeconds;
    qint64 _gapSeconds = 0;
    std::vector<FocusChainSegment> _segments;
};

} // namespace

std::optional<FocusChainEntry> detail::clipFocusChainEntry(const FocusChainEntry &entry, const Instant &windowStart,
                                                   const Instant &windowEnd)
{
    const Instant start = later(entry.startedAt(), windowStart);
    const Instant end = earlier(entry.endedAt(), windowEnd);
    const qint64 span = entry.startedAt().secondsUntil(entry.endedAt());
    if (!end.isAfter(start) || entry.durationSeconds() <= 0 || span <= 0)
        return std::nullopt;
    qint64 seconds = entry.durationSeconds();
    const qint64 clippedSpan = start.secondsUntil(end);
    // Tracked time may be shorter than the span, so a cut entry keeps its proportion: 1800 s
    // tracked over a span of 3600 s, of which 1200 s lie in the window, becomes 600 s.
    if (clippedSpan < span)
        seconds = roundHalfAwayFromZero(double(seconds) * double(clippedSpan) / double(span));
    if (seconds <= 0)
        return std::nullopt;
    FocusChainEntryFields fields = entry.fields();
    fields.startedAt = start;
    fields.endedAt = end;
    fields.durationSeconds = seconds;
    return FocusChainEntry(std::move(fields));
}

std::vector<FocusChain> FocusChainBuilder::build(const std::vector<FocusChainEntry> &entries, const Instant &now,
                                                 const Instant &windowStart) const
{
    if (!now.isAfter(windowStart))
        return {};
    std::vector<FocusChainEntry> clipped;
    for (const FocusChainEntry &entry : entries) {
        if (std::optional<FocusChainEntry> inWindow = detail::clipFocusChainEntry(entry, windowStart, now))
            clipped.push_back(std::move(*inWindow));
    }
    std::stable_sort(clipped.begin(), clipped.end(), [](const FocusChainEntry &a, const FocusChainEntry &b) {
        if (!a.startedAt().isAtSameMomentAs(b.startedAt()))
            return a.startedAt().isBefore(b.startedAt());
        return a.endedAt().isBefore(b.endedAt());
    });
    if (clipped.empty())
        return {};

    std::vector<FocusChain> chains;
    MutableFocusChain chain(clipped.front());
    for (std::size_t i = 1; i < clipped.size(); ++i) {
        const FocusChainEntry &entry = clipped[i];
        const qint64 gap = chain.end().microsecondsUntil(entry.startedAt());
        // Overlapping entries have a negative gap, which is added as 0 so that it cannot shrink
        // the sum. Another target ends the chain even without a gap.
        if (entry.targetKey() == chain.lastSegment().targetKey() && gap <= _maxGap.count()) {
            chain.add(entry, std::max<qint64>(gap, 0));
        } else {
            chains.push_back(chain.freeze());
            chain = MutableFocusChain(entry);
        }
    }
    // The loop freezes a chain only when the next one starts, so the last is still open here.
    chains.push_back(chain.freeze());
    return chains;
}

} // namespace orvel
