/*
 * Checks the store of the single running timer against a real table: inserting, updating, deleting
 * and reading its row. A row is addressed by its start text, target id and target type together,
 * and these must match exactly as stored. A caller may pass a check that runs inside the store's
 * transaction and throws to cancel the write. The tests seed and read the table directly and use
 * the store just for the step under test, so a mistake in one store method cannot hide one in
 * another.
 */
#include "data/repositories/sqlite_active_timer_store.h"

#include "data/planner_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The fraction has six digits so that the identity cases can name the same instant in other
// spellings and show that they do not match.
const QString kStoredStart = u"2024-03-04T10:00:00.000123Z"_s;
const QString kOccupied =
    u"Başka bir aktif kronometre kaydı zaten mevcut. Yeni kronometre bu kaydın üzerine yazılmadı."_s;

// All twelve columns in the table's order, as the controller writes them at a start.
SqlRow timerRow(const QString &type, qint64 targetId, const QString &startedAt = kStoredStart)
{
    return {{u"id"_s, 1},
            {u"target_type"_s, type},
            {u"target_id"_s, targetId},
            {u"started_at"_s, startedAt},
            {u"category_id_at_start"_s, 4},
            {u"platform_id_at_start"_s, SqlValue()},
            {u"creator_idea_id"_s, SqlValue()},
            {u"target_title_snapshot"_s, u"Rapor"_s},
            {u"creator_idea_title_snapshot"_s, SqlValue()},
            {u"creator_platform_attributions"_s, u"[]"_s},
            {u"elapsed_seconds"_s, 0},
            {u"last_observed_at"_s, startedAt}};
}

// googletest builds a new fixture for each test, and with it a new database object. Tests that
// loop over cases share one fixture, so they empty the table at the start of each round.
class ActiveTimerStoreTest : public ::testing::Test {
protected:
    std::vector<SqlRow> storedRows() { return db.query(u"SELECT * FROM active_timer"_s); }
    // Writes past the store, so the starting row does not depend on the insert that is being
    // tested.
    void seed(const SqlRow &row)
    {
        db.database().exclusive([&](SqlConnection &connection) { connection.insert(u"active_timer"_s, row); });
    }
    qint64 categories() { return db.count(u"SELECT COUNT(*) FROM categories"_s); }
    // A check that writes and then refuses, to show that its write is undone with the rest.
    ActiveTimerTargetCheck refusingCheck()
    {
        // The insert comes before the throw on purpose: a check that merely threw could not show
        // whether its own writes are rolled back.
        return [](SqlConnection &transaction) {
            transaction.execute(
                u"INSERT INTO categories (name, created_at) VALUES ('Yarım', '2024-01-01T00:00:00.000')"_s);
            throw StateError(u"Hedef artık görünür değil."_s);
        };
    }

    // Declared before the store because the store is built from its database; members are
    // initialised in this order and destroyed in reverse.
    testing::PlannerTestDatabase db;
    SqliteActiveTimerStore store{db.database()};
};

TEST_F(ActiveTimerStoreTest, InsertRunsTheCheckInItsTransactionAndWritesTheWholeRow)
{
    bool checkedInTransaction = false;
    store.insertVisible([&](SqlConnection &transaction) { checkedInTransaction = transaction.inTransaction(); },
                        timerRow(u"task"_s, 7));

    EXPECT_TRUE(checkedInTransaction);
    ASSERT_EQ(storedRows().size(), 1u);
    // Comparing the whole row also covers the null columns and the start text, which must come
    // back with its microseconds intact.
    EXPECT_EQ(storedRows().front(), timerRow(u"task"_s, 7));
}

