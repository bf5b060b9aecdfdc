#pragma once

#include "domain/models/category.h"
#include "domain/services/category_index.h"
#include "domain/services/overtime_signal.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvel {

enum class OvertimeScope { task, routine, category, platform, contentIdea };

// Compares tracked seconds with a baseline that depends on what was tracked and on its
// priority (1 most pressing .. 5; 4 and 5 never run over).
class OvertimePenalty {
public:
    static OvertimeSignal forDuration(qint64 priority, OvertimeScope scope, qint64 trackedSeconds);
    // Against the estimate in minutes, or the task baseline of the priority without one.
    static OvertimeSignal forTask(std::optional<qint64> estimatedMinutes, qint64 priority, qint64 trackedSeconds);

    // A category's own priority blended with its ancestors' (parent × 0.7 + own × 0.3);
    // 3 for no or an unknown category.
    static qint64 priorityForCategory(const std::vector<Category> &categories, std::optional<qint64> categoryId);
    static qint64 priorityForCategory(const CategoryIndex &categories, std::optional<qint64> categoryId);
    static std::map<qint64, qint64> prioritiesForCategories(const std::vector<Category> &categories);

private:
    static OvertimeSignal _calculate(qint64 baselineMinutes, qint64 priority, OvertimeScope scope,
                                     qint64 trackedSeconds);
    static qint64 _baselineMinutes(OvertimeScope scope, qint64 priority);
    static qint64 _effectiveCategoryPriority(std::optional<qint64> categoryId, const CategoryIndex &categories,
                                             std::unordered_set<qint64> &visiting,
                                             std::unordered_map<qint64, qint64> &memo);
};

} // namespace orvel
