#pragma once

#include "domain/models/focus/focus_chain.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The focus chain panel's texts and its rule for which chain stays selected.

// Its start in microseconds, ":" and the first segment's target key ("empty" without one).
QString focusChainId(const FocusChain &chain);
// «45 sn», «12 dk», «2 sa», «2 sa 05 dk»; a negative value is 0.
QString focusChainDuration(qint64 seconds);
// «09:05» in local time.
QString focusChainClock(const Instant &instant);
// Between two neighbouring chains, from the earlier one's end to the later one's start:
// «4 dk ara», «1 dk çakışma» (an overlap) or "hemen".
QString focusChainConnectorLabel(qint64 gapMicroseconds);
// «2 blok»
QString focusChainCountText(std::size_t chains);

// The chain the details show after the chains changed: the newest one when nothing was
// selected, the selection is gone, or the user was following the newest; otherwise the same.
// `reveal` says whether the timeline should scroll to its end (a new newest chain while the
// user was following).
struct FocusChainSelection {
    std::optional<QString> selectedId;
    bool reveal = false;
    bool operator==(const FocusChainSelection &) const = default;
};
FocusChainSelection nextFocusChainSelection(const std::vector<FocusChain> &previous,
                                            const std::vector<FocusChain> &current,
                                            const std::optional<QString> &selectedId);

} // namespace orvel
