/*
 * Decides which ranked candidates belong to today and how panels, timer and navigation refer to
 * them, and works out the score scale, detail text and grid lines for drawing them. The functions
 * share no state: the clock, the timer snapshot and the list all come in as arguments. The order
 * of a ranked list is taken as given and kept.
 */
#include "features/focus/focus_shared_panels_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The day a date names is its own calendar day: the local one for a local date. A local
// date is compared with the day's bounds, which spares a calendar conversion per candidate.
struct FocusDay {
    QDate date;
    // The start is included and the end is not, so an instant at the next local midnight already
    // counts as tomorrow.
    Instant start;
    Instant end;

    bool holds(const std::optional<Instant> &instant) const
    {
        if (!instant)
            return false;
        // A UTC value is matched by the date it carries: midnight UTC on 5 March stays 5 March in
        // a zone behind UTC, where the bounds would put it on the 4th.
        if (instant->isUtc())
            return instant->date() == date;
        return !instant->isBefore(start) && instant->isBefore(end);
    }
};

bool focusBelongsToDay(const FocusCandidate &candidate, const FocusDay &day)
{
    switch (candidate.kind()) {
    case FocusCandidateKind::task:
        return candidate.task()
               && (day.holds(candidate.task()->plannedDate()) || day.holds(candidate.task()->routineDate()));
    case FocusCandidateKind::routine:
        return true;
    case FocusCandidateKind::contentIdea:
        return candidate.idea() && day.holds(candidate.idea()->plannedDate());
    }
    return false;
}

} // namespace

std::vector<FocusCandidate> buildTodayFocusCandidates(const std::vector<FocusCandidate> &ranked, const Instant &now,
                                                      std::size_t limit)
{
    const QDate date = now.toLocal().date();
    // The end is the next date's midnight, not start plus 24 hours, so a day of 23 or 25 hours is
    // still covered whole.
    const FocusDay today{date, localMidnight(date), localMidnight(date.addDays(1))};
    std::vector<FocusCandidate> todays;
    for (auto candidate = ranked.begin(); candidate != ranked.end() && todays.size() < limit; ++candidate)
        if (focusBelongsToDay(*candidate, today))
            todays.push_back(*candidate);
    return todays;
}

TimerTargetType focusCandidateTimerKind(FocusCandidateKind kind)
{
    switch (kind) {
    case FocusCandidateKind::task:
        return TimerTargetType::task;
    case FocusCandidateKind::routine:
        return TimerTargetType::routine;
    case FocusCandidateKind::contentIdea:
        return TimerTargetType::creatorIdea;
    }
    return TimerTargetType::task;
}

bool isFocusCandidateRunning(const FocusTimerSnapshot &timer, const FocusCandidate &candidate)
{
    // The kind is compared too, because an id alone would confuse a task and a routine with the
    // same number.
    return timer.targetType() == focusCandidateTimerKind(candidate.kind()) && timer.targetId() == candidate.id();
}

FocusNavigationTarget focusNavigationTargetForCandidate(const FocusCandidate &candidate)
{
    switch (candidate.kind()) {
    case FocusCandidateKind::task:
        return {FocusNavigationTargetKind::task, candidate.id()};
    case FocusCandidateKind::routine:
        return {FocusNavigationTargetKind::routine, candidate.id()};
    case FocusCandidateKind::contentIdea:
        return {FocusNavigationTargetKind::contentIdea, candidate.id()};
    }
    return {FocusNavigationTargetKind::task, candidate.id()};
}

qint64 focusPanelHighestScore(const std::vector<FocusCandidate> &shown)
{
    qint64 highest = 1;
    for (const FocusCandidate &candidate : shown)
        highest = std::max(highest, candidate.score());
    return highest;
}

QString focusCandidateDetail(const FocusCandidate &candidate)
{
    return candidate.contextLabel() + u" · Öncelik "_s + QString::number(candidate.contextPriority()) + u" · "_s
           + candidate.reason();
}

FocusGridCellLines focusGridCellLines(int index, int count, int columns)
{
    // Rounds up, so 5 cells in 2 columns make (5 + 1) / 2 = 3 rows; `columns` must be at least 1.
    const int rows = (count + columns - 1) / columns;
    const bool spansLastRow = columns > 1 && count % 2 == 1 && index == count - 1;
    return {
        .right = index % columns != columns - 1 && !spansLastRow,
        .bottom = index / columns != rows - 1,
    };
}

} // namespace orvel
