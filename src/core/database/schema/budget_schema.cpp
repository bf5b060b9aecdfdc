/*
 * Creates the budget and weekly goal tables and carries older forms of them forward. Amounts move
 * from a real `amount` to whole minor units by renaming the old table, creating the new one and
 * copying the rows across. Category names can be collected from entries and subscriptions into
 * their own table, keyed by a lower-case form. The remaining steps inspect or extend a table that
 * exists already, and the plain creations double as the target of the rebuild, so a change to
 * their columns affects the migration too.
 */
#include "core/database/schema/budget_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/instant.h"

namespace orvel {
namespace {

const QString kBudgetCategoriesTable = QStringLiteral("budget_categories");
// The same index name is also spelled out inside SQL texts below; a rename has to reach them as
// well, or the check and the creation would speak of different indexes.
const QString kNormalizedIndex = QStringLiteral("idx_budget_categories_normalized");
const QString kFocusWeeklyGoalsTable = QStringLiteral("focus_weekly_goals");

void createNormalizedNameIndex(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_budget_categories_normalized ON budget_categories(normalized_name, id)"));
}

// A budget table of the time before minor units, and what its rebuild needs.
struct LegacyAmountTable {
    QString table;
    // The name the old table carries while its rows are copied.
    QString legacyName;
    // The index that `create` makes again under the same name.
    QString index;
    QString keptColumns; // copied unchanged; `amount` becomes amount_minor
    // Must create both `table` and `index`, with the kept columns and amount_minor.
    void (*create)(SqlConnection &);
};

// Handles one table by the columns it had before the step: none means it is missing, amount_minor
// means it is done, anything else is rebuilt. The copy rounds before casting because CAST cuts off
// the fraction: 0.29 * 100.0 is slightly below 29 in floating point, so a bare cast would store
// 28, while ROUND gives 29.
void moveToMinorUnits(SqlConnection &database, const LegacyAmountTable &legacy, const QStringList &columns)
{
    if (columns.isEmpty()) {
        legacy.create(database);
        return;
    }
    // Reached when only the other table still needs the rebuild.
    if (columns.contains(QStringLiteral("amount_minor")))
        return;
    // Index names are unique within a database and an index follows its table through a rename, so
    // `create` would fail on the name if the old index stayed.
    database.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(legacy.index));
    database.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(legacy.table, legacy.legacyName));
    legacy.create(database);
    // SQLite's ROUND takes halves away from zero: 0.005 is 1 minor unit.
    database.execute(QStringLiteral("INSERT INTO %1 (%2, amount_minor) "
                                    "SELECT %2, CAST(ROUND(amount * 100.0, 0) AS INTEGER) FROM %3")
                         .arg(legacy.table, legacy.keptColumns, legacy.legacyName));
    // Dropped only after the copy, since until then it holds the sole set of the old rows.
    database.execute(QStringLiteral("DROP TABLE %1").arg(legacy.legacyName));
}

