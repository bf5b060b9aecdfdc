#pragma once

#include "domain/models/focus/focus_chain_segment.h"
#include "domain/models/focus/focus_navigation_target.h"

namespace orvel {

// What opening a segment asks the host for: its own kind and id, and for a content item its
// idea, whose page the host opens.
FocusNavigationTarget focusChainSegmentTarget(const FocusChainSegment &segment);

} // namespace orvel
