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
    // The history names a content item's records after the workspace; the running timer names
    // the item itself.
    if (_f.targetType == TimerTargetType::creatorTask)
        return u"İçerik maddesi"_s;
    return label(*_f.targetType);
}

} // namespace orvel
