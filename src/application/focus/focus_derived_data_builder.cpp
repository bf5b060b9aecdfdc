/*
 * Computes the focus page's work-time summary and ranked candidates from the values passed in.
 * Both results draw on the same snapshot, so they describe the same recorded focus time.
 */
#include "application/focus/focus_derived_data_builder.h"

#include "domain/services/work_time_summary_builder.h"

namespace orvel {

FocusDerivedData FocusDerivedDataBuilder::build(const std::vector<Category> &categories,
                                                const CreatorWorkspace *workspace,
                                                const std::vector<Category> &allCategories,
                                                const std::map<qint64, Instant> &routineLastCompletion,
                                                const std::vector<Routine> &routines,
                                                const std::vector<Task> &workspaceTasks,
                                                const FocusTimeSnapshot &snapshot, std::optional<Instant> now) const
{
    // The two category lists must not be swapped. The summary takes the one that includes deleted
    // categories, while ranking takes only those in use, so a deleted category is not offered to
    // it. Only the ranking receives the current time, and a null workspace is handed to both as it
    // is.
    return FocusDerivedData{
        .workTime = buildWorkTimeSummary(allCategories, workspace, snapshot),
        .candidates = _prioritizer.rank({.tasks = workspaceTasks,
                                         .routines = routines,
                                         .categories = categories,
                                         .taskLastActivity = snapshot.taskLastActivity(),
                                         .routineLastActivity = snapshot.routineLastActivity(),
                                         .routineLastCompletion = routineLastCompletion,
                                         .categoryLastActivity = snapshot.categoryLastActivity(),
                                         .creatorWorkspace = workspace},
                                        now),
    };
}

} // namespace orvel
