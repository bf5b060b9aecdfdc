/*
 * Pins how Category, BudgetEntry, BudgetSubscription and DailyRecord turn a database row into a
 * record and back. Complete sample rows go through fromDatabaseMap and toDatabaseMap in one shared
 * round trip, and withColumn swaps single columns to reach a fallback or a refusal. Further tests
 * look at the getters after reading, at the error type each kind of bad value raises, and at the
 * rounding of a subscription's monthly equivalent. The sample rows are shared by several tests, so
 * changing one shifts the expected results of all cases built on it.
 */
#include "domain/models/budget_entry.h"
#include "domain/models/budget_subscription.h"
#include "domain/models/category.h"
#include "domain/models/daily_record.h"

#include "core/errors/errors.h"
#include "domain/models/record_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Reads the row into a Record and writes it straight back, so one comparison covers both
// directions of the codec. An error raised while reading passes through to the caller, which the
// refusal test relies on.
template <class Record>
SqlRow roundTrip(const SqlRow &row)
{
    return Record::fromDatabaseMap(row).toDatabaseMap();
}

using RoundTrip = std::function<SqlRow(const SqlRow &)>;

// Carries id and sync_id so that their absence from the written row means something. created_at
// has no trailing Z and must come back without one, while the defaults case stores a Z and must
// keep it.
const SqlRow kCategoryRow{{u"id"_s, qint64(1)}, {u"sync_id"_s, u"d:c"_s}, {u"name"_s, u"İş"_s},
                          {u"parent_id"_s, qint64(4)}, {u"created_at"_s, u"2024-01-02T03:04:05.000"_s},
                          {u"sort_order"_s, 1.5}, {u"priority"_s, qint64(2)}, {u"is_deleted"_s, qint64(1)}};
// entry_type is income rather than the fallback expense, so a reader that ignored the column would
// be noticed.
const SqlRow kEntryRow{{u"id"_s, qint64(2)}, {u"entry_type"_s, u"income"_s}, {u"title"_s, u"Maaş"_s},
                       {u"amount_minor"_s, qint64(150000)}, {u"category"_s, u"iş"_s},
                       {u"entry_date"_s, u"2024-03-01T00:00:00.000"_s}, {u"note"_s, u"mart"_s},
                       {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}};
// yearly and is_active 0 are both the opposite of the fallbacks, monthly and 1. The null category
// and note are expected back as empty text, not as null.
const SqlRow kSubscriptionRow{{u"id"_s, qint64(3)}, {u"name"_s, u"Müzik"_s}, {u"amount_minor"_s, qint64(5999)},
                              {u"billing_cycle"_s, u"yearly"_s},
                              {u"next_billing_date"_s, u"2024-04-01T00:00:00.000"_s}, {u"category"_s, nullptr},
                              {u"note"_s, nullptr}, {u"is_active"_s, qint64(0)},
                              {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}};
// The month and day lack their leading zeros on purpose: 2024-3-5 is accepted and written back as
// 2024-03-05.
const SqlRow kDailyRow{{u"date"_s, u"2024-3-5"_s}, {u"meaningful_task_completed"_s, qint64(1)},
                       {u"focus_minutes"_s, qint64(95)}, {u"chain_qualified"_s, qint64(1)}};

} // namespace

