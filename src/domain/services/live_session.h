#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_timer_snapshot.h"

#include <optional>

namespace orvel {

// The running session as the overlays count it: whole elapsed seconds (truncated) and
// the span from the start to the start plus the full elapsed time.
struct LiveSession {
    TimerTargetType targetType{};
    qint64 targetId{};
    Instant startedAt{};
    Instant endedAt{};
    qint64 seconds{};

    // None unless the timer has a target kind, a target id, a start and at least one
    // whole second.
    static std::optional<LiveSession> of(const FocusTimerSnapshot &state);
};

// Whether the target is creator content or a creator platform.
inline bool isCreatorTarget(TimerTargetType type)
{
    return type == TimerTargetType::creatorIdea || type == TimerTargetType::creatorTask ||
           type == TimerTargetType::creatorPlatform;
}

} // namespace orvel
