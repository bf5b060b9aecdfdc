/*
 * Decides what the routines page shows, from the data passed in and without any state of its own.
 * One group of functions filters: by search text, and by what is still unfinished today. The
 * others turn a width into a layout, a schedule into button text and a routine's tasks into a lane
 * weight. Results are new values, so the caller's lists stay unchanged.
 */
#include "features/routines/routines_page_rules.h"

#include "core/utils/date_key.h"
#include "features/routines/routine_labels.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kFormOneRowWidth = 760;
constexpr int kRoutinesTwoLaneWidth = 900;

// An id without an entry counts as zero, so a routine with no progress today needs no row in the
// map.
qint64 valueOf(const std::map<qint64, qint64> &byId, qint64 id)
{
    const auto found = byId.find(id);
    return found == byId.end() ? 0 : found->second;
}

} // namespace

RoutinesPageLayout routinesPageLayoutFor(int width)
{
    return {.formInOneRow = width >= kFormOneRowWidth, .twoLanes = width >= kRoutinesTwoLaneWidth};
}

std::vector<Routine> visibleRoutines(const std::vector<Routine> &routines, const std::vector<Category> &categories,
                                     const QString &query, std::optional<qint64> highlightedId)
{
    const QString q = query.trimmed().toLower();
    std::map<qint64, QString> categoryNames;
    for (const Category &category : categories) {
        if (category.id())
            categoryNames[*category.id()] = category.name().toLower();
    }
    std::vector<Routine> visible;
    for (const Routine &routine : routines) {
        // A missing or unknown category gives an empty name, which can't match here because a
        // blank query has already passed.
        const auto category = routine.categoryId() ? categoryNames.find(*routine.categoryId()) : categoryNames.end();
        const QString categoryName = category == categoryNames.end() ? QString() : category->second;
        if (q.isEmpty() || routine.title().toLower().contains(q) || categoryName.contains(q))
            visible.push_back(routine);
    }
    if (highlightedId) {
        const auto found = std::ranges::find_if(visible, [&](const Routine &r) { return r.id() == highlightedId; });
        // Only the part up to the match turns: A, B, C, D with C highlighted becomes C, A, B, D.
        if (found != visible.end() && found != visible.begin())
            std::rotate(visible.begin(), found, found + 1);
    }
    return visible;
}

std::vector<Routine> routinesDueToday(const std::vector<Routine> &routines, const Instant &today,
                                      const std::map<qint64, qint64> &completionsToday,
                                      const std::map<qint64, qint64> &secondsToday)
{
    std::vector<Routine> due;
    for (const Routine &routine : routines) {
        if (!routine.isDueOn(today))
            continue;
        const qint64 id = routine.id().value_or(0);
        // The mode picks the map, so progress and target share a unit: completions or seconds.
        const qint64 progress = routine.completionMode() == RoutineCompletionMode::repetitions
                                    ? valueOf(completionsToday, id)
                                    : valueOf(secondsToday, id);
        if (progress < routine.completionTarget())
            due.push_back(routine);
    }
    return due;
}

QString newRoutineScheduleLabel(const std::set<int> &weekdays, RoutineCompletionMode mode, qint64 target)
{
    const QString days = weekdays.size() == 7 ? u"Her gün"_s : QString::number(weekdays.size()) + u" gün"_s;
    return days + u" · "_s + routineCompletionTargetText(mode, target);
}

double routineLaneWeight(const std::vector<Task> &tasks, const Instant &today)
{
    const QString todayKey = dateKey(today);
    // The date is made local first, so that a task counts for the user's calendar day.
    const auto ofToday = std::ranges::count_if(
        tasks, [&](const Task &task) { return task.routineDate() && dateKey(task.routineDate()->toLocal()) == todayKey; });
    return double(ofToday) + 4;
}

} // namespace orvel