// Real amounts lose their fraction toward zero, so 1999.9 gives 1999 and -10.9 gives -10. Enum
// texts match by exact case: Income falls back to expense and Yearly to monthly. A day past the
// end of its month rolls over, so 2024-02-30, one day beyond the leap day, is written as
// 2024-03-01.
TEST(CategoryBudgetDailyRecords, WriteTheirColumnsInOrderWithoutIdentities)
{
    // stored is the input row and written is the whole expected output, fallback values included.
    struct Case { const char *name; RoundTrip codec; SqlRow stored; SqlRow written; };
    const Case cases[] = {
        {"category", roundTrip<Category>, kCategoryRow,
         {{u"name"_s, u"İş"_s}, {u"parent_id"_s, qint64(4)}, {u"created_at"_s, u"2024-01-02T03:04:05.000"_s},
          {u"sort_order"_s, 1.5}, {u"priority"_s, qint64(2)}, {u"is_deleted"_s, qint64(1)}}},
        {"category defaults", roundTrip<Category>,
         {{u"name"_s, u"Ev"_s}, {u"created_at"_s, u"2024-01-02T03:04:05Z"_s}, {u"sort_order"_s, qint64(2)}},
         {{u"name"_s, u"Ev"_s}, {u"parent_id"_s, nullptr}, {u"created_at"_s, u"2024-01-02T03:04:05.000Z"_s},
          {u"sort_order"_s, 2.0}, {u"priority"_s, qint64(3)}, {u"is_deleted"_s, qint64(0)}}},
        {"budget entry", roundTrip<BudgetEntry>, kEntryRow,
         {{u"entry_type"_s, u"income"_s}, {u"title"_s, u"Maaş"_s}, {u"amount_minor"_s, qint64(150000)},
          {u"category"_s, u"iş"_s}, {u"entry_date"_s, u"2024-03-01T00:00:00.000"_s}, {u"note"_s, u"mart"_s},
          {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}}},
        {"budget entry fallbacks", roundTrip<BudgetEntry>,
         withColumn(withColumn(withColumn(withColumn(kEntryRow, u"entry_type"_s, u"Income"_s), u"amount_minor"_s,
                                          1999.9),
                               u"category"_s, nullptr),
                    u"note"_s, nullptr),
         {{u"entry_type"_s, u"expense"_s}, {u"title"_s, u"Maaş"_s}, {u"amount_minor"_s, qint64(1999)},
          {u"category"_s, QString()}, {u"entry_date"_s, u"2024-03-01T00:00:00.000"_s}, {u"note"_s, QString()},
          {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}}},
        {"subscription", roundTrip<BudgetSubscription>, kSubscriptionRow,
         {{u"name"_s, u"Müzik"_s}, {u"amount_minor"_s, qint64(5999)}, {u"billing_cycle"_s, u"yearly"_s},
          {u"next_billing_date"_s, u"2024-04-01T00:00:00.000"_s}, {u"category"_s, QString()},
          {u"note"_s, QString()}, {u"is_active"_s, qint64(0)}, {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}}},
        {"subscription fallbacks", roundTrip<BudgetSubscription>,
         withColumn(withColumn(withColumn(kSubscriptionRow, u"billing_cycle"_s, u"Yearly"_s), u"is_active"_s,
                               nullptr),
                    u"amount_minor"_s, -10.9),
         {{u"name"_s, u"Müzik"_s}, {u"amount_minor"_s, qint64(-10)}, {u"billing_cycle"_s, u"monthly"_s},
          {u"next_billing_date"_s, u"2024-04-01T00:00:00.000"_s}, {u"category"_s, QString()},
          {u"note"_s, QString()}, {u"is_active"_s, qint64(1)}, {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}}},
        {"daily record", roundTrip<DailyRecord>, kDailyRow,
         {{u"date"_s, u"2024-03-05"_s}, {u"meaningful_task_completed"_s, qint64(1)},
          {u"focus_minutes"_s, qint64(95)}, {u"chain_qualified"_s, qint64(1)}}},
        {"daily record defaults", roundTrip<DailyRecord>,
         {{u"date"_s, u"2024-02-30"_s}, {u"meaningful_task_completed"_s, qint64(2)}},
         {{u"date"_s, u"2024-03-01"_s}, {u"meaningful_task_completed"_s, qint64(0)},
          {u"focus_minutes"_s, qint64(0)}, {u"chain_qualified"_s, qint64(0)}}},
    };
    for (const auto &c : cases) {
        // EXPECT_EQ lets the loop run on after a failure, so the trace is what ties a message to
        // its case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.codec(c.stored), c.written);
    }
}

// Looks at the record between the two codec halves, where a wrong read could otherwise be hidden
// by a matching wrong write.
TEST(CategoryBudgetDailyRecords, ReadFieldsWithTheirFallbacks)
{
    // priority, is_deleted and parent_id are left out to bring up their fallbacks, and the integer
    // sort order must read as a real number.
    const Category category = Category::fromDatabaseMap(
        {{u"name"_s, u"Ev"_s}, {u"created_at"_s, u"2024-01-02T03:04:05Z"_s}, {u"sort_order"_s, qint64(2)}});
    EXPECT_EQ(category.priority(), 3);
    EXPECT_EQ(category.sortOrder(), 2.0);
    EXPECT_FALSE(category.isDeleted());
    EXPECT_EQ(category.parentId(), std::nullopt);

    EXPECT_EQ(BudgetEntry::fromDatabaseMap(kEntryRow).type(), BudgetEntryType::income);
    // An unknown text is tolerated and becomes expense, whereas a null entry_type is refused with
    // a TypeError in the test below.
    EXPECT_EQ(BudgetEntry::fromDatabaseMap(withColumn(kEntryRow, u"entry_type"_s, u"gift"_s)).type(),
              BudgetEntryType::expense);
    // A null flag counts as active, so a row without a value does not silently switch a
    // subscription off.
    EXPECT_TRUE(BudgetSubscription::fromDatabaseMap(withColumn(kSubscriptionRow, u"is_active"_s, nullptr)).isActive());
    // The flag is not a nonzero test: 5 reads as inactive, just as a meaningful_task_completed of
    // 2 is written back as 0 above.
    EXPECT_FALSE(BudgetSubscription::fromDatabaseMap(withColumn(kSubscriptionRow, u"is_active"_s, qint64(5))).isActive());

    const DailyRecord day = DailyRecord::fromDatabaseMap(kDailyRow);
    // The stored day is read as a local date, not as a UTC one.
    EXPECT_EQ(day.date(), Instant::local(2024, 3, 5));
    // Both flags are 1 in the stored row, so passing false twice shows that they change while the
    // date and the 95 focus minutes are carried over.
    const DailyRecord changed = day.copyWith(false, false);
    EXPECT_EQ(changed, DailyRecord(Instant::local(2024, 3, 5), false, 95, false));
}

