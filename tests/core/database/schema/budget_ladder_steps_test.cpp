/*
 * Runs single schema steps against small databases that hold only the tables a step touches,
 * covering budget amounts, budget categories and the weekly focus goals. A test builds the older
 * table by hand, fills it, calls the step and then compares rows, columns and index keys.
 * Comparing sqlite_master before and after shows whether a step rebuilt something it should have
 * left alone. Several steps are run twice or on tables that are already current, because repeating
 * them must do no harm. The legacy helpers insert by column position, so they work only before the
 * amounts are converted.
 */
#include "bare_schema_database.h"

#include "core/database/schema/budget_schema.h"
#include "core/utils/instant.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

// budget_entries and budget_subscriptions as they were before minor units.
void createLegacyBudgetTables(BareSchemaDatabase &db)
{
    // The amounts are REAL and carry no CHECK, so rows can be stored here that the converted
    // tables refuse. Both indexes are created too, because the step has to bring them back on the
    // rebuilt tables.
    db.db().executeScript(uR"sql(
CREATE TABLE budget_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entry_type TEXT NOT NULL CHECK (entry_type IN ('income', 'expense')),
  title TEXT NOT NULL,
  amount REAL NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  entry_date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX idx_budget_entries_date ON budget_entries(entry_date DESC, id DESC);
CREATE TABLE budget_subscriptions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  amount REAL NOT NULL,
  billing_cycle TEXT NOT NULL CHECK (billing_cycle IN ('monthly', 'yearly')),
  next_billing_date TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE INDEX idx_budget_subscriptions_schedule ON budget_subscriptions(is_active, next_billing_date);
)sql"_s);
}

// Values are given by position, so the table must have the eight legacy columns in this order. The
// fixed texts differ from one another, which makes a column copied to the wrong place visible.
void addLegacyEntry(BareSchemaDatabase &db, qint64 id, double amount, const QString &category = {})
{
    db.run(u"INSERT INTO budget_entries VALUES (?, 'expense', 'Alışveriş', ?, ?, '2024-03-04', 'not', 'c-time')"_s,
           {id, amount, category});
}

void addLegacySubscription(BareSchemaDatabase &db, qint64 id, double amount, const QString &category = {})
{
    // is_active is 0 while the column default is 1, so a copy that forgot the column would be
    // noticed.
    db.run(u"INSERT INTO budget_subscriptions VALUES (?, 'Müzik', ?, 'monthly', '2024-04-01', ?, 'n', 0, 'c')"_s,
           {id, amount, category});
}

// Gives one string per row with its values joined by '|'. Text appears in quotes and numbers
// without, so a number stored as text does not compare equal.
QStringList rows(BareSchemaDatabase &db, const QString &sql)
{
    QStringList result;
    for (const SqlRow &row : db.db().query(sql)) {
        QStringList values;
        for (const auto &[column, value] : row.entries())
            values << value.debugText();
        result << values.join(u'|');
    }
    return result;
}

