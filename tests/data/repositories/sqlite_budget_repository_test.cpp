/*
 * Checks the stores of budget entries and subscriptions, which share one database and one list of
 * categories. Saving a record in either store also adds its category to that list, and the
 * spending totals and renames match categories by a folded key instead of their exact spelling.
 * Updates take the edited record together with the copy it was opened from, so that the store can
 * tell which fields the edit changed. Several tests write rows with plain SQL to stand for another
 * process or device. Amounts are whole minor units throughout.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_budget_subscription_repository.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Both stores read the time through a lambda over `now`, so a test moves the clock for both by
// assigning to it.
class BudgetStoreTest : public ::testing::Test {
protected:
    // Goes through the repository, so it also creates the category row; the returned entry carries
    // its new id, which later updates and deletes need.
    BudgetEntry expense(const QString &title, qint64 amount, const QString &category, const Instant &date,
                        BudgetEntryType type = BudgetEntryType::expense)
    {
        return entries.create(BudgetEntry({.type = type,
                                           .title = title,
                                           .amountMinor = amount,
                                           .category = category,
                                           .entryDate = date,
                                           .createdAt = Instant::local(2024, 1, 1, 12)}));
    }
    BudgetSubscription subscription(const QString &name, const QString &category, const Instant &next,
                                    bool active = true)
    {
        return subscriptions.create(BudgetSubscription({.name = name,
                                                        .amountMinor = 9999,
                                                        .nextBillingDate = next,
                                                        .category = category,
                                                        .isActive = active,
                                                        .createdAt = Instant::local(2024, 1, 1, 12)}));
    }
    // An entry as another client may store it: `entry_date` written as given.
    qint64 rawEntry(const QString &entryDate, qint64 amount = 100)
    {
        // Skips the repository because its entries take an Instant, which could not reproduce a
        // bare day. The date doubles as the title, so the month lists show directly which stored
        // text was selected.
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(u"budget_entries"_s, {{u"entry_type"_s, u"expense"_s},
                                                  {u"title"_s, entryDate},
                                                  {u"amount_minor"_s, amount},
                                                  {u"entry_date"_s, entryDate},
                                                  {u"created_at"_s, u"2024-01-01T00:00:00.000"_s}});
        });
    }
    QStringList titlesForMonth(const Instant &month)
    {
        QStringList titles;
        for (const BudgetEntry &entry : entries.listForMonth(month))
            titles << entry.title();
        return titles;
    }
    QStringList storedCategories(const QString &table)
    {
        QStringList categories;
        // Ordered by id, so the result lines up with the order in which a test created its
        // records.
        for (const SqlRow &row : db.query(u"SELECT category FROM "_s + table + u" ORDER BY id"_s))
            categories << row.text(u"category"_s);
        return categories;
    }

    testing::PlannerTestDatabase db;
    // Declared before the stores, whose clocks read it through `this`.
    Instant now = Instant::local(2024, 3, 20, 10);
    SqliteBudgetEntryRepository entries{db.database(), [this] { return now; }};
    SqliteBudgetSubscriptionRepository subscriptions{db.database(), [this] { return now; }};
};

TEST_F(BudgetStoreTest, SpendingRowsFoldCategoriesByBlanksAndCaseWithUncategorisedLast)
{
    // The category is written in three ways, in March and January, to show that blanks around a
    // name and its case do not split a total, including for a letter outside ASCII.
    const Instant march = Instant::local(2024, 3, 10);
    expense(u"Çay"_s, 1250, u"Çay"_s, march);
    expense(u"Demlik"_s, 349, u" çay "_s, Instant::local(2024, 3, 31));
    expense(u"Bardak"_s, 1, u"ÇAY"_s, Instant::local(2024, 1, 2));
    expense(u"Kira"_s, 100000, u"Kira"_s, Instant::local(2024, 2, 1));
    expense(u"Eski kira"_s, 99, u"Kira"_s, Instant::local(2023, 3, 1)); // another year
    expense(u"Boş"_s, 500, u""_s, march);
    expense(u"Boşluk"_s, 700, u"   "_s, march);
    expense(u"Maaş"_s, 4000000, u"Gelir"_s, march, BudgetEntryType::income);

    // The first number is the month, the second the year. For Çay, March has 1250 + 349 = 1599 and
    // January adds 1, giving 1600. Kira has nothing in March but still appears through its 100000
    // in February. The empty and the blank category share one row of 500 + 700 = 1200.
    EXPECT_EQ(entries.categoryExpenseSpending(Instant::local(2024, 3, 15)),
              (std::vector<BudgetCategorySpending>{{u"Kira"_s, 0, 100000},
                                                   {u"Çay"_s, 1599, 1600},
                                                   {u"Kategorisiz"_s, 1200, 1200}}));
    // Income is summed apart from expenses, so neither list contains the other's categories.
    EXPECT_EQ(entries.categoryIncomeSpending(march), (std::vector<BudgetCategorySpending>{{u"Gelir"_s, 4000000, 4000000}}));
    // NOCASE folds ASCII letters only, so "Ç" sorts after them.
    EXPECT_EQ(entries.listCategories(), (std::vector<QString>{u"Gelir"_s, u"Kira"_s, u"Çay"_s}));
}

TEST_F(BudgetStoreTest, AmountsStayInMinorUnitsEndToEnd)
{
    const qint64 beyondDoubles = 9007199254740993; // 2^53 + 1 has no exact double
    const BudgetEntry big = expense(u"Büyük"_s, beyondDoubles, u"Yatırım"_s, Instant::local(2024, 3, 1));
    expense(u"Küçük"_s, 5, u"Yatırım"_s, Instant::local(2024, 3, 2));
    expense(u"Gelir"_s, 12345, u""_s, Instant::local(2024, 3, 3), BudgetEntryType::income);

    // Read with plain SQL first, so a value rounded on writing cannot be hidden by the same
    // rounding on reading.
    EXPECT_EQ(db.value(u"SELECT amount_minor FROM budget_entries WHERE id = ?"_s, {*big.id()}), SqlValue(beyondDoubles));
    EXPECT_EQ(entries.listForMonth(Instant::local(2024, 3, 1)).back(), big);
    // Adding 5 gives 9007199254740998; a sum that passed through a double could lose the odd unit.
    EXPECT_EQ(entries.categoryExpenseSpending(Instant::local(2024, 3, 1)).front().monthMinor, beyondDoubles + 5);
    // Income comes first in the totals, then expenses.
    EXPECT_EQ(entries.allTimeTotals(), (BudgetEntryTotals{12345, beyondDoubles + 5}));
}

// Regression: two entries of the largest 64-bit amount, as another device may have stored
// them, made the all-time totals throw "integer overflow" and the spending wrap negative.
TEST_F(BudgetStoreTest, SumsTooLargeToHoldStayAtTheLargestAmount)
{
    const qint64 largest = std::numeric_limits<qint64>::max();
    const Instant march = Instant::local(2024, 3, 5);
    expense(u"Bir"_s, largest, u"Yatırım"_s, march);
    // Dated January and spelled in lower case: it falls in the same category and year as the first
    // entry but outside March. The month therefore holds the largest amount exactly, while the
    // year would need twice that.
    expense(u"İki"_s, largest, u"yatırım"_s, Instant::local(2024, 1, 5));
    expense(u"Gelir"_s, largest, u""_s, march, BudgetEntryType::income);
    // One unit more is the smallest step past the limit, and it must not wrap to a negative
    // number.
    expense(u"Gelir 2"_s, 1, u""_s, march, BudgetEntryType::income);

    EXPECT_EQ(entries.allTimeTotals(), (BudgetEntryTotals{largest, largest}));
    EXPECT_EQ(entries.categoryExpenseSpending(march),
              (std::vector<BudgetCategorySpending>{{u"Yatırım"_s, largest, largest}}));
    EXPECT_EQ(entries.categoryIncomeSpending(march),
              (std::vector<BudgetCategorySpending>{{u"Kategorisiz"_s, largest, largest}}));
}

// Regression: the month and year bounds were full local times compared as text, so an
// entry_date stored as a bare day on the 1st ("2024-03-01" sorts before
// "2024-03-01T00:00:00.000") fell into the month before.
TEST_F(BudgetStoreTest, MonthsSelectEntriesByTheirDay)
{
    // The rows mix bare days with full times around the ends of months and years. Each has its own
    // amount, so a wrong total points to the row that was added or missed.
    rawEntry(u"2024-03-01"_s, 10);
    rawEntry(u"2024-02-29T23:59:59.000"_s, 20);
    rawEntry(u"2024-03-31T23:00:00.000"_s, 30);
    rawEntry(u"2024-04-01"_s, 40);
    rawEntry(u"2024-12-31T00:00:00.000"_s, 50);
    rawEntry(u"2025-01-01"_s, 60);

    // The day given within the month does not matter, here the 17th. The list runs from the newest
    // date to the oldest.
    EXPECT_EQ(titlesForMonth(Instant::local(2024, 3, 17)),
              (QStringList{u"2024-03-31T23:00:00.000"_s, u"2024-03-01"_s}));
    EXPECT_EQ(titlesForMonth(Instant::local(2024, 2, 1)), QStringList{u"2024-02-29T23:59:59.000"_s});
    // A late hour on the last day of the year must not push the selection into January.
    EXPECT_EQ(titlesForMonth(Instant::local(2024, 12, 31, 23)), QStringList{u"2024-12-31T00:00:00.000"_s});
    EXPECT_EQ(titlesForMonth(Instant::local(2025, 1, 1)), QStringList{u"2025-01-01"_s});
    // March holds 10 + 30 = 40. The year 2024 holds 10 + 20 + 30 + 40 + 50 = 150, without the 60
    // of 1 January 2025.
    EXPECT_EQ(entries.categoryExpenseSpending(Instant::local(2024, 3, 5)),
              (std::vector<BudgetCategorySpending>{{u"Kategorisiz"_s, 40, 150}}));
    EXPECT_EQ(entries.categoryExpenseSpending(Instant::local(2025, 1, 5)),
              (std::vector<BudgetCategorySpending>{{u"Kategorisiz"_s, 60, 60}}));
}

TEST_F(BudgetStoreTest, TheCategoryListKeepsOneRowPerKey)
{
    // Four records give two rows: the second spelling of Market has a key that exists already, and
    // a blank category adds nothing. A subscription feeds the same list as the entries.
    expense(u"a"_s, 1, u" Market "_s, Instant::local(2024, 3, 1));
    expense(u"b"_s, 1, u"market"_s, Instant::local(2024, 3, 1));
    subscription(u"c"_s, u"Kafe"_s, Instant::local(2024, 3, 1));
    expense(u"d"_s, 1, u"  "_s, Instant::local(2024, 3, 1));
    const auto rows = db.query(u"SELECT name, normalized_name, sort_order FROM budget_categories ORDER BY id"_s);
    ASSERT_EQ(rows.size(), 2u);
    // The name is stored without its outer blanks but keeps its case, while the key is in lower
    // case. New rows are numbered on from the last sort order.
    EXPECT_EQ(rows[0], (SqlRow{{u"name"_s, u"Market"_s}, {u"normalized_name"_s, u"market"_s}, {u"sort_order"_s, 1.0}}));
    EXPECT_EQ(rows[1], (SqlRow{{u"name"_s, u"Kafe"_s}, {u"normalized_name"_s, u"kafe"_s}, {u"sort_order"_s, 2.0}}));
    // The creation time comes from the injected clock and is stored in UTC, although `now` is a
    // local time.
    EXPECT_EQ(db.value(u"SELECT created_at FROM budget_categories WHERE name = 'Kafe'"_s).toText(),
              now.toUtc().toIsoString());

    // A second row of one key, as synchronisation may leave it: the older one is listed.
    db.execute(u"INSERT INTO budget_categories (name, normalized_name, created_at, updated_at) "
               "VALUES ('MARKET', 'market', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')"_s);
    // The newer MARKET row stays in the table, but the list shows one name per key, so readers
    // have to cope with duplicate keys.
    EXPECT_EQ(entries.listCategories(), (std::vector<QString>{u"Kafe"_s, u"Market"_s}));
}

TEST_F(BudgetStoreTest, ARenameReachesEveryUseWhateverItsCase)
{
    // Three spellings of one category over both tables, with Kahvaltı as the entry that must stay
    // as it is.
    expense(u"Çay"_s, 100, u"Çay"_s, Instant::local(2024, 3, 1));
    expense(u"Demlik"_s, 200, u" çay "_s, Instant::local(2024, 3, 2));
    expense(u"Kahve"_s, 300, u"Kahvaltı"_s, Instant::local(2024, 3, 3));
    subscription(u"Çay kulübü"_s, u"ÇAY"_s, Instant::local(2024, 3, 4));

    // Moving the clock separates the time of the rename from the time of creation, so the check of
    // `updated_at` below cannot pass by chance.
    now = Instant::local(2024, 3, 21, 9);
    entries.renameCategory(u" çay"_s, u" İçecek "_s);
    // The old name is matched by its key and the new one is stored without its blanks, so the uses
    // end up with one spelling.
    EXPECT_EQ(storedCategories(u"budget_entries"_s), (QStringList{u"İçecek"_s, u"İçecek"_s, u"Kahvaltı"_s}));
    EXPECT_EQ(storedCategories(u"budget_subscriptions"_s), QStringList{u"İçecek"_s});
    EXPECT_EQ(entries.listCategories(), (std::vector<QString>{u"Kahvaltı"_s, u"İçecek"_s}));
    EXPECT_EQ(db.value(u"SELECT updated_at FROM budget_categories WHERE name = 'İçecek'"_s).toText(),
              now.toUtc().toIsoString());
    // 100 + 200 = 300 now stand under the new name. The subscription was renamed too, but its 9999
    // is not counted as spending.
    EXPECT_EQ(entries.categoryExpenseSpending(Instant::local(2024, 3, 1)),
              (std::vector<BudgetCategorySpending>{{u"İçecek"_s, 300, 300}, {u"Kahvaltı"_s, 300, 300}}));

    // A category that has no row gets one under its new name.
    db.execute(u"DELETE FROM budget_categories WHERE name = 'Kahvaltı'"_s);
    // The entries alone still carry the old name, so a rename must not depend on finding a row in
    // the category list.
    entries.renameCategory(u"kahvaltı"_s, u"Sabah"_s);
    EXPECT_EQ(entries.listCategories(), (std::vector<QString>{u"Sabah"_s, u"İçecek"_s}));

    // Joins the categories of the entries into one value, a cheap way to show that the refused
    // renames below changed none of them.
    const SqlValue before = db.value(u"SELECT group_concat(category) FROM budget_entries"_s);
    for (const auto &[oldName, newName, argument] :
         {std::tuple{u" "_s, u"x"_s, u"oldName"_s}, std::tuple{u"İçecek"_s, u"\t"_s, u"newName"_s}}) {
        // Written out as try and catch because the argument's name is checked besides the message.
        // A space and a tab both count as an empty name.
        try {
            entries.renameCategory(oldName, newName);
            ADD_FAILURE() << "renamed";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), u"Kategori adı gerekli."_s);
            EXPECT_EQ(error.name(), argument);
        }
    }
    EXPECT_EQ(db.value(u"SELECT group_concat(category) FROM budget_entries"_s), before);
}

// Regression: an update of an entry or subscription another device deleted wrote nothing
// and still reported success.
TEST_F(BudgetStoreTest, UpdatesOfMissingRecordsFailAndLeaveNothingBehind)
{
    const BudgetEntry entry = expense(u"Fatura"_s, 100, u"Ev"_s, Instant::local(2024, 3, 1));
    const BudgetSubscription sub = subscription(u"Müzik"_s, u"Eğlence"_s, Instant::local(2024, 3, 5));
    entries.deleteEntry(*entry.id());
    subscriptions.deleteSubscription(*sub.id());
    // Counted after the deletes. The updates below bring new category names, so a category saved
    // before the missing record is noticed would raise this number.
    const qint64 categoryRows = db.count(u"SELECT COUNT(*) FROM budget_categories"_s);

    const BudgetEntry edited = entry.copyWith({.category = u"Yeni kategori"_s});
    EXPECT_EQ(errorMessageOf<StateError>([&] { entries.update(edited, entry); }), u"Bütçe kaydı bulunamadı."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { subscriptions.update(sub.copyWith({.category = u"Yeni"_s}), sub); }),
              u"Abonelik bulunamadı."_s);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM budget_categories"_s), categoryRows);
    // A record that was never stored has no id. That is a mistake of the caller and gives an
    // ArgumentError, unlike a record that has disappeared, which gives a StateError.
    const BudgetEntry withoutId({.title = u"x"_s, .amountMinor = 1});
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { entries.update(withoutId, withoutId); }),
              u"Bütçe kaydı kimliği gerekli."_s);
    const BudgetSubscription subscriptionWithoutId({.name = u"x"_s, .amountMinor = 1});
    EXPECT_EQ(errorMessageOf<ArgumentError>(
                  [&] { subscriptions.update(subscriptionWithoutId, subscriptionWithoutId); }),
              u"Abonelik kimliği gerekli."_s);
    // Deleting is different from updating: a record that is already gone is accepted silently, and
    // nothing is written.
    EXPECT_EQ(db.rowsWrittenBy([&] {
        entries.deleteEntry(*entry.id());
        subscriptions.deleteSubscription(*sub.id());
    }),
              0);
}

// Regression: a second window's editor wrote its stale amount back over the other one's; an edit
// writes what it changed over the row as stored now, and refuses a field both changed.
TEST_F(BudgetStoreTest, AnEditOfAStaleCopyWritesOnlyTheFieldsItChanged)
{
    struct Case {
        const char *name;
        const char *elsewhere; // what another process writes after the editor opened
        BudgetEntryChanges edit;
        bool refused;
    };
    // The first three cases change different fields on the two sides and must merge. In the last,
    // both change the title to different values, and neither may silently win.
    const Case cases[] = {
        {"amount elsewhere, note here", "amount_minor = 2500", {.note = u"haftalık"_s}, false},
        {"title elsewhere, category here", "title = 'Pazar'", {.category = u"Gıda"_s}, false},
        {"category renamed elsewhere, title here", "category = 'Mutfak'", {.title = u"Manav"_s}, false},
        {"title in both", "title = 'Pazar'", {.title = u"Manav"_s}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BudgetEntry opened = expense(u"Market"_s, 1250, u"Ev"_s, Instant::local(2024, 3, 1));
        // Plain SQL leaves `opened` as it was, which makes it the stale copy an editor would hold.
        db.execute(u"UPDATE budget_entries SET "_s + QString::fromUtf8(c.elsewhere) + u" WHERE id = ?"_s, {*opened.id()});
        const auto stored = [&] {
            return BudgetEntry::fromDatabaseMap(
                db.query(u"SELECT * FROM budget_entries WHERE id = ?"_s, {*opened.id()}).front());
        };
        // Read after the outside change, so this is the state on which the edit has to build, not
        // the one the editor opened.
        const BudgetEntry first = stored();
        if (c.refused) {
            EXPECT_EQ(errorMessageOf<StateError>([&] { entries.update(opened.copyWith(c.edit), opened); }),
                      u"Bütçe kaydı başka yerde değişti. Güncel kaydı yeniden açın."_s);
            // A refusal must leave the other side's change in place and write no part of the edit.
            EXPECT_EQ(stored(), first);
            continue;
        }
        // The expected record is the current row plus the edited fields. If the stale copy were
        // written whole, the first case would bring back 1250 in place of 2500.
        EXPECT_EQ(entries.update(opened.copyWith(c.edit), opened), first.copyWith(c.edit));
        EXPECT_EQ(stored(), first.copyWith(c.edit));
    }

    const BudgetSubscription opened = subscription(u"Müzik"_s, u"Eğlence"_s, Instant::local(2024, 3, 5));
    db.execute(u"UPDATE budget_subscriptions SET amount_minor = 4999 WHERE id = ?"_s, {*opened.id()});
    // The subscription was created with 9999 and changed to 4999 elsewhere. An edit of the note
    // alone returns the merged record, so the caller sees the new amount.
    EXPECT_EQ(subscriptions.update(opened.copyWith({.note = u"aile paketi"_s}), opened).amountMinor(), 4999);
    EXPECT_EQ(subscriptions.list().front().note(), u"aile paketi"_s);
    // `opened` still says Müzik, while the row says Dizi and the edit says Film, so both sides
    // changed the name.
    db.execute(u"UPDATE budget_subscriptions SET name = 'Dizi' WHERE id = ?"_s, {*opened.id()});
    EXPECT_EQ(errorMessageOf<StateError>([&] { subscriptions.update(opened.copyWith({.name = u"Film"_s}), opened); }),
              u"Abonelik başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(subscriptions.list().front().name(), u"Dizi"_s);
}

TEST_F(BudgetStoreTest, UpdatesWriteTheRecordAndItsCategory)
{
    const BudgetEntry entry = expense(u"Fatura"_s, 100, u"Ev"_s, Instant::local(2024, 3, 1));
    const BudgetEntry edited = entry.copyWith({.title = u"Elektrik"_s, .category = u"Enerji"_s});
    EXPECT_EQ(entries.update(edited, entry), edited);
    EXPECT_EQ(entries.listForMonth(Instant::local(2024, 3, 1)), std::vector<BudgetEntry>{edited});
    // The new category is added and the old one stays listed, although no entry uses it any more.
    EXPECT_EQ(entries.listCategories(), (std::vector<QString>{u"Enerji"_s, u"Ev"_s}));

    const BudgetSubscription sub = subscription(u"Müzik"_s, u""_s, Instant::local(2024, 3, 5));
    subscriptions.update(sub.copyWith({.category = u"Eğlence"_s}), sub);
    EXPECT_EQ(subscriptions.list().front().category(), u"Eğlence"_s);

    // A refused row (amount 0) leaves no category row behind either.
    EXPECT_THROW(subscriptions.create(BudgetSubscription({.name = u"Bedava"_s, .category = u"Hiç"_s})), SqliteError);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM budget_categories WHERE name = 'Hiç'"_s), 0);
}

TEST_F(BudgetStoreTest, SubscriptionsListActiveOnesFirstByNextBillingDate)
{
    const qint64 later = *subscription(u"Yıllık"_s, u""_s, Instant::local(2024, 9, 1)).id();
    const qint64 paused = *subscription(u"Durdu"_s, u""_s, Instant::local(2024, 1, 1), false).id();
    const qint64 sooner = *subscription(u"Aylık"_s, u""_s, Instant::local(2024, 4, 1)).id();
    // Shares its date with the previous one to show how ties are settled: the record created later
    // comes first.
    const qint64 sameDay = *subscription(u"Aynı gün"_s, u""_s, Instant::local(2024, 4, 1)).id();
    std::vector<qint64> listed;
    for (const BudgetSubscription &s : subscriptions.list())
        listed.push_back(*s.id());
    // The paused subscription has the earliest date and still comes last, because being active
    // counts before the date.
    EXPECT_EQ(listed, (std::vector<qint64>{sameDay, sooner, later, paused}));
}

} // namespace
} // namespace orvel
