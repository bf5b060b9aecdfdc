/*
 * Tests the budget commands on real SQLite repositories over a test database, with recorders in
 * place of the view refresh, the usage events and the telemetry. A command's effect is therefore
 * checked in four places: its result, the stored rows, the number of refreshes and the recorded
 * events. The tests go from refused input through a full round of saves, a rename and deletions to
 * updates of missing records and text that the file cannot keep unchanged. The fixture is built
 * anew for each test, so counters start at zero and the tables start empty.
 */
#include "application/budget/budget_commands.h"
#include "application/recording_telemetry.h"
#include "application/validation_checks.h"
#include "domain/models/money.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_budget_subscription_repository.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Counts the refreshes the commands ask for, so a test can tell a command that changed data from
// one that was refused or failed.
class RecordingBudgetInvalidator : public BudgetCommandInvalidator {
public:
    void invalidateBudgetData() override { ++calls; }
    int calls = 0;
};

// Members are built in the order they are declared and destroyed in reverse. The commands take the
// repositories and the invalidator, and their callback writes to the usage list, so all of these
// must stay above the commands, and the database above the repositories.
class BudgetCommandsTest : public ::testing::Test {
protected:
    static BudgetEntry entry(BudgetEntryFields fields)
    {
        // Fills in only an empty title, so a case about the amount or the id need not give one. A
        // title of one space is not empty and passes through unchanged, which the blank title case
        // relies on.
        if (fields.title.isEmpty())
            fields.title = u"Market"_s;
        // Overwrites any date the caller gave. Every entry built here falls on 5 March 2024, so a
        // listing for March 2024 finds it.
        fields.entryDate = Instant::local(2024, 3, 5);
        fields.createdAt = Instant::local(2024, 3, 5, 12);
        return BudgetEntry(std::move(fields));
    }
    static BudgetSubscription subscription(BudgetSubscriptionFields fields)
    {
        if (fields.name.isEmpty())
            fields.name = u"Müzik"_s;
        // As with entries, the dates are fixed here whatever the caller passed.
        fields.nextBillingDate = Instant::local(2024, 3, 20);
        fields.createdAt = Instant::local(2024, 3, 5, 12);
        return BudgetSubscription(std::move(fields));
    }

    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    SqliteBudgetEntryRepository entries{db.database()};
    SqliteBudgetSubscriptionRepository subscriptions{db.database()};
    RecordingBudgetInvalidator invalidator;
    QStringList usage;
    BudgetCommands commands{entries, subscriptions, invalidator, [this](const QString &event) { usage << event; }};
};

