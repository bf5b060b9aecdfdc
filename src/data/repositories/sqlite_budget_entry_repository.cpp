/*
 * Reads and writes budget entries and keeps the category list in step with them. Listings and
 * spending sums select entries by comparing day keys as text, while the all-time totals go over
 * the whole table. Creating, updating and renaming each use one transaction in which the category
 * work and the entry work commit together. Sums are built in C++ from minor units, so no floating
 * point arithmetic is done on them here.
 */
#include "data/repositories/sqlite_budget_entry_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "data/repositories/budget_category_storage.h"
#include "data/repositories/budget_record_update.h"
#include "domain/models/money.h"
#include "domain/models/row_codec.h"

#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The day keys that bound a month or a year. Stored dates are compared with them as text:
// "2024-03-01" and "2024-03-01T00:00:00.000" both lie at or after the key "2024-03-01".
struct DayBounds {
    QString from;
    QString until; // excluded
};

// A date in December 2024 gives 2024-12-01 up to but not including 2025-01-01, as addMonths
// carries into the next year.
DayBounds monthOf(const Instant &date)
{
    const QDate first(date.year(), date.month(), 1);
    return {dateKey(first), dateKey(first.addMonths(1))};
}

DayBounds yearOf(const Instant &date)
{
    const QDate first(date.year(), 1, 1);
    return {dateKey(first), dateKey(first.addYears(1))};
}

} // namespace

SqliteBudgetEntryRepository::SqliteBudgetEntryRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::vector<BudgetEntry> SqliteBudgetEntryRepository::listForMonth(const Instant &month)
{
    const DayBounds bounds = monthOf(month);
    return _database.read([&](SqlConnection &db) {
        std::vector<BudgetEntry> entries;
        // The sort compares text as well: within one day, entries stored with a time come before
        // those stored as a bare day, because the longer text is the greater one. The id only
        // settles dates of exactly equal text.
        for (const SqlRow &row : db.query(u"SELECT * FROM budget_entries WHERE entry_date >= ? AND entry_date < ? "
                                          "ORDER BY entry_date DESC, id DESC"_s,
                                          {bounds.from, bounds.until}))
            entries.push_back(BudgetEntry::fromDatabaseMap(row));
        return entries;
    });
}

std::vector<QString> SqliteBudgetEntryRepository::listCategories()
{
    return _database.read([](SqlConnection &db) {
        std::vector<QString> names;
        // Rows that share a normalized name appear once, in the spelling of the row with the
        // lowest id. NOCASE folds ASCII letters only, so a name starting with "Ç" sorts after one
        // starting with "Z".
        for (const SqlRow &row : db.query(u"SELECT category.name AS name FROM budget_categories category "
                                          "JOIN (SELECT MIN(id) AS first_id FROM budget_categories "
                                          "GROUP BY normalized_name) firsts ON firsts.first_id = category.id "
                                          "ORDER BY category.name COLLATE NOCASE ASC, category.id ASC"_s))
            names.push_back(row.text(u"name"_s));
        return names;
    });
}

std::vector<BudgetCategorySpending> SqliteBudgetEntryRepository::categoryExpenseSpending(const Instant &month)
{
    return _categorySpending(u"expense"_s, month);
}

std::vector<BudgetCategorySpending> SqliteBudgetEntryRepository::categoryIncomeSpending(const Instant &month)
{
    return _categorySpending(u"income"_s, month);
}

// Sums one entry type by category, for the month of the given date and for the whole calendar year
// around it. A category with entries in the year but none in the month is still listed, with a
// month sum of 0.
std::vector<BudgetCategorySpending> SqliteBudgetEntryRepository::_categorySpending(const QString &entryType,
                                                                                   const Instant &month)
{
    const DayBounds year = yearOf(month);
    const DayBounds monthBounds = monthOf(month);
    // Grouped here rather than in SQL: SQLite's LOWER folds ASCII letters only, and a
    // category is one whatever the case of its letters ("Çay" and "çay").
    struct Group {
        qint64 firstId = 0;
        QString category;
        qint64 monthMinor = 0;
        qint64 yearMinor = 0;
    };
    std::map<QByteArray, Group> groups; // keyed by the UTF-8 key: SQLite's text order
    _database.read([&](SqlConnection &db) {
        // One pass serves both sums, as the month lies inside the year. For March, an expense of
        // 500 in March and one of 300 in May give monthMinor 500 and yearMinor 800. The month
        // bounds are bound first because their question marks stand in the SELECT list, ahead of
        // WHERE.
        for (const SqlRow &row :
             db.query(u"SELECT id, category, amount_minor, (entry_date >= ? AND entry_date < ?) AS in_month "
                      "FROM budget_entries WHERE entry_type = ? AND entry_date >= ? AND entry_date < ? ORDER BY id ASC"_s,
                      {monthBounds.from, monthBounds.until, entryType, year.from, year.until})) {
            // A NULL category is treated as an empty one.
            const QString category = row.optionalText(u"category"_s).value_or(QString());
            Group &group = groups[normalizeBudgetCategory(category).toUtf8()];
            // A `firstId` of 0 marks a group that has no row yet. Rows arrive by ascending id, so
            // the oldest entry of the year decides the spelling shown.
            if (group.firstId == 0) {
                group.firstId = row.integer(u"id"_s);
                group.category = trimUnicode(category);
            }
            const qint64 amount = readTruncatedInteger(row, u"amount_minor"_s);
            group.yearMinor = addBudgetMinorUnits(group.yearMinor, amount);
            if (row.integer(u"in_month"_s) == 1)
                group.monthMinor = addBudgetMinorUnits(group.monthMinor, amount);
        }
    });
    std::vector<BudgetCategorySpending> spending;
    spending.reserve(groups.size());
    for (const auto &[key, group] : groups)
        if (!key.isEmpty())
            spending.push_back({group.category, group.monthMinor, group.yearMinor});
    // The empty key sorts first in the map, so the loop above skips it and the entries without a
    // category are added last under a fixed label.
    if (const auto uncategorised = groups.find(QByteArray()); uncategorised != groups.end())
        spending.push_back({u"Kategorisiz"_s, uncategorised->second.monthMinor, uncategorised->second.yearMinor});
    return spending;
}

