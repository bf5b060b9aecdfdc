/*
 * Measures how much of a running session counts towards a weekly goal and its limit. The session
 * is first cut to each one's time boundary, giving two second counts, and each count is then
 * matched against its scope of categories and platforms. A category match takes all the seconds;
 * otherwise a task's platform or the session's platform shares decide.
 */
#include "domain/services/focus_weekly_live_seconds.h"

#include "domain/services/live_session.h"
#include "domain/services/platform_seconds_allocation.h"

#include <algorithm>
#include <unordered_set>

namespace orvel {

namespace {

bool containsId(const std::vector<qint64> &ids, qint64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

Instant latestOf(const Instant &instant, const std::optional<Instant> &first,
                  const std::optional<Instant> &second = std::nullopt)
{
    Instant latest = instant;
    for (const std::optional<Instant> &candidate : {first, second}) {
        if (candidate && candidate->isAfter(latest))
            latest = *candidate;
    }
    return latest;
}

qint64 elapsedSince(const Instant &since, const Instant &now, const FocusTimerSnapshot &state)
{
    // Time before the session began can't count, so the boundary moves up to its start. Begun
    // Sunday 23:00 with the week starting at midnight and now 01:00, two elapsed hours give 3600
    // seconds; the elapsed cap keeps pauses from inflating the result.
    const Instant from = state.startedAt() ? latestOf(since, state.startedAt()) : since;
    if (!now.isAfter(from))
        return 0;
    return std::max<qint64>(0, std::min(state.elapsedSeconds(), from.secondsUntil(now)));
}

bool categoryIsInScope(std::optional<qint64> categoryId, const std::vector<qint64> &categoryIds,
                        const CategoryIndex &categories)
{
    if (!categoryId || categoryIds.empty())
        return false;
    std::unordered_set<qint64> visited;
    std::optional<qint64> current = categoryId;
    // Walks up through the parents, so a goal on a parent category also covers its descendants.
    // The visited set ends the walk if parent links form a loop.
    while (current && visited.insert(*current).second) {
        if (containsId(categoryIds, *current))
            return true;
        const Category *category = categories.find(*current);
        current = category ? category->parentId() : std::nullopt;
    }
    return false;
}

qint64 liveSecondsForScope(const CategoryIndex &categories, const std::vector<qint64> &categoryIds, qint64 seconds,
                            const std::vector<qint64> &platformIds, const FocusTimerSnapshot &state)
{
    const std::optional<TimerTargetType> &type = state.targetType();
    // Returning here keeps a session that matches by both category and platform from being counted
    // twice. Creator sessions skip this test and can match by platform alone.
    if (type && !isCreatorTarget(*type) && categoryIsInScope(state.categoryIdAtStart(), categoryIds, categories))
        return seconds;
    if (platformIds.empty())
        return 0;
    if (type == TimerTargetType::task && state.platformIdAtStart() && containsId(platformIds, *state.platformIdAtStart()))
        return seconds;
    std::vector<CreatorPlatformAttribution> withPlatform;
    // Attributions without a platform are removed before the split, so the seconds are shared
    // among real platforms and the dereference of each share's id below is valid.
    for (const CreatorPlatformAttribution &attribution : state.creatorPlatformAttributions()) {
        if (attribution.platformId())
            withPlatform.push_back(attribution);
    }
    qint64 inScope = 0;
    for (const CreatorPlatformAttribution &share : allocateDistinctPlatformSeconds(withPlatform, seconds)) {
        if (containsId(platformIds, *share.platformId()))
            inScope += share.seconds();
    }
    return inScope;
}

} // namespace

std::pair<qint64, qint64> focusWeeklyLiveSecondsForPlan(const FocusWeeklyGoal &goal, const FocusTimerSnapshot &state,
                                                        const std::vector<Category> &categories,
                                                        bool includeCreatorTime,
                                                        const FocusWeeklyLiveSecondsOptions &options)
{
    if (!state.targetType() || !state.targetId() || !state.startedAt())
        return {0, 0};
    const Instant now = options.now ? *options.now : Instant::now();
    const Instant targetBoundary = latestOf(goal.weekStart(), options.rangeStart);
    const Instant limitBoundary = latestOf(goal.weekStart(), options.rangeStart, options.limitRangeStart);
    const qint64 targetSeconds = elapsedSince(targetBoundary, now, state);
    const qint64 limitSeconds = elapsedSince(limitBoundary, now, state);
    // Both counts must be zero to stop here, because the limit can have a later boundary than the
    // target and so be zero on its own.
    if ((targetSeconds == 0 && limitSeconds == 0) || (isCreatorTarget(*state.targetType()) && !includeCreatorTime))
        return {0, 0};

    // Only the scope is borrowed from the target; the limit keeps its own boundary and seconds.
    const bool limitUsesTargetScope =
        goal.limitCategoryIds().empty() && goal.limitPlatformIds().empty() && goal.limitSeconds() > 0;
    const std::vector<qint64> &limitCategories = limitUsesTargetScope ? goal.categoryIds() : goal.limitCategoryIds();
    const std::vector<qint64> &limitPlatforms = limitUsesTargetScope ? goal.platformIds() : goal.limitPlatformIds();
    // Stands in for the platform scope while creator time is excluded, which leaves category
    // matches as the one way to count. Being static, it can be passed by reference like the goal's
    // own lists.
    static const std::vector<qint64> noPlatforms;

    const CategoryIndex index(categories);
    return {
        liveSecondsForScope(index, goal.categoryIds(), targetSeconds,
                             includeCreatorTime ? goal.platformIds() : noPlatforms, state),
        liveSecondsForScope(index, limitCategories, limitSeconds, includeCreatorTime ? limitPlatforms : noPlatforms,
                             state),
    };
}

} // namespace orvel