TEST(BudgetMinorUnits, RebuildsBothTablesKeepingRowsAndIdsWithAmountsRoundedHalfAwayFromZero)
{
    BareSchemaDatabase db;
    createLegacyBudgetTables(db);
    struct AmountCase {
        qint64 id;
        double amount;
        qint64 minor;
    };
    // The ids have gaps, so renumbered rows would not be found. 12.345 is 1234.5 minor units and
    // becomes 1235, and 0.005 is half a unit and becomes 1. An entry of 0 is allowed.
    const AmountCase entries[] = {{3, 19.99, 1999}, {7, 5, 500}, {8, 12.345, 1235}, {12, 0.005, 1}, {13, 0, 0}};
    for (const AmountCase &c : entries)
        addLegacyEntry(db, c.id, c.amount, u"Market"_s);
    // 9.999 is 999.9 minor units and rounds to 1000. The 0.005 below becomes 1, the smallest whole
    // amount a subscription may have, since 0 is refused.
    addLegacySubscription(db, 4, 9.999);
    addLegacySubscription(db, 9, 0.005);

    migrateBudgetAmountsToMinorUnits(db.db());

    for (const AmountCase &c : entries) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(db.count(u"SELECT amount_minor FROM budget_entries WHERE id = ?"_s, {c.id}), c.minor);
    }
    // The whole row is compared, so the other columns must arrive unchanged and in their places.
    EXPECT_EQ(rows(db, u"SELECT * FROM budget_entries WHERE id = 3"_s),
              QStringList{u"3|'expense'|'Alışveriş'|1999|'Market'|'2024-03-04'|'not'|'c-time'"_s});
    EXPECT_EQ(rows(db, u"SELECT * FROM budget_subscriptions ORDER BY id"_s),
              (QStringList{u"4|'Müzik'|1000|'monthly'|'2024-04-01'|''|'n'|0|'c'"_s,
                           u"9|'Müzik'|1|'monthly'|'2024-04-01'|''|'n'|0|'c'"_s}));
    EXPECT_EQ(db.columns(u"budget_entries"_s),
              names({"id", "entry_type", "title", "amount_minor", "category", "entry_date", "note", "created_at"}));
    EXPECT_FALSE(db.columns(u"budget_subscriptions"_s).contains(u"amount"_s));
    EXPECT_EQ(db.indexColumns(u"idx_budget_entries_date"_s), names({"entry_date DESC", "id DESC"}));
    EXPECT_EQ(db.indexColumns(u"idx_budget_subscriptions_schedule"_s), names({"is_active", "next_billing_date"}));
    // The names ending in _legacy_v25 must be gone once the step is done, or old copies of the
    // rows would stay in the file.
    EXPECT_FALSE(db.exists(u"table"_s, u"budget_entries_legacy_v25"_s));
    EXPECT_FALSE(db.exists(u"table"_s, u"budget_subscriptions_legacy_v25"_s));
    // The new checks hold from now on.
    EXPECT_NE(errorMessage([&] {
                  db.run(u"INSERT INTO budget_entries (entry_type, title, amount_minor, entry_date, created_at) "
                         "VALUES ('income', 't', -1, 'd', 'c')"_s);
              }),
              u"<no error>"_s);
}

TEST(BudgetMinorUnits, AnAmountTheNewChecksRefuseFailsTheStepAndLeavesTheFileAsItWas)
{
    struct RefusedCase {
        const char *label;
        // The helpers are called through a pointer, which does not carry default arguments, so the
        // category has to be passed explicitly.
        void (*add)(BareSchemaDatabase &, qint64, double, const QString &);
        double amount;
    };
    // -0.005 is minus half a unit and rounds away from zero to -1, which is refused; rounding half
    // up would give 0 and let it through. 0.004 is 0.4 units and rounds to 0, which an entry may
    // hold but a subscription may not.
    const RefusedCase cases[] = {
        {"negative entry", addLegacyEntry, -2.5},
        {"entry half below zero", addLegacyEntry, -0.005},
        {"subscription rounding to 0", addLegacySubscription, 0.004},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.label);
        BareSchemaDatabase db;
        createLegacyBudgetTables(db);
        // One good row in each table, so that a failure on the bad row has converted work to undo
        // as well.
        addLegacyEntry(db, 1, 10, {});
        addLegacySubscription(db, 1, 10, {});
        c.add(db, 2, c.amount, {});
        const QStringList before = db.master();

        EXPECT_TRUE(errorMessage([&] { migrateBudgetAmountsToMinorUnits(db.db()); }).contains(u"CHECK"_s));
        // The old table and index definitions must be back word for word, with no half-built table
        // beside them.
        EXPECT_EQ(db.master(), before);
        // Three rows are the two good ones and the refused one. The step must not drop the row it
        // cannot convert.
        EXPECT_EQ(db.count(u"SELECT count(*) FROM budget_entries"_s) + db.count(u"SELECT count(*) FROM budget_subscriptions"_s), 3);
    }
}

