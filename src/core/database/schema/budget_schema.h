#pragma once

namespace orvel {

class SqlConnection;

// budget_entries and budget_subscriptions with their indexes; plain creations.
void createBudgetTable(SqlConnection &database);
void createBudgetSubscriptionTable(SqlConnection &database);
// Rebuilds a budget table that still holds a real `amount` into the minor-unit form,
// keeping every row and its id; a missing table is created. Does nothing when both
// tables already have amount_minor. A legacy amount the new checks refuse (negative,
// or a subscription that rounds to 0) fails the step.
void migrateBudgetAmountsToMinorUnits(SqlConnection &database);

struct BudgetCategoryTableOptions {
    // Fill the new table with the category names the entries and subscriptions use.
    bool backfill = false;
};

// Repeatable ("IF NOT EXISTS") creations of budget_categories and focus_weekly_goals.
void createBudgetCategoryTable(SqlConnection &database, const BudgetCategoryTableOptions &options = {});
void createFocusWeeklyGoalTable(SqlConnection &database);
// Makes idx_budget_categories_normalized a plain index on (normalized_name, id), so one
// name may have several identities; an index already in that form is left alone.
void allowConcurrentBudgetCategoryIdentities(SqlConnection &database);

// The weekly limit and its own category and platform scopes. Both fail when
// focus_weekly_goals does not exist.
void addFocusWeeklyLimitColumn(SqlConnection &database);
// A goal that already has a limit takes its target's scope as the limit's scope.
void addFocusWeeklyLimitScopeColumns(SqlConnection &database);

} // namespace orvel
