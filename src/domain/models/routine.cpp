/*
 * Reads and writes routine rows and judges whether a routine is due on a day and how far it is
 * complete. Reading repairs what it can: weekdays and platform ids come out sorted without
 * duplicates, and the target is limited to its mode's bounds. Both completion checks first look up
 * the target in force on the date and then compare the tracked seconds or the completion count
 * with it, so a day is judged by its own target and mode, not by the newest ones.
 */
#include "domain/models/routine.h"

#include "core/utils/date_key.h"
#include "core/utils/json.h"
#include "domain/models/row_codec.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Sorting has to come first, since std::unique drops only neighbouring equals: 3, 1, 3 becomes 1,
// 3, 3 and then 1, 3.
template <class T>
std::vector<T> sortedDistinct(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Only text that is no list falls back to the whole week. A list without a usable day, such as []
// or [0, 9], gives an empty schedule, and such a routine is never due.
std::vector<int> decodeWeekdays(const QString &text)
{
    const std::optional<Json> decoded = parseJsonList(text);
    if (!decoded)
        return {1, 2, 3, 4, 5, 6, 7};
    std::vector<int> weekdays;
    for (const Json &element : *decoded) {
        if (!element.is_number())
            continue;
        // Truncated toward zero, so 7.9 is Sunday and 0.5 no day.
        const double value = element.get<double>();
        if (value >= 1 && value < 8)
            weekdays.push_back(static_cast<int>(value));
    }
    return sortedDistinct(std::move(weekdays));
}

std::vector<RoutineCompletionTargetSnapshot> decodeHistory(const QString &text)
{
    const std::optional<Json> decoded = parseJsonList(text);
    if (!decoded)
        return {};
    // Keyed by the day, so a later element for the same day replaces an earlier one
    // and the result comes out ascending.
    std::map<QString, RoutineCompletionTargetSnapshot> byDay;
    // Elements that cannot be read are skipped one by one, so a bad one does not cost the rest of
    // the history.
    for (const Json &element : *decoded)
        if (const auto snapshot = RoutineCompletionTargetSnapshot::fromJson(element))
            byDay.insert_or_assign(dateKey(snapshot->effectiveDate()), *snapshot);
    std::vector<RoutineCompletionTargetSnapshot> history;
    for (const auto &entry : byDay)
        history.push_back(entry.second);
    return history;
}

// A null target starts as 1 and is then limited by the mode, which gives 1 repetition or 60
// seconds. A real 2.9 is cut to 2.
qint64 decodeCompletionTarget(const SqlRow &row, RoutineCompletionMode mode)
{
    const SqlValue &value = row.value(u"completion_target"_s);
    qint64 target = 1;
    if (value.isReal()) {
        // Clamped before truncation, which gives the same result and keeps the cast defined.
        target = static_cast<qint64>(std::clamp(value.toReal(), -1e9, 1e9));
    } else if (!value.isNull()) {
        target = value.toInteger(u"completion_target"_s);
    }
    return normalizeRoutineCompletionTarget(mode, target);
}

qint64 measureFor(RoutineCompletionMode mode, qint64 trackedSeconds, qint64 completions)
{
    return mode == RoutineCompletionMode::duration ? trackedSeconds : completions;
}

} // namespace