TEST_F(ActiveTimerStoreTest, InsertIsRefusedWhileAnyRowExistsAndLeavesThatRow)
{
    // The new timer is a task each time, while the existing row varies: a row of any of these
    // target types blocks the insert, not just one of the same type.
    for (const QString &existing : {u"task"_s, u"routine"_s, u"creator_platform"_s}) {
        SCOPED_TRACE(existing.toStdString());
        db.execute(u"DELETE FROM active_timer"_s);
        const SqlRow old = timerRow(existing, 3, u"2024-03-01T08:00:00.000Z"_s);
        seed(old);
        bool checked = false;
        EXPECT_EQ(testing::errorMessageOf<StateError>([&] {
                      store.insertVisible([&](SqlConnection &) { checked = true; }, timerRow(u"task"_s, 7));
                  }),
                  kOccupied);
        // The occupied table is noticed before the check runs, so the caller's check is not asked
        // about a timer that cannot start.
        EXPECT_FALSE(checked);
        EXPECT_EQ(storedRows(), std::vector<SqlRow>{old});
    }
}

TEST_F(ActiveTimerStoreTest, AFailingCheckWritesNothing)
{
    EXPECT_EQ(testing::errorMessageOf<StateError>(
                  [&] { store.insertVisible(refusingCheck(), timerRow(u"task"_s, 7)); }),
              u"Hedef artık görünür değil."_s);
    EXPECT_TRUE(storedRows().empty());

    // The same refusal on the update path, where a row exists and the identity matches, so that
    // the check is the one reason for the failure.
    seed(timerRow(u"task"_s, 7));
    const qint64 categoriesBefore = categories();
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] {
                  store.updateCurrent(kStoredStart, 7, u"task"_s, {{u"elapsed_seconds"_s, 60}}, refusingCheck());
              }),
              u"Hedef artık görünür değil."_s);
    EXPECT_EQ(storedRows(), std::vector<SqlRow>{timerRow(u"task"_s, 7)});
    // The unchanged count shows that the category inserted by the check went away with the
    // rollback.
    EXPECT_EQ(categories(), categoriesBefore);
}

// The identity the caller names against a row stored as task 7 started at kStoredStart.
struct IdentityCase {
    const char *name;
    QString startedAt;
    qint64 targetId;
    QString type;
    int matches;
};
// Apart from the first, each case differs from the stored row in one part of the identity. The two
// time variants name the same moment to the millisecond or in another zone, yet match nothing,
// because the start is compared as text and not as a time.
const IdentityCase kIdentityCases[] = {
    {"the whole identity", kStoredStart, 7, u"task"_s, 1},
    {"the same instant without its microseconds", u"2024-03-04T10:00:00.000Z"_s, 7, u"task"_s, 0},
    {"the same instant with an offset", u"2024-03-04T11:00:00.000123+01:00"_s, 7, u"task"_s, 0},
    {"another target id", kStoredStart, 8, u"task"_s, 0},
    {"another target type", kStoredStart, 7, u"routine"_s, 0},
};

TEST_F(ActiveTimerStoreTest, UpdateChangesOnlyTheRowOfTheWholeIdentity)
{
    // An update with a check and one without must agree on which row they match, so both run
    // through the same cases.
    for (const bool withCheck : {false, true}) {
        for (const IdentityCase &c : kIdentityCases) {
            SCOPED_TRACE(std::string(c.name) + (withCheck ? " with a check" : " without a check"));
            db.execute(u"DELETE FROM active_timer"_s);
            seed(timerRow(u"task"_s, 7));
            const SqlRow checkpoint{{u"elapsed_seconds"_s, 5}, {u"last_observed_at"_s, u"2024-03-04T10:00:05.000Z"_s}};
            const ActiveTimerTargetCheck check = withCheck ? ActiveTimerTargetCheck([](SqlConnection &) {})
                                                           : ActiveTimerTargetCheck();

            // The result is the number of rows changed. A wrong identity gives 0 and no exception,
            // so a caller has to look at the result to learn that its timer is gone.
            EXPECT_EQ(store.updateCurrent(c.startedAt, c.targetId, c.type, checkpoint, check), c.matches);

            // The expectation starts from the full seeded row, so a column changed by accident
            // fails the test as well.
            SqlRow expected = timerRow(u"task"_s, 7);
            if (c.matches) {
                expected.set(u"elapsed_seconds"_s, 5);
                expected.set(u"last_observed_at"_s, u"2024-03-04T10:00:05.000Z"_s);
            }
            EXPECT_EQ(storedRows(), std::vector<SqlRow>{expected});
        }
    }
}

