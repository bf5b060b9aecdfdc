/*
 * Turns recorded times, the running timer, categories and platforms into maps keyed by id for the
 * tasks page. Each function builds a new map from its arguments and keeps no state, so a result is
 * as current as the snapshots passed in.
 */
#include "features/tasks/page/tasks_page_inputs.h"

#include "domain/services/category_time.h"
#include "domain/services/live_entry_overlays.h"

namespace orvel {

std::map<qint64, qint64> tasksPageTimeTotals(const std::map<qint64, qint64> &recorded, const FocusTimerSnapshot &timer)
{
    std::map<qint64, qint64> totals = recorded;
    const qint64 live = timer.elapsedSeconds();
    // A task with no recorded time starts at 0 through operator[], so 40 live seconds alone give
    // 40. Requiring live > 0 avoids adding a zero entry for it.
    if (timer.targetType() == TimerTargetType::task && timer.targetId() && live > 0)
        totals[*timer.targetId()] += live;
    return totals;
}

std::map<qint64, OvertimeSignal> tasksPageCategorySignals(const std::vector<Category> &categories,
                                                          const FocusTimeSnapshot &snapshot,
                                                          const FocusTimerSnapshot &timer)
{
    return categoryOvertimeSignalsFromDirectTime(
        categories, categoryDirectTimeWithLiveTimer(snapshot.directSecondsByCategory(), timer));
}

std::map<qint64, QString> tasksPageCategoryNames(const std::vector<Category> &categories)
{
    std::map<qint64, QString> names;
    // An entry without an id has no key and is left out. If an id repeats, emplace keeps the first
    // name.
    for (const Category &category : categories)
        if (category.id())
            names.emplace(*category.id(), category.name());
    return names;
}

std::map<qint64, QString> tasksPagePlatformNames(const std::vector<CreatorPlatform> &platforms)
{
    std::map<qint64, QString> names;
    for (const CreatorPlatform &platform : platforms)
        if (platform.id())
            names.emplace(*platform.id(), platform.name());
    return names;
}

} // namespace orvel
