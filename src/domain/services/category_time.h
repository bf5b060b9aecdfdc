#pragma once

#include "domain/models/category.h"
#include "domain/services/overtime_signal.h"

#include <map>
#include <vector>

namespace orvel {

// Every category's direct seconds plus those of all its descendants; a category met
// again through a loop of parent links adds nothing for that repetition.
std::map<qint64, qint64> aggregateCategoryTotals(const std::vector<Category> &categories,
                                                 const std::map<qint64, qint64> &directSeconds);

// The categories whose aggregated time, at their own priority, scores 30 or more.
std::map<qint64, OvertimeSignal> categoryOvertimeSignalsFromDirectTime(const std::vector<Category> &categories,
                                                                       const std::map<qint64, qint64> &directSeconds);

} // namespace orvel
