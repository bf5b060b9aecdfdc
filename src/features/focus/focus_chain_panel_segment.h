#pragma once

#include "ui/widgets/orvel_icons.h"
#include "domain/models/focus/focus_chain_segment.h"
#include "domain/models/focus/focus_navigation_target.h"

namespace orvel {

// What opening a segment asks the host for: its own kind and id, and for a content item its
// idea, whose page the host opens.
FocusNavigationTarget focusChainSegmentTarget(const FocusChainSegment &segment);

// The icon of a chain's target: a flame for a routine, a folder for a category, a light bulb
// for a content idea, a check box for a task or a content item.
OrvelIcon focusChainKindIcon(FocusChainTargetKind kind);

} // namespace orvel
