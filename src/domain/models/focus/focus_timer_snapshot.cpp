#include "domain/models/focus/focus_timer_snapshot.h"

using namespace Qt::StringLiterals;

namespace orvel {

FocusTimerSnapshot::FocusTimerSnapshot(FocusTimerSnapshotFields fields) : _f(std::move(fields)) {}

std::optional<qint64> FocusTimerSnapshot::creatorTaskId() const
{
    if (_f.targetType == TimerTargetType::creatorTask)
        return _f.targetId;
    return std::nullopt;
}

QString FocusTimerSnapshot::targetLabel() const
{
    if (!_f.targetType)
        return u"Kronometre"_s;
    switch (*_f.targetType) {
    case TimerTargetType::task:
        return u"Görev"_s;
    case TimerTargetType::routine:
        return u"Rutin"_s;
    case TimerTargetType::category:
        return u"Kategori"_s;
    case TimerTargetType::creatorIdea:
        return u"İçerik fikri"_s;
    case TimerTargetType::creatorTask:
        return u"İçerik maddesi"_s;
    case TimerTargetType::creatorPlatform:
        return u"Platform"_s;
    }
    return u"Kronometre"_s;
}

} // namespace orvel
