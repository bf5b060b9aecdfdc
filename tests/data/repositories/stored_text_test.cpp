// Texts with UTF-16 code units that pair with nothing or with a U+FEFF, written through the
// stores: what reaches the file must be each character as it was, a lone surrogate replaced
// by U+FFFD, never joined with its neighbour into another character.
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_budget_subscription_repository.h"
#include "data/repositories/sqlite_category_repository.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_task_organization_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Copies the code units as they are, with no decoding step, so a lone surrogate gets into the
// QString intact; a UTF-8 literal has no valid way to spell one. The length is explicit because
// the list has no terminator.
QString units(std::initializer_list<char16_t> codeUnits)
{
    return QString(reinterpret_cast<const QChar *>(codeUnits.begin()), qsizetype(codeUnits.size()));
}

struct TextCase {
    const char *name;
    QString written;
    QString stored;
    // Marks the texts that a trimming field has to skip, since the white space rule would change
    // them and `stored` would no longer be the expected result.
    bool hasFeff = false;
};

// Together the two units form one pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Either one alone
// has no meaning in UTF-16.
const char16_t kHigh = 0xD83D;
const char16_t kLow = 0xDE00;
const char16_t kReplacement = 0xFFFD;

// Each lone surrogate is one unit replaced by one unit, so `written` and `stored` have the same
// length in every case. In high, high, low the first unit is followed by another high and becomes
// U+FFFD, while the second still pairs with the low one and stays.
const TextCase kTexts[] = {
    {"high surrogate before a letter", units({u'a', kHigh, u'b'}), units({u'a', kReplacement, u'b'})},
    {"high surrogate at the end", units({u's', u'o', u'n', kHigh}), units({u's', u'o', u'n', kReplacement})},
    {"low surrogate at the start", units({kLow, u'i', u'l', u'k'}), units({kReplacement, u'i', u'l', u'k'})},
    {"a pair in the wrong order", units({u'x', kLow, kHigh, u'y'}), units({u'x', kReplacement, kReplacement, u'y'})},
    {"two high surrogates then a low one", units({kHigh, kHigh, kLow}), units({kReplacement, kHigh, kLow})},
    {"a real pair stays", units({u'a', kHigh, kLow, u'b'}), units({u'a', kHigh, kLow, u'b'})},
    // U+FEFF is a character, not a byte order mark, wherever it stands.
    {"a leading U+FEFF", units({0xFEFF, u'a'}), units({0xFEFF, u'a'}), true},
    {"two leading U+FEFF", units({0xFEFF, 0xFEFF}), units({0xFEFF, 0xFEFF}), true},
    {"U+FEFF after a lone surrogate", units({kLow, 0xFEFF, u'z'}), units({kReplacement, 0xFEFF, u'z'}), true},
};

// Where a text goes: the table and column it lands in, and the write through a store
// that gives the row's id.
struct TextField {
    const char *name;
    const char *table;
    const char *column;
    // The callables capture the running fixture, so a TextField must not be used after the test
    // that made it.
    std::function<qint64(const QString &)> write;
    // A name whose rule trims and collapses white space, U+FEFF with it.
    bool trimmed = false;
};

class StoredTextTest : public ::testing::Test {
protected:
    // Every writer creates a new row and returns its id. Only the column under test gets the text;
    // other fields get plain valid values, so a mismatch points to that one column.
    std::vector<TextField> fields()
    {
        return {
            {"task title", "tasks", "title", [&](const QString &text) { return *tasks.create(testing::newTask(text)).id(); }},
            {"task description", "tasks", "description",
             [&](const QString &text) {
                 return *tasks.create(testing::newTask(u"Görev"_s, {.description = text})).id();
             }},
            {"category name", "categories", "name",
             [&](const QString &text) {
                 return *categories.create(Category({.name = text, .createdAt = now})).id();
             }},
            {"routine title", "routines", "title",
             [&](const QString &text) { return *routines.create(Routine({.title = text, .createdAt = now})).id(); }},
            {"tag name", "tags", "name",
             [&](const QString &text) {
                 // The id is not taken from createTag but read back as the largest one in the
                 // table. That needs each call to add a new tag, which holds because the texts
                 // that reach this field all have different stored forms.
                 organization.createTag(text);
                 return db.count(u"SELECT MAX(id) FROM tags"_s);
             },
             true},
            {"budget entry title", "budget_entries", "title",
             [&](const QString &text) { return *entries.create(entry({.title = text})).id(); }},
            {"budget entry category", "budget_entries", "category",
             [&](const QString &text) { return *entries.create(entry({.title = u"Market"_s, .category = text})).id(); }},
            {"budget entry note", "budget_entries", "note",
             [&](const QString &text) { return *entries.create(entry({.title = u"Market"_s, .note = text})).id(); }},
            {"subscription name", "budget_subscriptions", "name",
             [&](const QString &text) {
                 return *subscriptions
                             .create(BudgetSubscription(
                                 {.name = text, .amountMinor = 999, .nextBillingDate = now, .createdAt = now}))
                             .id();
             }},
        };
    }
    // Fills the amount and both dates over whatever the caller gave, so callers name only the
    // texts they care about.
    BudgetEntry entry(BudgetEntryFields fields)
    {
        fields.amountMinor = 100;
        fields.entryDate = fields.createdAt = now;
        return BudgetEntry(std::move(fields));
    }

    // Declared first because members are initialised in declaration order and every repository
    // below is built from db.database().
    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 9);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteCategoryRepository categories{db.database()};
    SqliteRoutineRepository routines{db.database(), [this] { return now; }};
    SqliteTaskOrganizationRepository organization{db.database(), [this] { return now; }};
    SqliteBudgetEntryRepository entries{db.database(), [this] { return now; }};
    SqliteBudgetSubscriptionRepository subscriptions{db.database(), [this] { return now; }};
};

TEST_F(StoredTextTest, ALoneSurrogateIsStoredAsAReplacementCharacterAndItsNeighbourSurvives)
{
    // All cases share one database and rows pile up, so each row is read back by its own id and
    // not by position or count.
    for (const TextField &field : fields()) {
        for (const TextCase &text : kTexts) {
            if (field.trimmed && text.hasFeff)
                continue;
            SCOPED_TRACE(std::string(field.name) + ": " + text.name);
            const qint64 id = field.write(text.written);
            const QString column = QString::fromLatin1(field.column);
            // Table and column names cannot be bound as parameters and are joined in from the
            // fixed list above; the id is bound. hex() returns the raw bytes beside the decoded
            // text: a, U+FFFD, b must read 61EFBFBD62. SQLite writes the digits in upper case and
            // QByteArray::toHex in lower case, hence the toUpper in the check.
            const QString sql = u"SELECT "_s + column + u", hex("_s + column + u") AS bytes FROM "_s
                + QString::fromLatin1(field.table) + u" WHERE id = ?"_s;
            const SqlRow row = db.query(sql, {id}).front();
            // The bytes in the file are the UTF-8 of the expected text, so any reader sees it.
            EXPECT_EQ(row.text(u"bytes"_s), QString::fromLatin1(text.stored.toUtf8().toHex().toUpper()));
            EXPECT_EQ(row.text(column), text.stored);
        }
    }
}

} // namespace
} // namespace orvel
