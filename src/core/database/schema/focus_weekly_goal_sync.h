#pragma once

namespace orvel {

class SqlConnection;

// The steps that gave weekly goals their deterministic identity "focus-week:" followed
// by the week's first day, so every device names a week's goal alike.

// sync_id on focus_weekly_goals (when missing) and its partial unique index.
void addFocusWeeklyGoalSyncSupport(SqlConnection &database);
// Rewrites every goal's identity without queueing anything and drops what was queued
// under the former identities.
void migrateFocusWeeklyGoalCanonicalIdentities(SqlConnection &database);
// While an account is bound, queues one upsert per goal that has no pending row yet.
void seedFocusWeeklyGoalsForSync(SqlConnection &database);

} // namespace orvel
