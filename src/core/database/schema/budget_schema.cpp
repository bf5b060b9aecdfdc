#include "core/database/schema/budget_schema.h"

#include "core/database/sql_connection.h"

namespace orvel {

void createBudgetTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE budget_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entry_type TEXT NOT NULL CHECK (entry_type IN ('income', 'expense')),
  title TEXT NOT NULL,
  amount_minor INTEGER NOT NULL CHECK (amount_minor >= 0),
  category TEXT NOT NULL DEFAULT '',
  entry_date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX idx_budget_entries_date ON budget_entries(entry_date DESC, id DESC);
)sql"));
}

void createBudgetSubscriptionTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE budget_subscriptions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
  billing_cycle TEXT NOT NULL CHECK (billing_cycle IN ('monthly', 'yearly')),
  next_billing_date TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE INDEX idx_budget_subscriptions_schedule ON budget_subscriptions(is_active, next_billing_date);
)sql"));
}

void createBudgetCategoryTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS budget_categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  normalized_name TEXT NOT NULL,
  sort_order REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_budget_categories_normalized ON budget_categories(normalized_name, id);
CREATE INDEX IF NOT EXISTS idx_budget_categories_order ON budget_categories(sort_order, id);
)sql"));
}

void createFocusWeeklyGoalTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_weekly_goals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sync_id TEXT,
  week_start TEXT NOT NULL UNIQUE,
  target_seconds INTEGER NOT NULL DEFAULT 0 CHECK (target_seconds >= 0),
  limit_seconds INTEGER NOT NULL DEFAULT 0 CHECK (limit_seconds >= 0),
  category_ids TEXT NOT NULL DEFAULT '[]',
  platform_ids TEXT NOT NULL DEFAULT '[]',
  limit_category_ids TEXT NOT NULL DEFAULT '[]',
  limit_platform_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_focus_weekly_goals_week ON focus_weekly_goals(week_start);
)sql"));
}

} // namespace orvel