TEST(BudgetMinorUnits, CreatesAMissingTableAndLeavesCurrentTablesAlone)
{
    BareSchemaDatabase onlyEntries;
    // Only the entries table exists, and without its index. The columns keep the legacy order
    // because addLegacyEntry() inserts by position.
    onlyEntries.run(uR"sql(CREATE TABLE budget_entries (id INTEGER PRIMARY KEY AUTOINCREMENT,
        entry_type TEXT NOT NULL, title TEXT NOT NULL, amount REAL NOT NULL, category TEXT NOT NULL DEFAULT '',
        entry_date TEXT NOT NULL, note TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL))sql"_s);
    addLegacyEntry(onlyEntries, 5, 1.5);
    migrateBudgetAmountsToMinorUnits(onlyEntries.db());
    EXPECT_EQ(onlyEntries.count(u"SELECT amount_minor FROM budget_entries WHERE id = 5"_s), 150);
    // The missing table is created empty in its current form, together with its index, instead of
    // making the step fail.
    EXPECT_EQ(onlyEntries.count(u"SELECT count(*) FROM budget_subscriptions"_s), 0);
    EXPECT_TRUE(onlyEntries.columns(u"budget_subscriptions"_s).contains(u"amount_minor"_s));
    EXPECT_TRUE(onlyEntries.exists(u"index"_s, u"idx_budget_subscriptions_schedule"_s));

    // Both tables current: nothing is rebuilt or created.
    BareSchemaDatabase current;
    // The current tables come from the functions that create them, so this also shows that the
    // step recognises their output as already converted.
    createBudgetTable(current.db());
    createBudgetSubscriptionTable(current.db());
    current.run(u"INSERT INTO budget_entries VALUES (2, 'income', 'Maaş', 123, '', 'd', '', 'c')"_s);
    const QStringList before = current.master();
    migrateBudgetAmountsToMinorUnits(current.db());
    EXPECT_EQ(current.master(), before);
    // An amount already in minor units must stay 123. Converting it again would give 12300.
    EXPECT_EQ(rows(current, u"SELECT id, amount_minor FROM budget_entries"_s), QStringList{u"2|123"_s});
}

TEST(BudgetCategories, BackfillKeepsTheFirstWrittenFormOfEachNameInOrder)
{
    BareSchemaDatabase db;
    createLegacyBudgetTables(db);
    // Ids out of insertion order: entries are read by id, before any subscription.
    addLegacyEntry(db, 2, 1, u"market"_s);
    // Inserted second but with the lower id, so this form is read first and gives the name
    // 'Market'. Trimmed and lower-cased it equals the entry with id 2, which therefore adds no
    // category.
    addLegacyEntry(db, 1, 1, u" Market "_s);
    addLegacyEntry(db, 3, 1, u"Kira"_s);
    // Blank after trimming, so it yields no category and uses up no sort position: İlaç, the next
    // entry, gets 3.
    addLegacyEntry(db, 4, 1, u"   "_s);
    addLegacyEntry(db, 5, 1, u"İlaç"_s);
    addLegacySubscription(db, 1, 1, u"KIRA"_s);
    addLegacySubscription(db, 2, 1, u"Fatura "_s);
    // Lower bound for the creation time written by the step; the upper bound is read after it.
    const qint64 before = Instant::now().microsecondsSinceEpoch();

    createBudgetCategoryTable(db.db(), {.backfill = true});

    EXPECT_EQ(rows(db, u"SELECT name, normalized_name, typeof(sort_order), sort_order FROM budget_categories "
                       "ORDER BY id"_s),
              (QStringList{u"'Market'|'market'|'real'|1"_s, u"'Kira'|'kira'|'real'|2"_s,
                           // Plain lower-casing, not the Turkish one: İ becomes i with a combining dot.
                           u"'İlaç'|'i\u0307laç'|'real'|3"_s, u"'Fatura'|'fatura'|'real'|4"_s}));
    // The expected 1 means that a single time was used for the rows. Reading the clock once per
    // row could give several values, and no row with equal times would give 0.
    EXPECT_EQ(db.count(u"SELECT count(DISTINCT created_at) FROM budget_categories WHERE created_at = updated_at"_s), 1);
    const QString createdAt = db.value(u"SELECT created_at FROM budget_categories LIMIT 1"_s).toText();
    EXPECT_TRUE(createdAt.endsWith(u'Z')) << createdAt.toStdString();
    const qint64 written = Instant::parse(createdAt).microsecondsSinceEpoch();
    // This holds only if the stored text keeps the precision of Instant::now(). A stamp cut off to
    // a coarser unit could lie before the lower bound.
    EXPECT_LE(before, written);
    EXPECT_LE(written, Instant::now().microsecondsSinceEpoch());
}

