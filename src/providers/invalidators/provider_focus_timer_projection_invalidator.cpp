/*
 * Refreshes cached views after a focus session stops, in two steps. The focus statistics go first,
 * whatever the target was. The target type's text then picks one branch, which drops the views
 * that show time for that kind.
 */
#include "providers/invalidators/provider_focus_timer_projection_invalidator.h"

#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"

using namespace Qt::StringLiterals;

namespace orvel {

void ProviderFocusTimerProjectionInvalidator::afterTimerStopped(std::optional<qint64> creatorIdeaId,
                                                                const QString &targetTypeText)
{
    // Raised before the snapshot is dropped, so the snapshot that rebuilds sees the new revision.
    _ref.bump(focusTimeSnapshotRevisionProvider);
    _ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider, focusWeeklyPlanProvider);
    // The texts are compared exactly, and there is no final `else`: a text that matches no branch
    // refreshes the focus statistics alone. A new kind of target therefore needs its own branch
    // here.
    if (targetTypeText == u"task"_s) {
        _ref.invalidate(taskTimeTotalsProvider, taskDetailTimeEntriesProvider, taskDetailTotalSecondsProvider);
    } else if (targetTypeText == u"routine"_s) {
        _ref.invalidate(routineHeatmapTimeEntriesProvider, routineTodayDurationSecondsProvider);
    } else if (targetTypeText == u"category"_s) {
        _ref.invalidate(categoryTimeEntryHistoryProvider);
    } else if (targetTypeText == u"creator_idea"_s || targetTypeText == u"creator_task"_s
               || targetTypeText == u"creator_platform"_s) {
        // The id may be missing. Then no idea's detail is dropped, but the summary, page and
        // statistics below still are.
        if (creatorIdeaId)
            _ref.invalidate(creatorIdeaDetailProvider(*creatorIdeaId));
        _ref.invalidate(creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider, creatorIdeaStatsProvider);
    }
}

} // namespace orvel
