#pragma once

#include "ui/widgets/orvel_icons.h"

namespace orvel {

enum class FocusCandidateKind;
enum class FocusChainTargetKind;
enum class TodayFocusGroupKind;
enum class TodayFocusTimeKind;
enum class TimerTargetType;

// The icon a kind of record is drawn with wherever a screen lists it: a check box for a task or
// a content item, a flame for a routine, a folder for a category, a light bulb for a content
// idea or the creator's time, a globe for a platform, a box for what has no group.
OrvelIcon iconOf(FocusCandidateKind kind);
OrvelIcon iconOf(FocusChainTargetKind kind);
OrvelIcon iconOf(TodayFocusGroupKind kind);
OrvelIcon iconOf(TodayFocusTimeKind kind);
// The timer's kinds: a list for a task and the lines of a note for a content to-do.
OrvelIcon iconOf(TimerTargetType kind);

} // namespace orvel
