#pragma once

#include "domain/models/focus/focus_timer_state.h"

#include <QString>

namespace orvel {

// The prefix of the message a timer button shows when its press failed: the press stops
// the timer when it runs on that very item, and starts one otherwise.
inline QString timerToggleFailurePrefix(const FocusTimerState &stateAtPress, TimerTargetType kind, qint64 id)
{
    const bool stops = stateAtPress.targetType() == kind && stateAtPress.targetId() == id;
    return stops ? QStringLiteral("Kronometre durdurulamadı: ") : QStringLiteral("Kronometre başlatılamadı: ");
}

} // namespace orvel