Routine Routine::fromDatabaseMap(const SqlRow &row, const std::vector<qint64> &platformIds)
{
    // Decoded before the fields because the target's bounds depend on it. A missing or unknown
    // code counts as repetitions.
    const RoutineCompletionMode mode = fromCode<RoutineCompletionMode>(row.optionalText(u"completion_mode"_s))
                                           .value_or(RoutineCompletionMode::repetitions);
    return Routine({
        .id = row.optionalInteger(u"id"_s),
        .title = row.text(u"title"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .isArchived = readFlag(row, u"is_archived"_s, false),
        .scheduledWeekdays = decodeWeekdays(readTextOr(row, u"scheduled_weekdays"_s, u"[1,2,3,4,5,6,7]"_s)),
        .platformIds = sortedDistinct(platformIds),
        .completionMode = mode,
        .completionTarget = decodeCompletionTarget(row, mode),
        .completionTargetHistory = decodeHistory(readTextOr(row, u"completion_target_history"_s, u"[]"_s)),
    });
}

SqlRow Routine::toDatabaseMap() const
{
    // A routine built in memory may hold any weekdays, so they are cleaned again here: 7, 0, 3, 3
    // is written as [3,7].
    Json weekdays = Json::array();
    for (int weekday : sortedDistinct(_f.scheduledWeekdays))
        if (weekday >= 1 && weekday <= 7)
            weekdays.push_back(weekday);
    Json history = Json::array();
    for (const RoutineCompletionTargetSnapshot &snapshot : _f.completionTargetHistory)
        history.push_back(snapshot.toJson());
    return SqlRow{
        {u"title"_s, _f.title},
        {u"created_at"_s, _f.createdAt.toIsoString()},
        {u"category_id"_s, _f.categoryId},
        {u"is_archived"_s, flagValue(_f.isArchived)},
        {u"scheduled_weekdays"_s, writeJson(weekdays)},
        {u"completion_mode"_s, toCode(_f.completionMode)},
        {u"completion_target"_s, _f.completionTarget},
        {u"completion_target_history"_s, writeJson(history)},
    };
}

Routine Routine::copyWith(const RoutineChanges &changes) const
{
    RoutineFields f = _f;
    // An unset id means "keep", so a copy can receive a new id but cannot lose the one it has.
    if (changes.id)
        f.id = changes.id;
    f.title = changed(changes.title, f.title);
    f.completionTargetHistory = changed(changes.completionTargetHistory, f.completionTargetHistory);
    f.platformIds = changed(changes.platformIds, f.platformIds);
    // Applied even when nothing was changed: a routine built with a target of 0 repetitions has 1
    // in its copy.
    f.completionTarget = normalizeRoutineCompletionTarget(f.completionMode, f.completionTarget);
    return Routine(std::move(f));
}

RoutineCompletionTargetSnapshot Routine::completionTargetFor(const Instant &date) const
{
    const Instant day = localMidnight(date.date());
    // A copy is sorted because a history built in memory need not be in order. The sort is stable,
    // so of two changes for the same day the one listed later wins.
    std::vector<RoutineCompletionTargetSnapshot> history = _f.completionTargetHistory;
    std::stable_sort(history.begin(), history.end(), [](const auto &a, const auto &b) {
        return a.effectiveDate().isBefore(b.effectiveDate());
    });
    // With changes on 1 and 10 March, 5 March gets the first and 10 March the second. For 20
    // February the loop stops at once and the earliest change is used below.
    const RoutineCompletionTargetSnapshot *inForce = nullptr;
    for (const RoutineCompletionTargetSnapshot &snapshot : history) {
        if (snapshot.effectiveDate().isAfter(day))
            break;
        inForce = &snapshot;
    }
    if (inForce)
        return *inForce;
    if (!history.empty())
        return history.front();
    return RoutineCompletionTargetSnapshot(localMidnight(_f.createdAt.date()), _f.completionMode,
                                           _f.completionTarget);
}

// Looks at the weekday alone; neither the archived flag nor the creation date is considered.
bool Routine::isDueOn(const Instant &date) const
{
    return std::find(_f.scheduledWeekdays.begin(), _f.scheduledWeekdays.end(), date.weekday())
        != _f.scheduledWeekdays.end();
}

bool Routine::isCompleteForDate(const Instant &date, qint64 trackedSeconds, qint64 completions) const
{
    const RoutineCompletionTargetSnapshot target = completionTargetFor(date);
    // Only the measure of that day's mode counts: under a target of 3 repetitions, 2 completions
    // are not enough however many seconds were tracked.
    return measureFor(target.mode(), trackedSeconds, completions) >= target.target();
}

double Routine::completionRatioFor(const Instant &date, qint64 trackedSeconds, qint64 completions) const
{
    const RoutineCompletionTargetSnapshot target = completionTargetFor(date);
    // A target built in memory is not limited to its bounds, so this keeps zero out of the
    // division. Otherwise 1800 of 3600 seconds gives 0.5, and 5400 is capped at 1.
    if (target.target() < 1)
        return 1.0;
    const double ratio = double(measureFor(target.mode(), trackedSeconds, completions)) / double(target.target());
    return std::clamp(ratio, 0.0, 1.0);
}

} // namespace orvel