BudgetEntryTotals SqliteBudgetEntryRepository::allTimeTotals()
{
    // Added up here, not by SQL's SUM, which fails with "integer overflow" for as long as
    // amounts too large to add are stored; total() would lose the exact minor units.
    return _database.read([](SqlConnection &db) {
        BudgetEntryTotals totals{0, 0};
        // Stepping through the statement handles one row at a time instead of collecting the whole
        // table first.
        SqlStatement rows = db.prepare(u"SELECT entry_type = 'income' AS is_income, amount_minor FROM budget_entries "
                                       "WHERE entry_type IN ('income', 'expense')"_s);
        while (rows.step()) {
            const SqlRow row = rows.row();
            // The WHERE clause admits two types only, so a row that is not income is an expense.
            // The reference picks the total that the next line updates.
            qint64 &sum = row.integer(u"is_income"_s) == 1 ? totals.incomeMinor : totals.expenseMinor;
            sum = addBudgetMinorUnits(sum, readTruncatedInteger(row, u"amount_minor"_s));
        }
        return totals;
    });
}

BudgetEntry SqliteBudgetEntryRepository::create(const BudgetEntry &entry)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The category row is written before the entry, in the same transaction: if the insert
        // throws, the commit is not reached for either.
        ensureBudgetCategory(db, entry.category(), _clock());
        const qint64 id = db.insert(u"budget_entries"_s, entry.toDatabaseMap());
        transaction.commit();
        // The result is the caller's entry with the new id, not a row read back from the table.
        return entry.copyWith({.id = id});
    });
}

BudgetEntry SqliteBudgetEntryRepository::update(const BudgetEntry &edited, const BudgetEntry &opened)
{
    if (!edited.id())
        throw ArgumentError(u"Bütçe kaydı kimliği gerekli."_s);
    // The opened entry is the baseline that tells the user's changes from those made elsewhere; a
    // baseline from another record would make unrelated differences look like edits.
    if (opened.id() != edited.id())
        throw ArgumentError(u"The edited budget entry is not the entry that was opened."_s);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        BudgetEntry written = writeBudgetEdit(db, u"budget_entries"_s, edited, opened, u"Bütçe kaydı bulunamadı."_s,
                                              u"Bütçe kaydı başka yerde değişti. Güncel kaydı yeniden açın."_s, _clock());
        transaction.commit();
        return written;
    });
}

void SqliteBudgetEntryRepository::deleteEntry(qint64 entryId)
{
    // An unknown id deletes nothing and raises no error. The category list is left as it is, even
    // when this was the last entry of its category.
    _database.exclusive([&](SqlConnection &db) { db.execute(u"DELETE FROM budget_entries WHERE id = ?"_s, {entryId}); });
}

void SqliteBudgetEntryRepository::renameCategory(const QString &oldName, const QString &newName)
{
    // Trimming comes before the checks, so a name made only of white space is refused too; the
    // error carries the name as it was given.
    const QString oldTrimmed = trimUnicode(oldName);
    const QString newTrimmed = trimUnicode(newName);
    if (oldTrimmed.isEmpty())
        throw ArgumentError(u"Kategori adı gerekli."_s, u"oldName"_s, oldName);
    if (newTrimmed.isEmpty())
        throw ArgumentError(u"Kategori adı gerekli."_s, u"newName"_s, newName);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        renameStoredBudgetCategory(db, oldTrimmed, newTrimmed, _clock());
        transaction.commit();
    });
}

} // namespace orvel