// Separates three failures. A null in a required column or a value of the wrong storage type is a
// TypeError, text that cannot be parsed is a FormatError, and a date with too few parts, such as
// 2024-03, is a RangeError. Types are strict: text "2" is no priority and real 4.0 is no parent
// id, although a real amount is accepted above.
TEST(CategoryBudgetDailyRecords, RefuseWrongTypesAndBadTexts)
{
    enum class Kind { type, format, range };
    struct Case { const char *name; RoundTrip codec; SqlRow row; Kind kind; };
    const Case cases[] = {
        {"category without name", roundTrip<Category>, withColumn(kCategoryRow, u"name"_s, nullptr), Kind::type},
        {"category text priority", roundTrip<Category>, withColumn(kCategoryRow, u"priority"_s, u"2"_s), Kind::type},
        {"category text sort order", roundTrip<Category>, withColumn(kCategoryRow, u"sort_order"_s, u"1"_s),
         Kind::type},
        {"category real parent", roundTrip<Category>, withColumn(kCategoryRow, u"parent_id"_s, 4.0), Kind::type},
        {"category bad creation", roundTrip<Category>, withColumn(kCategoryRow, u"created_at"_s, u"ocak"_s),
         Kind::format},
        {"entry without type", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"entry_type"_s, nullptr), Kind::type},
        {"entry without amount", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"amount_minor"_s, nullptr),
         Kind::type},
        {"entry text amount", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"amount_minor"_s, u"12"_s), Kind::type},
        {"entry integer category", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"category"_s, qint64(1)),
         Kind::type},
        {"entry without day", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"entry_date"_s, nullptr), Kind::type},
        {"entry bad day", roundTrip<BudgetEntry>, withColumn(kEntryRow, u"entry_date"_s, u"1 Mart"_s), Kind::format},
        {"subscription without cycle", roundTrip<BudgetSubscription>,
         withColumn(kSubscriptionRow, u"billing_cycle"_s, nullptr), Kind::type},
        {"subscription without next billing", roundTrip<BudgetSubscription>,
         withColumn(kSubscriptionRow, u"next_billing_date"_s, nullptr), Kind::type},
        {"subscription text flag", roundTrip<BudgetSubscription>,
         withColumn(kSubscriptionRow, u"is_active"_s, u"1"_s), Kind::type},
        {"subscription bad creation", roundTrip<BudgetSubscription>,
         withColumn(kSubscriptionRow, u"created_at"_s, u"x"_s), Kind::format},
        {"daily without date", roundTrip<DailyRecord>, withColumn(kDailyRow, u"date"_s, nullptr), Kind::type},
        {"daily real minutes", roundTrip<DailyRecord>, withColumn(kDailyRow, u"focus_minutes"_s, 1.5), Kind::type},
        {"daily bad date", roundTrip<DailyRecord>, withColumn(kDailyRow, u"date"_s, u"2024-ab-01"_s), Kind::format},
        {"daily short date", roundTrip<DailyRecord>, withColumn(kDailyRow, u"date"_s, u"2024-03"_s), Kind::range},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW needs the exception type at compile time, so the kind in the table has to
        // be mapped to one by a switch.
        switch (c.kind) {
        case Kind::type: EXPECT_THROW(c.codec(c.row), TypeError); break;
        case Kind::format: EXPECT_THROW(c.codec(c.row), FormatError); break;
        case Kind::range: EXPECT_THROW(c.codec(c.row), RangeError); break;
        }
    }
}

// A yearly amount is divided by 12 and a half goes away from zero: 1002 / 12 is 83.5 and gives 84,
// -1002 gives -84, and 1001 / 12 is about 83.42 and gives 83. A monthly amount is returned as it
// is.
TEST(BudgetSubscription, MonthlyEquivalentRoundsAYearlyAmountHalfAwayFromZero)
{
    struct Case { SubscriptionBillingCycle cycle; qint64 amount; qint64 monthly; };
    // In the last row the added 6 makes the quotient 9007199254740993.5, which must round up to
    // 9007199254740994. Its integer part is 2^53 + 1, which a double cannot hold.
    const Case cases[] = {
        {SubscriptionBillingCycle::yearly, 1000, 83},
        {SubscriptionBillingCycle::yearly, 1002, 84},
        {SubscriptionBillingCycle::yearly, 1001, 83},
        {SubscriptionBillingCycle::yearly, 12, 1},
        {SubscriptionBillingCycle::yearly, -1002, -84},
        {SubscriptionBillingCycle::yearly, -1001, -83},
        {SubscriptionBillingCycle::yearly, 0, 0},
        {SubscriptionBillingCycle::monthly, 999, 999},
        // Exact where a double would lose the last digit.
        {SubscriptionBillingCycle::yearly, 9007199254740993 * 12 + 6, 9007199254740994},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        // Only the amount and the cycle matter to the result; the name is filler and the remaining
        // fields keep their defaults.
        const BudgetSubscription subscription({.name = u"x"_s, .amountMinor = c.amount, .billingCycle = c.cycle});
        EXPECT_EQ(subscription.monthlyEquivalentMinor(), c.monthly);
    }
}