TEST(BudgetCategories, WithoutBackfillTheTableStaysEmptyAndTheCreationRepeats)
{
    BareSchemaDatabase db;
    createLegacyBudgetTables(db);
    addLegacyEntry(db, 1, 1, u"Market"_s);
    // Backfill is off unless asked for, so the existing 'Market' entry must not produce a
    // category.
    createBudgetCategoryTable(db.db());
    const QStringList created = db.master();
    createBudgetCategoryTable(db.db());
    EXPECT_EQ(db.master(), created);
    EXPECT_EQ(db.count(u"SELECT count(*) FROM budget_categories"_s), 0);
    EXPECT_EQ(db.indexColumns(u"idx_budget_categories_normalized"_s), names({"normalized_name", "id"}));
    EXPECT_EQ(db.indexColumns(u"idx_budget_categories_order"_s), names({"sort_order", "id"}));
}

TEST(BudgetCategories, ConcurrentIdentitiesGetAPlainIndexOnNameAndId)
{
    const QString table = u"CREATE TABLE budget_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                          "normalized_name TEXT NOT NULL, sort_order REAL NOT NULL DEFAULT 0, "
                          "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"_s;
    // Index shapes the step has to replace: unique ones, even over the right columns, and plain
    // ones with a column missing, in the wrong order or added. The null entry stands for a table
    // without the index.
    const char *replaced[] = {
        "CREATE UNIQUE INDEX idx_budget_categories_normalized ON budget_categories(normalized_name)",
        "CREATE UNIQUE INDEX idx_budget_categories_normalized ON budget_categories(normalized_name, id)",
        "CREATE INDEX idx_budget_categories_normalized ON budget_categories(normalized_name)",
        "CREATE INDEX idx_budget_categories_normalized ON budget_categories(id, normalized_name)",
        "CREATE INDEX idx_budget_categories_normalized ON budget_categories(normalized_name, id, name)",
        nullptr,
    };
    for (const char *index : replaced) {
        SCOPED_TRACE(index ? index : "no index");
        BareSchemaDatabase db;
        db.run(table);
        if (index)
            db.run(QString::fromUtf8(index));
        db.run(u"INSERT INTO budget_categories VALUES (1, 'Market', 'market', 1, 'c', 'u')"_s);
        allowConcurrentBudgetCategoryIdentities(db.db());
        EXPECT_EQ(db.indexColumns(u"idx_budget_categories_normalized"_s), names({"normalized_name", "id"}));
        // The key columns alone do not tell a unique index from a plain one, so the flag is read
        // separately. The word unique is quoted because it is an SQL keyword.
        EXPECT_EQ(db.count(u"SELECT \"unique\" FROM pragma_index_list('budget_categories') "
                           "WHERE name = 'idx_budget_categories_normalized'"_s),
                  0);
        // A second row with the same normalized name has to be accepted now; under a unique index
        // on that column alone this insert would throw.
        db.run(u"INSERT INTO budget_categories VALUES (2, 'market', 'market', 2, 'c', 'u')"_s);
    }

    // Already right, written in its own spelling: a rebuild would show the step's text instead.
    BareSchemaDatabase right;
    right.run(table);
    right.run(u"create index idx_budget_categories_normalized on budget_categories (normalized_name,id)"_s);
    const QStringList before = right.master();
    // The index is judged by its columns and uniqueness, not by the text that created it.
    allowConcurrentBudgetCategoryIdentities(right.db());
    EXPECT_EQ(right.master(), before);

    BareSchemaDatabase none;
    // Without the category table the step does nothing: it neither fails nor creates the table.
    allowConcurrentBudgetCategoryIdentities(none.db());
    EXPECT_TRUE(none.master().isEmpty());
}

// focus_weekly_goals as created at version 29, before the limit.
void createFirstWeeklyGoalTable(BareSchemaDatabase &db)
{
    // Has eight columns. Later steps append limit_seconds as the ninth and then the two scope
    // columns, an order the scope test relies on.
    db.run(uR"sql(CREATE TABLE focus_weekly_goals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sync_id TEXT,
  week_start TEXT NOT NULL UNIQUE,
  target_seconds INTEGER NOT NULL DEFAULT 0 CHECK (target_seconds >= 0),
  category_ids TEXT NOT NULL DEFAULT '[]',
  platform_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
))sql"_s);
}

