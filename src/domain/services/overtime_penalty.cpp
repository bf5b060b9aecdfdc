/*
 * Scores how far tracked seconds exceed a baseline, and works out the priority a category gets
 * once its ancestors weigh in. Both duration functions choose a baseline in minutes and hand it to
 * `_calculate`, which compares in seconds and scales the excess to 0..100. The category functions
 * share one memoised recursion up the parent links. Neither half calls the other: a caller passes
 * the category priority in as an argument.
 */
#include "domain/services/overtime_penalty.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

OvertimeSignal OvertimePenalty::forDuration(qint64 priority, OvertimeScope scope, qint64 trackedSeconds)
{
    return _calculate(_baselineMinutes(scope, priority), priority, scope, trackedSeconds);
}

OvertimeSignal OvertimePenalty::forTask(std::optional<qint64> estimatedMinutes, qint64 priority, qint64 trackedSeconds)
{
    const qint64 baseline = estimatedMinutes ? *estimatedMinutes : _baselineMinutes(OvertimeScope::task, priority);
    return _calculate(baseline, priority, OvertimeScope::task, trackedSeconds);
}

OvertimeSignal OvertimePenalty::_calculate(qint64 baselineMinutes, qint64 priority, OvertimeScope scope,
                                           qint64 trackedSeconds)
{
    const qint64 p = clampPriority(priority);
    if (trackedSeconds <= 0 || p >= 4)
        return OvertimeSignal::none();
    // An estimate of zero or less ends up here and counts as no estimate, which also keeps the
    // ratio below from dividing by zero.
    if (baselineMinutes < 1)
        baselineMinutes = _baselineMinutes(scope, p);
    // In floating point: an estimate of any size is allowed, and its seconds may not fit 64 bits.
    const double baselineSeconds = double(baselineMinutes) * 60.0;
    if (double(trackedSeconds) <= baselineSeconds)
        return OvertimeSignal::none();
    const double ratio = double(trackedSeconds) / baselineSeconds;
    // A task of priority 1 has 90 minutes (5400 s); 8100 s tracked is a ratio of 1.5 and scores
    // 40. The cap of 100 is reached at 2.25.
    qint64 score = std::clamp<qint64>(roundHalfAwayFromZero((ratio - 1.0) * 80.0), 0, 100);
    // From a ratio of 2.5 the score is already capped at 100, so priority 3 gives either 0 or 55.
    if (p == 3)
        score = ratio >= 2.5 ? roundHalfAwayFromZero(double(score) * 0.55) : 0;
    return OvertimeSignal(int(score));
}

qint64 OvertimePenalty::_baselineMinutes(OvertimeScope scope, qint64 priority)
{
    // Callers pass the priority unclamped, so this keeps the index into the row within 0..2.
    const qint64 p = std::clamp<qint64>(priority, 1, 3);
    struct Row {
        qint64 minutes[3];
    };
    const auto row = [&]() -> Row {
        switch (scope) {
        case OvertimeScope::task:
            return {{90, 150, 240}};
        case OvertimeScope::routine:
        case OvertimeScope::contentIdea:
            return {{180, 360, 720}};
        case OvertimeScope::category:
        case OvertimeScope::platform:
            return {{150, 300, 960}};
        }
        return {{150, 300, 960}};
    }();
    return row.minutes[p - 1];
}

qint64 OvertimePenalty::_effectiveCategoryPriority(std::optional<qint64> categoryId, const CategoryIndex &categories,
                                                   std::unordered_set<qint64> &visiting,
                                                   std::unordered_map<qint64, qint64> &memo)
{
    const Category *category = categoryId ? categories.find(*categoryId) : nullptr;
    if (!category)
        return 3;
    const qint64 id = *categoryId;
    if (const auto memoised = memo.find(id); memoised != memo.end())
        return memoised->second;
    const qint64 own = clampPriority(category->priority());
    if (!category->parentId()) {
        memo[id] = own;
        return own;
    }
    // The plain priority returned here is not memoised. In a loop the member asked for first
    // supplies it, so the blended values depend on where the walk began.
    if (!visiting.insert(id).second)
        return own; // a loop of parent links
    qint64 result = own;
    if (categories.contains(*category->parentId())) {
        const qint64 parent = _effectiveCategoryPriority(category->parentId(), categories, visiting, memo);
        // Rounding happens at each level: own 1 under a root of 3 gives 2.4, so 2, and a child of
        // that with own 5 gives 2.9, so 3.
        result = clampPriority(roundHalfAwayFromZero(double(parent) * 0.7 + double(own) * 0.3));
    }
    visiting.erase(id);
    memo[id] = result;
    return result;
}

qint64 OvertimePenalty::priorityForCategory(const std::vector<Category> &categories, std::optional<qint64> categoryId)
{
    return priorityForCategory(CategoryIndex(categories), categoryId);
}

qint64 OvertimePenalty::priorityForCategory(const CategoryIndex &categories, std::optional<qint64> categoryId)
{
    std::unordered_set<qint64> visiting;
    std::unordered_map<qint64, qint64> memo;
    return _effectiveCategoryPriority(categoryId, categories, visiting, memo);
}

std::map<qint64, qint64> OvertimePenalty::prioritiesForCategories(const std::vector<Category> &categories)
{
    const CategoryIndex index(categories);
    // One memo serves the whole list, so a shared ancestor is worked out once.
    std::unordered_map<qint64, qint64> memo;
    for (const Category &category : categories) {
        if (!category.id())
            continue;
        std::unordered_set<qint64> visiting;
        _effectiveCategoryPriority(category.id(), index, visiting, memo);
    }
    return {memo.begin(), memo.end()};
}

} // namespace orvel
