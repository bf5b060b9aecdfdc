/*
 * Converts between a routine's target and the number texts of the schedule dialog, in both
 * directions. A duration target is held in seconds but edited as hours and minutes, so 5400 opens
 * as 1 and 30 and comes back as 3600 + 1800.
 */
#include "features/routines/routine_schedule_settings.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Far beyond any bound, and small enough that hours in seconds cannot overflow.
constexpr qint64 kFieldLimit = 1'000'000'000'000;

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Text too long for qint64 fails the parse above and counts as missing, while a number that
    // parses is only cut to the limit.
    return std::clamp(value, -kFieldLimit, kFieldLimit);
}

} // namespace

RoutineScheduleFields routineScheduleInitialFields(RoutineCompletionMode mode, qint64 target)
{
    const bool duration = mode == RoutineCompletionMode::duration;
    // Seconds short of a full minute are not shown: 3659 gives 1 hour and 0 minutes.
    return {
        .repetitions = duration ? u"1"_s : QString::number(target),
        .hours = duration ? QString::number(target / 3600) : u"0"_s,
        .minutes = duration ? QString::number(target % 3600 / 60) : u"30"_s,
    };
}

RoutineScheduleSettings routineScheduleSettingsFrom(const std::set<int> &weekdays, std::vector<qint64> platformIds,
                                                    RoutineCompletionMode mode, const RoutineScheduleFields &fields)
{
    // The weekdays come out of their set already ascending; the ids need sorting to be so.
    std::ranges::sort(platformIds);
    const qint64 target = mode == RoutineCompletionMode::repetitions
                              ? wholeNumber(fields.repetitions).value_or(1)
                              : wholeNumber(fields.hours).value_or(0) * 3600 + wholeNumber(fields.minutes).value_or(0) * 60;
    return {
        .scheduledWeekdays = std::vector<int>(weekdays.begin(), weekdays.end()),
        .platformIds = std::move(platformIds),
        .completionMode = mode,
        .completionTarget = normalizeRoutineCompletionTarget(mode, target),
    };
}

} // namespace orvel
