/*
 * Condenses a timer snapshot into the span and whole seconds of its session, or nothing while a
 * piece is absent.
 */
#include "domain/services/live_session.h"

namespace orvel {

std::optional<LiveSession> LiveSession::of(const FocusTimerSnapshot &state)
{
    const qint64 seconds = state.elapsedSeconds();
    if (!state.targetType() || !state.targetId() || !state.startedAt() || seconds <= 0)
        return std::nullopt;
    // With 90.7 s elapsed, `seconds` is 90 while the span is 90.7 s long.
    return LiveSession{
        .targetType = *state.targetType(),
        .targetId = *state.targetId(),
        .startedAt = *state.startedAt(),
        .endedAt = state.startedAt()->addMicroseconds(state.elapsed().count()),
        .seconds = seconds,
    };
}

} // namespace orvel