TEST_F(ActiveTimerStoreTest, DeleteInTheCallersTransactionRemovesOnlyTheRowOfTheWholeIdentity)
{
    for (const IdentityCase &c : kIdentityCases) {
        SCOPED_TRACE(c.name);
        db.execute(u"DELETE FROM active_timer"_s);
        seed(timerRow(u"task"_s, 7));
        const int deleted = db.database().exclusive([&](SqlConnection &connection) {
            // The caller owns the transaction here: it opens it, hands over the connection and
            // commits after the delete, which lets the delete share a transaction with other
            // writes.
            SqlTransaction transaction(connection);
            const int count = store.deleteCurrentInTransaction(connection, c.startedAt, c.targetId, c.type);
            transaction.commit();
            return count;
        });
        EXPECT_EQ(deleted, c.matches);
        EXPECT_EQ(storedRows().size(), c.matches ? 0u : 1u);
    }
}

TEST_F(ActiveTimerStoreTest, ReadLockedHandsTheWholeRowToTheReaderOnlyWhenThereIsOne)
{
    int calls = 0;
    EXPECT_FALSE(store.readLocked([&](SqlConnection &, const SqlRow &) { ++calls; }));
    EXPECT_EQ(calls, 0);

    seed(timerRow(u"routine"_s, 2));
    SqlRow read;
    // Starts at -1 because the expected count is 0; a reader whose query did not run would
    // otherwise pass unnoticed.
    qint64 routinesSeen = -1;
    EXPECT_TRUE(store.readLocked([&](SqlConnection &executor, const SqlRow &row) {
        ++calls;
        read = row;
        // The reader gets a usable connection with the row, so it can look up further tables in
        // the same locked read.
        routinesSeen = executor.query(u"SELECT COUNT(*) AS n FROM routines"_s).front().integer(u"n"_s);
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read, timerRow(u"routine"_s, 2));
    EXPECT_EQ(routinesSeen, 0);
}

TEST_F(ActiveTimerStoreTest, RecoveryDeleteRemovesTheRowOnlyWhileItIsStillTheSnapshot)
{
    struct Case {
        const char *name;
        std::function<void(SqlRow &snapshot)> change;
        int deleted;
    };
    // The stored row stays the same and the snapshot is altered instead, which gives the same
    // mismatch. The comparison is strict about type and shape: the text "7" is not the number 7, a
    // null differs from a value, and an extra or absent column counts as a change.
    const Case cases[] = {
        {"unchanged", [](SqlRow &) {}, 1},
        {"a column changed since", [](SqlRow &s) { s.set(u"elapsed_seconds"_s, 600); }, 0},
        {"a null column set since", [](SqlRow &s) { s.set(u"creator_idea_id"_s, 9); }, 0},
        {"the same number as text", [](SqlRow &s) { s.set(u"target_id"_s, u"7"_s); }, 0},
        {"a column added", [](SqlRow &s) { s.set(u"note"_s, u""_s); }, 0},
        {"a column removed",
         [](SqlRow &s) {
             SqlRow fewer;
             for (const auto &[column, value] : s.entries())
                 if (column != u"target_title_snapshot"_s)
                     fewer.set(column, value);
             s = fewer;
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(u"DELETE FROM active_timer"_s);
        seed(timerRow(u"task"_s, 7));
        SqlRow snapshot = timerRow(u"task"_s, 7);
        c.change(snapshot);

        EXPECT_EQ(store.deleteRecoveryRowIfUnchanged(snapshot), c.deleted);
        EXPECT_EQ(storedRows().size(), c.deleted ? 0u : 1u);
    }

    // With the table empty, the delete reports 0 instead of failing.
    db.execute(u"DELETE FROM active_timer"_s);
    EXPECT_EQ(store.deleteRecoveryRowIfUnchanged(timerRow(u"task"_s, 7)), 0);
}

} // namespace
} // namespace orvel
