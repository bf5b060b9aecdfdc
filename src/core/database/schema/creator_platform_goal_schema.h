#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

class SqlConnection;

// Both are repeatable ("IF NOT EXISTS", the period-start column added when missing).
void createCreatorPlatformGoalTable(SqlConnection &database);
void createCreatorPlatformGoalProgressEventTable(SqlConnection &database);

// Turns the legacy manual progress counter of goals into progress events; repeatable.
void backfillCreatorPlatformGoalProgressEvents(SqlConnection &database, const Instant &localNow = Instant::now());

// First day ("YYYY-MM-DD") of the current month for "monthly", else of the current week.
QString legacyGoalPeriodStart(const std::optional<QString> &period, const Instant &localNow);

} // namespace orvel
