/*
 * Rolls directly tracked seconds up the category tree and scores the sums for overtime. The parent
 * links are first turned into child lists, then a depth-first walk adds up each subtree and
 * memoises its sum. The signals build on those totals, so time spent in a child can raise a signal
 * for its parent as well.
 */
#include "domain/services/category_time.h"

#include "domain/services/category_index.h"
#include "domain/services/overtime_penalty.h"

#include <unordered_map>
#include <unordered_set>

namespace orvel {

std::map<qint64, qint64> aggregateCategoryTotals(const std::vector<Category> &categories,
                                                 const std::map<qint64, qint64> &directSeconds)
{
    std::unordered_map<qint64, std::vector<qint64>> children;
    for (const Category &category : categories) {
        if (category.id() && category.parentId())
            children[*category.parentId()].push_back(*category.id());
    }
    std::map<qint64, qint64> memo;
    // The lambda takes itself as `self` because it has no name to recurse by. With 600 direct
    // seconds on a parent and 300 on its one child, it returns 900 for the parent and 300 for the
    // child.
    const auto totalFor = [&](auto &&self, qint64 id, std::unordered_set<qint64> &visiting) -> qint64 {
        if (const auto memoised = memo.find(id); memoised != memo.end())
            return memoised->second;
        // Meeting a category that is still being summed ends the descent; without this a loop of
        // parents would recurse forever.
        if (!visiting.insert(id).second)
            return 0;
        qint64 sum = valueOr(directSeconds, id);
        if (const auto found = children.find(id); found != children.end()) {
            for (const qint64 child : found->second)
                sum += self(self, child, visiting);
        }
        visiting.erase(id);
        memo[id] = sum;
        return sum;
    };
    for (const Category &category : categories) {
        if (!category.id())
            continue;
        std::unordered_set<qint64> visiting;
        totalFor(totalFor, *category.id(), visiting);
    }
    return memo;
}

std::map<qint64, OvertimeSignal> categoryOvertimeSignalsFromDirectTime(const std::vector<Category> &categories,
                                                                       const std::map<qint64, qint64> &directSeconds)
{
    const std::map<qint64, qint64> totals = aggregateCategoryTotals(categories, directSeconds);
    std::map<qint64, OvertimeSignal> signals;
    for (const Category &category : categories) {
        if (!category.id())
            continue;
        const OvertimeSignal signal =
            OvertimePenalty::forDuration(category.priority(), OvertimeScope::category, valueOr(totals, *category.id()));
        if (signal.score() >= 30)
            signals.insert_or_assign(*category.id(), signal);
    }
    return signals;
}

} // namespace orvel
