/*
 * Turns a routine's data into the plain values its card shows. The main function settles the
 * selected day first, then gathers seconds per local date from the time entries and a running
 * timer, and only then sums them and judges overtime. It keeps no state between calls; all it
 * needs comes in as arguments. The comparisons tell by content whether two sets of inputs or
 * results differ.
 */
#include "features/routines/card/routine_card_facts.h"

#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/overtime_warning.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kHeatmapDays = 365;

// Only the id and the name count, so a platform that changes in any other way still compares as
// the same.
bool samePlatform(const CreatorPlatform &a, const CreatorPlatform &b) { return a.id() == b.id() && a.name() == b.name(); }

// The lists the page shares: the same object, or lists that read alike.
template <class T, class Same>
bool sameList(const std::shared_ptr<const std::vector<T>> &a, const std::shared_ptr<const std::vector<T>> &b, Same same)
{
    // The same pointer settles it without walking the list, and two null lists also end here as
    // equal.
    if (a == b)
        return true;
    // A null list differs from an empty one, since both pointers must be set to get as far as the
    // elements.
    return a && b && std::ranges::equal(*a, *b, same);
}

// Adds onto what a date already holds; a date not yet in the map starts from zero.
void addShares(std::map<QString, qint64> &seconds, const std::map<QString, qint64> &shares)
{
    for (const auto &[key, share] : shares)
        seconds[key] += share;
}

} // namespace

// Order matters: the same tasks in another order count as a change.
bool sameRoutineTasks(const std::vector<Task> &a, const std::vector<Task> &b)
{
    return std::ranges::equal(a, b, [](const Task &x, const Task &y) { return x.fields() == y.fields(); });
}

bool RoutineCardSources::operator==(const RoutineCardSources &other) const
{
    // A member left out here could change without the sources comparing as different.
    return routine == other.routine && dense == other.dense && advanced == other.advanced
           && creatorOn == other.creatorOn && sameRoutineTasks(tasks, other.tasks) && entries == other.entries
           && sameList(categories, other.categories, std::equal_to<>()) && sameList(platforms, other.platforms, samePlatform);
}

// A score exactly at the threshold already counts as over time.
bool RoutineCardFacts::isOverTime() const { return overtime.score() >= overtime::kWarningScore; }

bool RoutineCardFacts::operator==(const RoutineCardFacts &other) const
{
    return today == other.today && heatmapStart == other.heatmapStart && selected == other.selected
           && selectedKey == other.selectedKey && targetInForce == other.targetInForce && dayCount == other.dayCount
           && totalRepetitions == other.totalRepetitions && activeDays == other.activeDays && seconds == other.seconds
           && dayRecords == other.dayRecords && daySeconds == other.daySeconds && totalSeconds == other.totalSeconds
           && sameRoutineTasks(dayTasks, other.dayTasks) && dayTasksDone == other.dayTasksDone && overtime == other.overtime
           && platformNames == other.platformNames && running == other.running && showsChips == other.showsChips
           && showsPlatformChip == other.showsPlatformChip && showsTargetChip == other.showsTargetChip;
}

RoutineCardFacts routineCardFacts(const RoutineCardSources &sources, const std::map<QString, qint64> &counts,
                                  std::optional<QDate> selectedDay, const FocusTimerSnapshot &timer, const QDate &today)
{
    const Routine &routine = sources.routine;
    RoutineCardFacts facts;
    facts.today = today;
    // Today is one of the days, hence the 1: with 365 days the first lies 364 days before today.
    facts.heatmapStart = today.addDays(1 - kHeatmapDays);
    // Outside the advanced view a chosen day is ignored and the facts describe today.
    facts.selected = sources.advanced && selectedDay ? *selectedDay : today;
    facts.selectedKey = dateKey(facts.selected);
    facts.targetInForce = routine.completionTargetFor(localMidnight(facts.selected));

    if (const auto found = counts.find(facts.selectedKey); found != counts.end())
        facts.dayCount = found->second;
    for (const auto &[key, count] : counts)
        facts.totalRepetitions += count;
    facts.activeDays = qint64(counts.size());

    for (const RoutineTimeEntry &entry : sources.entries) {
        // An entry can have shares on several dates. It adds to each of them, and it is a record
        // of the selected day whenever one of its shares falls there.
        const std::map<QString, qint64> shares =
            distributeDurationByDate(entry.durationSeconds(), entry.startedAt().toLocal(), entry.endedAt().toLocal());
        addShares(facts.seconds, shares);
        if (shares.contains(facts.selectedKey))
            facts.dayRecords.push_back(entry);
    }
    // A routine without an id never counts as running.
    facts.running = timer.isRunning() && timer.targetType() == TimerTargetType::routine && routine.id()
                    && timer.targetId() == routine.id();
    // The live time must be added before the sums below, so that both the day's and the total
    // seconds include it. It adds no record to the day.
    if (facts.running && timer.startedAt()) {
        const Instant start = timer.startedAt()->toLocal();
        const qint64 elapsed = timer.elapsedSeconds();
        addShares(facts.seconds, distributeDurationByDate(elapsed, start, start.addSeconds(elapsed)));
    }
    if (const auto found = facts.seconds.find(facts.selectedKey); found != facts.seconds.end())
        facts.daySeconds = found->second;
    for (const auto &[key, share] : facts.seconds)
        facts.totalSeconds += share;

    for (const Task &task : sources.tasks) {
        if (task.routineDate() && dateKey(task.routineDate()->toLocal()) == facts.selectedKey) {
            facts.dayTasks.push_back(task);
            if (task.status() == TaskStatus::completed)
                ++facts.dayTasksDone;
        }
    }

    // A named empty list lets the reference below bind without copying the categories.
    static const std::vector<Category> noCategories;
    const std::vector<Category> &categories = sources.categories ? *sources.categories : noCategories;
    // Overtime is judged on the time of all days, whichever day is selected.
    facts.overtime = OvertimePenalty::forDuration(OvertimePenalty::priorityForCategory(categories, routine.categoryId()),
                                                  OvertimeScope::routine, facts.totalSeconds);

    // Names follow the order of the platform list, not of the routine's ids, and ids without a
    // match are left out.
    if (sources.platforms) {
        for (const CreatorPlatform &platform : *sources.platforms) {
            if (platform.id() && std::ranges::find(routine.platformIds(), *platform.id()) != routine.platformIds().end())
                facts.platformNames << platform.name();
        }
    }
    // Goes by the ids, not the names found, so the chip shows even while the platform list is
    // null.
    facts.showsPlatformChip = sources.creatorOn && !routine.platformIds().empty();
    // Only a repetitions target of 1 hides this chip; a target of 3, or any other mode, shows it.
    facts.showsTargetChip =
        routine.completionMode() != RoutineCompletionMode::repetitions || routine.completionTarget() != 1;
    facts.showsChips = facts.showsPlatformChip || facts.showsTargetChip || routine.scheduledWeekdays().size() != 7;
    return facts;
}

QString routinePlatformChipText(const Routine &routine, const QStringList &platformNames)
{
    // Without any matched name the text falls back to the number of ids.
    if (!platformNames.isEmpty())
        return platformNames.join(u" · "_s);
    return QString::number(routine.platformIds().size()) + u" platform"_s;
}

} // namespace orvel
