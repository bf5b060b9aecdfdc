#pragma once

#include "domain/models/focus/focus_chain_entry.h"

namespace orvel {

// One merged run of a target inside a chain; the chain panel opens its target (a
// content item through its parent idea).
class FocusChainSegment : public FocusChainSpan {
public:
    using FocusChainSpan::FocusChainSpan;
    bool operator==(const FocusChainSegment &other) const = default;
};

} // namespace orvel
