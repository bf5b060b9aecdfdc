#pragma once

namespace orvel {

class SqlConnection;

// budget_entries and budget_subscriptions with their indexes; plain creations.
void createBudgetTable(SqlConnection &database);
void createBudgetSubscriptionTable(SqlConnection &database);
// Repeatable ("IF NOT EXISTS") creations of budget_categories and focus_weekly_goals.
void createBudgetCategoryTable(SqlConnection &database);
void createFocusWeeklyGoalTable(SqlConnection &database);

} // namespace orvel