// The trimmed category names in use: entries first, then subscriptions, each by id.
QStringList categoryNamesInUse(SqlConnection &database)
{
    // UNION ALL keeps repeated names; the caller removes them. The order matters, because it
    // decides which spelling is kept and the sort position. SQLite's TRIM removes spaces only, not
    // tabs or line breaks.
    QStringList names;
    for (const SqlRow &row : database.query(QStringLiteral(R"sql(
SELECT name FROM (
  SELECT TRIM(category) AS name, 0 AS source_order, id AS source_id
  FROM budget_entries WHERE TRIM(category) <> ''
  UNION ALL
  SELECT TRIM(category) AS name, 1 AS source_order, id AS source_id
  FROM budget_subscriptions WHERE TRIM(category) <> ''
)
ORDER BY source_order, source_id
)sql")))
        names << row.text(QStringLiteral("name"));
    return names;
}

void backfillBudgetCategories(SqlConnection &database)
{
    // Entries "Food", "food" and a subscription "Rent" give two rows: Food with order 1 and Rent
    // with order 2.
    const QStringList names = categoryNamesInUse(database);
    const QString now = Instant::now().toUtc().toIsoString();
    QSet<QString> seen;
    qint64 order = 0;
    for (const QString &name : names) {
        // The first written form of a name wins; later spellings only share its key.
        const QString key = name.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Counted after the duplicate test, so skipped spellings leave no gaps in the order.
        ++order;
        database.execute(QStringLiteral("INSERT OR IGNORE INTO budget_categories "
                                        "(name, normalized_name, sort_order, created_at, updated_at) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {name, key, double(order), now, now});
    }
}

// False for a missing index as well as for a unique one or one on other columns, so the caller
// creates it in each of these cases.
bool normalizedIndexIsPlainOnNameAndId(SqlConnection &database)
{
    for (const SqlRow &index : database.query(QStringLiteral("PRAGMA index_list('budget_categories')"))) {
        if (index.text(QStringLiteral("name")) != kNormalizedIndex)
            continue;
        if (index.integer(QStringLiteral("unique")) != 0)
            return false;
        QStringList columns;
        for (const SqlRow &column :
             database.query(QStringLiteral("PRAGMA index_info('idx_budget_categories_normalized')")))
            columns << column.optionalText(QStringLiteral("name")).value_or(QString());
        // The list comparison includes the order: (id, normalized_name) would not pass.
        return columns == QStringList{QStringLiteral("normalized_name"), QStringLiteral("id")};
    }
    return false;
}

} // namespace

// Has no IF NOT EXISTS, so it fails when the table or index is present; the rebuild therefore
// moves both out of the way first. Zero is a valid amount here, unlike for subscriptions.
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

void migrateBudgetAmountsToMinorUnits(SqlConnection &database)
{
    static const LegacyAmountTable entries = {
        QStringLiteral("budget_entries"), QStringLiteral("budget_entries_legacy_v25"),
        QStringLiteral("idx_budget_entries_date"),
        QStringLiteral("id, entry_type, title, category, entry_date, note, created_at"), createBudgetTable};
    static const LegacyAmountTable subscriptions = {
        QStringLiteral("budget_subscriptions"), QStringLiteral("budget_subscriptions_legacy_v25"),
        QStringLiteral("idx_budget_subscriptions_schedule"),
        QStringLiteral("id, name, billing_cycle, next_billing_date, category, note, is_active, created_at"),
        createBudgetSubscriptionTable};

    // Both column lists are read before anything changes, and the rebuild of each table is decided
    // from them.
    const QStringList entryColumns = tableColumnNames(database, entries.table);
    const QStringList subscriptionColumns = tableColumnNames(database, subscriptions.table);
    const QString minor = QStringLiteral("amount_minor");
    if (entryColumns.contains(minor) && subscriptionColumns.contains(minor))
        return;
    // The two tables share one atomic step, so a refused amount in the subscriptions also concerns
    // the entries rebuilt just before.
    runAtomically(database, [&] {
        moveToMinorUnits(database, entries, entryColumns);
        moveToMinorUnits(database, subscriptions, subscriptionColumns);
    });
}

void createBudgetCategoryTable(SqlConnection &database, const BudgetCategoryTableOptions &options)
{
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS budget_categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  normalized_name TEXT NOT NULL,
  sort_order REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
)
)sql"));
    createNormalizedNameIndex(database);
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_budget_categories_order ON budget_categories(sort_order, id)"));
    // Reads budget_entries and budget_subscriptions, so with backfill set both must exist by now.
    if (options.backfill)
        backfillBudgetCategories(database);
}

void allowConcurrentBudgetCategoryIdentities(SqlConnection &database)
{
    if (!tableExists(database, kBudgetCategoriesTable) || normalizedIndexIsPlainOnNameAndId(database))
        return;
    // CREATE INDEX IF NOT EXISTS looks at the name alone and would keep a unique index of that
    // name, so the old one has to go first.
    database.execute(QStringLiteral("DROP INDEX IF EXISTS idx_budget_categories_normalized"));
    createNormalizedNameIndex(database);
}

void createFocusWeeklyGoalTable(SqlConnection &database)
{
    // UNIQUE on week_start allows one goal per week. A limit of 0 is treated as no limit by the
    // scope step below.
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

void addFocusWeeklyLimitColumn(SqlConnection &database)
{
    addColumn(database, kFocusWeeklyGoalsTable, QStringLiteral("limit_seconds"),
              QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK (limit_seconds >= 0)"));
}

// Needs limit_seconds, so addFocusWeeklyLimitColumn has to come first on a table that lacks it.
void addFocusWeeklyLimitScopeColumns(SqlConnection &database)
{
    addColumn(database, kFocusWeeklyGoalsTable, QStringLiteral("limit_category_ids"),
              QStringLiteral("TEXT NOT NULL DEFAULT '[]'"));
    addColumn(database, kFocusWeeklyGoalsTable, QStringLiteral("limit_platform_ids"),
              QStringLiteral("TEXT NOT NULL DEFAULT '[]'"));
    // Only rows with a limit and two empty limit scopes are filled. A goal with limit_seconds 3600
    // and category_ids '[3]' gets limit_category_ids '[3]'; one with limit 0 keeps '[]'.
    database.execute(QStringLiteral("UPDATE focus_weekly_goals "
                                    "SET limit_category_ids = category_ids, limit_platform_ids = platform_ids "
                                    "WHERE limit_seconds > 0 AND limit_category_ids = '[]' "
                                    "AND limit_platform_ids = '[]'"));
}

} // namespace orvel