TEST_F(BudgetCommandsTest, ChecksRefuseWithoutTouchingStoreViewsOrTelemetry)
{
    const QString entryMessage = u"Bütçe kaydı için ad ve pozitif tutar gereklidir."_s;
    const QString subscriptionMessage = u"Abonelik için ad ve pozitif tutar gereklidir."_s;
    const QString idMessage = u"Bütçe kaydı kimliği geçersiz."_s;
    const QString amountMessage = u"Geçerli bir tutar yazın."_s;
    // Each row holds a label, the call, and the failure code and message it must give. The lambdas
    // capture nothing and can still build records, because the fixture's two builders are static.
    const testing::ValidationCheck<BudgetCommands> cases[] = {
        {"saveEntry: blank title",
         [](BudgetCommands &c) { return c.saveEntry(entry({.title = u" "_s, .amountMinor = 5})).failure(); },
         "invalid_budget_entry", entryMessage},
        {"saveEntry: amount 0", [](BudgetCommands &c) { return c.saveEntry(entry({.amountMinor = 0})).failure(); },
         "invalid_budget_entry", entryMessage},
        {"saveEntry: id 0", [](BudgetCommands &c) { return c.saveEntry(entry({.id = 0, .amountMinor = 5})).failure(); },
         "invalid_budget_entry", entryMessage},
        {"saveEntry: amount above the largest",
         [](BudgetCommands &c) { return c.saveEntry(entry({.amountMinor = kBudgetMaxMinorUnits + 1})).failure(); },
         "invalid_budget_entry", amountMessage},
        {"deleteEntry: id 0", [](BudgetCommands &c) { return c.deleteEntry(0).failure(); }, "invalid_budget_entry_id",
         idMessage},
        {"saveSubscription: blank name",
         [](BudgetCommands &c) {
             // A tab must count as blank just as a space does.
             return c.saveSubscription(subscription({.name = u"\t"_s, .amountMinor = 5})).failure();
         },
         "invalid_budget_subscription", subscriptionMessage},
        {"saveSubscription: amount -1",
         [](BudgetCommands &c) { return c.saveSubscription(subscription({.amountMinor = -1})).failure(); },
         "invalid_budget_subscription", subscriptionMessage},
        {"saveSubscription: id -2",
         [](BudgetCommands &c) { return c.saveSubscription(subscription({.id = -2, .amountMinor = 5})).failure(); },
         "invalid_budget_subscription", subscriptionMessage},
        {"saveSubscription: amount above the largest",
         [](BudgetCommands &c) {
             // The far end of the type, where the entry case above takes the first amount over the
             // limit. Arithmetic on the amount ahead of the check could overflow here.
             return c.saveSubscription(subscription({.amountMinor = std::numeric_limits<qint64>::max()})).failure();
         },
         "invalid_budget_subscription", amountMessage},
        {"deleteSubscription: id 0 carries the entry message",
         [](BudgetCommands &c) { return c.deleteSubscription(0).failure(); }, "invalid_budget_subscription_id",
         idMessage},
        {"renameCategory: blank old name",
         [](BudgetCommands &c) { return c.renameCategory(u" "_s, u"Yeni"_s).failure(); },
         "invalid_budget_category_name", u"Bütçe kategorisi için geçerli bir ad gereklidir."_s},
        {"renameCategory: blank new name",
         [](BudgetCommands &c) { return c.renameCategory(u"Eski"_s, u""_s).failure(); },
         "invalid_budget_category_name", u"Bütçe kategorisi için geçerli bir ad gereklidir."_s},
    };
    testing::expectValidationFailures(commands, cases);
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM budget_entries"_s) + db.count(u"SELECT COUNT(*) FROM budget_subscriptions"_s),
              0);
    EXPECT_EQ(invalidator.calls, 0);
    EXPECT_TRUE(usage.isEmpty());
    // Refused input leaves no telemetry, unlike the failed update in a later test, which records
    // one shown error.
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

TEST_F(BudgetCommandsTest, SavesStoreTrimmedRecordsAndAnUpdateReturnsThemAsSaved)
{
    const CommandResult<BudgetEntry> created = commands.saveEntry(
        entry({.title = u"  Market  "_s, .amountMinor = 1250, .category = u" Gıda "_s, .note = u" haftalık "_s}));
    ASSERT_TRUE(created.isSuccess());
    const BudgetEntry stored = created.value();
    EXPECT_EQ(stored.title(), u"Market"_s);
    EXPECT_EQ(stored.category(), u"Gıda"_s);
    EXPECT_EQ(stored.note(), u"haftalık"_s);
    // Any instant in the month selects it: 1 March finds the entry of 5 March. Whole records are
    // compared, so the returned value must equal the stored row in every compared field, its id
    // included.
    EXPECT_EQ(entries.listForMonth(Instant::local(2024, 3, 1)), std::vector<BudgetEntry>{stored});

    const BudgetEntry edited = stored.copyWith({.title = u" Pazar "_s});
    const CommandResult<BudgetEntry> updated = commands.saveEntry(edited, stored);
    ASSERT_TRUE(updated.isSuccess());
    // The padded title comes back trimmed, and the rest of the record must equal what was stored
    // before.
    EXPECT_EQ(updated.value(), stored.copyWith({.title = u"Pazar"_s}));
    EXPECT_EQ(entries.listForMonth(Instant::local(2024, 3, 1)).front().title(), u"Pazar"_s);

    const CommandResult<BudgetSubscription> sub =
        commands.saveSubscription(subscription({.name = u" Video "_s, .amountMinor = 9999, .category = u" Eğlence"_s}));
    ASSERT_TRUE(sub.isSuccess());
    EXPECT_EQ(subscriptions.list(), std::vector<BudgetSubscription>{sub.value()});
    EXPECT_EQ(sub.value().name(), u"Video"_s);

    // The old name matches after trimming and without regard to case, so " gıda " finds the entry
    // under "Gıda". The new name is stored trimmed.
    ASSERT_TRUE(commands.renameCategory(u" gıda "_s, u" Mutfak "_s).isSuccess());
    EXPECT_EQ(entries.listForMonth(Instant::local(2024, 3, 1)).front().category(), u"Mutfak"_s);
    ASSERT_TRUE(commands.deleteSubscription(*sub.value().id()).isSuccess());
    ASSERT_TRUE(commands.deleteEntry(*stored.id()).isSuccess());
    EXPECT_TRUE(entries.listForMonth(Instant::local(2024, 3, 1)).empty());

    // One refresh for each successful command: two entry saves, one subscription save, one rename
    // and two deletions.
    EXPECT_EQ(invalidator.calls, 6);
    EXPECT_EQ(usage, QStringList(3, u"budget_used"_s)); // entries only
}

