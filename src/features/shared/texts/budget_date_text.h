#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// A day as the planner screens print it, from the value's own fields: «05.01.2025».
QString formatBudgetDate(const Instant &date);

} // namespace orvel
