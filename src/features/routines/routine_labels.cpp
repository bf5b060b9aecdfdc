/*
 * Turns a routine's days, target and progress into short Turkish texts. Durations all go through
 * formatRoutineSeconds, so a target and the time tracked against it read alike.
 */
#include "features/routines/routine_labels.h"

#include "features/shared/widgets/weekday_chips.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {

QString routineScheduleLabel(const Routine &routine)
{
    const std::vector<int> &days = routine.scheduledWeekdays();
    // Only the count is tested, so the list must hold no day twice. Names follow the order of the
    // list.
    if (days.size() == 7)
        return u"Her gün"_s;
    if (days.empty())
        return u"Gün seçilmedi"_s;
    QStringList names;
    for (int day : days)
        names << weekdayShortName(day);
    return names.join(u" · "_s);
}

QString formatRoutineSeconds(qint64 seconds)
{
    // 3900 s give 1 hour and 300 s left over, so 5 minutes: "1 sa 05 dk". The minutes are padded
    // only after an hour; 59 s read "0 dk".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    if (hours == 0)
        return QString::number(minutes) + u" dk"_s;
    if (minutes == 0)
        return QString::number(hours) + u" sa"_s;
    return u"%1 sa %2 dk"_s.arg(hours).arg(minutes, 2, 10, QChar(u'0'));
}

QString routineCompletionTargetText(RoutineCompletionMode mode, qint64 target)
{
    return mode == RoutineCompletionMode::repetitions ? QString::number(target) + u" tekrar"_s
                                                      : formatRoutineSeconds(target);
}

QString routineCompletionTargetLabel(const Routine &routine)
{
    return routineCompletionTargetText(routine.completionMode(), routine.completionTarget()) + u" hedefi"_s;
}

QString routineCompletionProgressLabel(const Routine &routine, const Instant &day, qint64 trackedSeconds,
                                       qint64 completions)
{
    // Mode and number come from the same snapshot, so a day is shown in the unit its target was
    // set in. Completions are not capped: 4 against a target of 3 reads "4/3 tekrar".
    const RoutineCompletionTargetSnapshot target = routine.completionTargetFor(day);
    if (target.mode() == RoutineCompletionMode::repetitions)
        return u"%1/%2 tekrar"_s.arg(completions).arg(target.target());
    return formatRoutineSeconds(trackedSeconds) + u" / "_s + formatRoutineSeconds(target.target());
}

} // namespace orvel