// Regression: an update of an entry another device deleted reported success.
TEST_F(BudgetCommandsTest, AnUpdateOfAMissingEntryIsAFailure)
{
    const BudgetEntry stored = commands.saveEntry(entry({.amountMinor = 100})).value();
    // Deletes the row behind the commands' back, so the update below meets a record that has gone
    // since it was read.
    db.execute(u"DELETE FROM budget_entries"_s);
    // The save above has already asked for a refresh, so the failure is measured against this
    // count and not against zero.
    const int refreshes = invalidator.calls;
    const std::optional<ApplicationFailure> failure = commands.saveEntry(stored.copyWith({.title = u"x"_s}), stored).failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(failure->code, u"budget_entry_save_failed"_s);
    EXPECT_EQ(failure->message, u"Bütçe kaydı bulunamadı."_s);
    EXPECT_EQ(invalidator.calls, refreshes);
    // Compared at this point because the entry update is the only failure so far.
    EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
    // The failed update must not bring the row back as a new one.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM budget_entries"_s), 0);

    // No subscription was ever saved in this test, so id 77 is valid as a number but names no row.
    // It passes the id check and fails only at the store.
    const std::optional<ApplicationFailure> subscriptionFailure =
        commands.saveSubscription(subscription({.id = 77, .amountMinor = 5}), subscription({.id = 77, .amountMinor = 5}))
            .failure();
    ASSERT_TRUE(subscriptionFailure);
    EXPECT_EQ(subscriptionFailure->code, u"budget_subscription_save_failed"_s);
    EXPECT_EQ(subscriptionFailure->message, u"Abonelik bulunamadı."_s);
    EXPECT_TRUE(commands.deleteEntry(*stored.id()).isSuccess()); // already gone: silent
}

// The file keeps a lone surrogate of a text as U+FFFD: a save hands back the record as it
// is stored, created or updated, not the text it was given.
TEST_F(BudgetCommandsTest, ASaveHandsBackTheRecordAsStored)
{
    // The first half of a surrogate pair with no second half after it, which has no valid UTF-8
    // form.
    const QString given = u"Kahve "_s + QChar(0xd83d);
    const QString kept = u"Kahve "_s + QChar(0xfffd);
    const auto created = commands.saveEntry(entry({.title = given, .amountMinor = 500, .note = given}));
    ASSERT_TRUE(created.isSuccess());
    const std::vector<BudgetEntry> stored = entries.listForMonth(Instant::local(2024, 3, 1));
    ASSERT_EQ(stored.size(), 1u);
    // Comparing with the row read back proves more than the title check below: a replaced
    // character in the note must be handed back as well.
    EXPECT_EQ(created.value(), stored[0]);
    EXPECT_EQ(created.value().title(), kept);

    // The update takes the opposite case, a second half with no first half before it, at the start
    // of a field that the create left alone.
    const auto updated =
        commands.saveEntry(created.value().copyWith({.category = QChar(0xdc00) + u"Yemek"_s}), created.value());
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.value(), entries.listForMonth(Instant::local(2024, 3, 1)).at(0));
    EXPECT_EQ(updated.value().category(), QChar(0xfffd) + u"Yemek"_s);

    // Subscriptions follow the same rule; here the returned name is compared with the expected
    // replacement directly, without reading the row back.
    const auto subscribed = commands.saveSubscription(subscription({.name = given, .amountMinor = 999}));
    ASSERT_TRUE(subscribed.isSuccess());
    EXPECT_EQ(subscribed.value().name(), kept);
}

} // namespace
} // namespace orvel