TEST(FocusWeeklyLimit, AddsTheLimitOnceWithItsCheck)
{
    BareSchemaDatabase db;
    createFirstWeeklyGoalTable(db);
    db.run(u"INSERT INTO focus_weekly_goals (week_start, created_at, updated_at) VALUES ('2024-03-04', 'c', 'u')"_s);
    addFocusWeeklyLimitColumn(db.db());
    // SQLite refuses to add a column that exists, so the second call passes only because the step
    // looks for the column first.
    addFocusWeeklyLimitColumn(db.db());
    EXPECT_EQ(db.columns(u"focus_weekly_goals"_s).count(u"limit_seconds"_s), 1);
    // The goal was stored before the column existed, and 0 is the value it receives, meaning no
    // limit to the scope step.
    EXPECT_EQ(db.count(u"SELECT limit_seconds FROM focus_weekly_goals"_s), 0);
    EXPECT_TRUE(errorMessage([&] { db.run(u"UPDATE focus_weekly_goals SET limit_seconds = -1"_s); })
                    .contains(u"CHECK"_s));
}

TEST(FocusWeeklyLimit, LimitScopesStartFromTheTargetScopeOnlyWhereALimitHasNoScopeYet)
{
    BareSchemaDatabase db;
    createFirstWeeklyGoalTable(db);
    addFocusWeeklyLimitColumn(db.db());
    // Names no limit scope columns, so the same statement works before and after they exist. Once
    // they do, a new row starts with '[]' in both.
    const QString insert = u"INSERT INTO focus_weekly_goals (week_start, limit_seconds, category_ids, platform_ids, "
                           "created_at, updated_at) VALUES (?, ?, ?, ?, 'c', 'u')"_s;
    // Has a limit, so its scopes are copied from the target: '[1,2]' and '[4]'. The next goal has
    // limit 0 and keeps '[]' in both despite its target scopes.
    db.run(insert, {u"2024-03-04"_s, 3600, u"[1,2]"_s, u"[4]"_s});
    db.run(insert, {u"2024-03-11"_s, 0, u"[3]"_s, u"[5]"_s});
    addFocusWeeklyLimitScopeColumns(db.db());

    // Run again over goals that gained scopes of their own meanwhile.
    db.run(insert, {u"2024-03-18"_s, 600, u"[7]"_s, u"[]"_s});
    // Copying the target scope again would replace '[9]' with '[7]' here, and '[8]' with '[6]' for
    // the goal after it. A scope chosen for the limit must survive a repeated step.
    db.run(u"UPDATE focus_weekly_goals SET limit_category_ids = '[9]' WHERE week_start = '2024-03-18'"_s);
    db.run(insert, {u"2024-03-25"_s, 600, u"[]"_s, u"[6]"_s});
    db.run(u"UPDATE focus_weekly_goals SET limit_platform_ids = '[8]' WHERE week_start = '2024-03-25'"_s);
    // Added after the first run with a limit and no scope, so the second run still has to fill it
    // in from the target.
    db.run(insert, {u"2024-04-01"_s, 60, u"[2]"_s, u"[]"_s});
    addFocusWeeklyLimitScopeColumns(db.db());

    EXPECT_EQ(rows(db, u"SELECT week_start, limit_category_ids, limit_platform_ids FROM focus_weekly_goals "
                       "ORDER BY week_start"_s),
              (QStringList{u"'2024-03-04'|'[1,2]'|'[4]'"_s, u"'2024-03-11'|'[]'|'[]'"_s,
                           u"'2024-03-18'|'[9]'|'[]'"_s, u"'2024-03-25'|'[]'|'[8]'"_s,
                           u"'2024-04-01'|'[2]'|'[]'"_s}));
    // Skips the first nine columns, the eight original ones and limit_seconds. What is left must
    // be each scope column exactly once, although the step ran twice.
    EXPECT_EQ(db.columns(u"focus_weekly_goals"_s).mid(9), names({"limit_category_ids", "limit_platform_ids"}));
}

TEST(FocusWeeklyLimit, BothStepsFailWithoutTheGoalTable)
{
    // Unlike the category index step, these two do not tolerate a missing table, and the SQLite
    // error has to reach the caller.
    for (void (*step)(SqlConnection &) : {addFocusWeeklyLimitColumn, addFocusWeeklyLimitScopeColumns}) {
        BareSchemaDatabase db;
        EXPECT_TRUE(errorMessage([&] { step(db.db()); }).contains(u"no such table"_s));
    }
}

} // namespace
} // namespace orvel
