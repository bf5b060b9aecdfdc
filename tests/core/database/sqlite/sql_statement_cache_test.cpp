#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_statement_kind.h"
#include "core/database/database_test_support.h"

#include <QStringList>
#include <sqlite3.h>
#include <mutex>
#include <thread>

// Failures show lists of texts as texts.
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(u" | ").toStdString() << ']';
}

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;

// The SQL of every statement the connection has not finalised, in no particular order.
QStringList liveStatements(const SqlConnection &db)
{
    QStringList texts;
    for (sqlite3_stmt *statement = sqlite3_next_stmt(db.nativeHandle(), nullptr); statement;
         statement = sqlite3_next_stmt(db.nativeHandle(), statement))
        texts << QString::fromUtf8(sqlite3_sql(statement));
    texts.sort();
    return texts;
}

// A counter (SQLITE_STMTSTATUS_...) of the kept statement of `sql`; -1 when none is kept.
int keptStatus(const SqlConnection &db, const QString &sql, int counter)
{
    for (sqlite3_stmt *statement = sqlite3_next_stmt(db.nativeHandle(), nullptr); statement;
         statement = sqlite3_next_stmt(db.nativeHandle(), statement)) {
        if (QString::fromUtf8(sqlite3_sql(statement)) == sql)
            return sqlite3_stmt_status(statement, counter, 0);
    }
    return -1;
}

bool anyStatementBusy(const SqlConnection &db)
{
    for (sqlite3_stmt *statement = sqlite3_next_stmt(db.nativeHandle(), nullptr); statement;
         statement = sqlite3_next_stmt(db.nativeHandle(), statement)) {
        if (sqlite3_stmt_busy(statement))
            return true;
    }
    return false;
}

struct KindCase {
    const char16_t *sql;
    SqlStatementKind kind;
};

TEST(SqlStatementKind, ToldByTheFirstKeywordAfterCommentsAndSpace)
{
    const KindCase cases[] = {
        {u"SELECT 1", SqlStatementKind::reusable},
        {u"  with n AS (SELECT 1) SELECT * FROM n", SqlStatementKind::reusable},
        {u"-- why\n/* and how */ UPDATE items SET title = 'a'", SqlStatementKind::reusable},
        {u"INSERT INTO items (title) VALUES (?)", SqlStatementKind::reusable},
        {u"REPLACE INTO items (id, title) VALUES (1, 'a')", SqlStatementKind::reusable},
        {u"DELETE FROM items", SqlStatementKind::reusable},
        {u"BEGIN IMMEDIATE", SqlStatementKind::reusable},
        {u"COMMIT", SqlStatementKind::reusable},
        {u"ROLLBACK", SqlStatementKind::reusable},
        {u"CREATE TABLE extra (x)", SqlStatementKind::changesSchema},
        {u"create index extra_x on extra (x)", SqlStatementKind::changesSchema},
        {u"/* gone */\tDROP VIEW v", SqlStatementKind::changesSchema},
        {u"ALTER TABLE items ADD COLUMN extra", SqlStatementKind::changesSchema},
        {u"ATTACH DATABASE ':memory:' AS side", SqlStatementKind::changesSchema},
        {u"DETACH side", SqlStatementKind::changesSchema},
        {u"PRAGMA user_version", SqlStatementKind::runOnce},
        {u"pragma foreign_keys = ON", SqlStatementKind::runOnce},
        {u"VACUUM", SqlStatementKind::runOnce},
        {u"EXPLAIN SELECT 1", SqlStatementKind::runOnce},
        {u"SELECTION", SqlStatementKind::runOnce},  // a whole word, not a prefix
        {u"CREATED", SqlStatementKind::runOnce},
        {u"-- only a comment", SqlStatementKind::runOnce},
        {u"/* never closed SELECT 1", SqlStatementKind::runOnce},
        {u"", SqlStatementKind::runOnce},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
        EXPECT_EQ(sqlStatementKind(QStringView(c.sql)), c.kind);
    }
}

class SqlStatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = SqlConnection::open(dir.databasePath());
        testing::itemsSchema().onCreate(db);
        for (const char16_t *title : {u"a", u"b", u"c"})
            db.insert(u"items"_s, {{u"title"_s, title}});
    }
    QStringList titles(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        QStringList seen;
        for (const SqlRow &row : db.query(sql, params))
            seen << row.text(u"title"_s);
        return seen;
    }

    DataDirectory dir;
    SqlConnection db;
};

TEST_F(SqlStatementCacheTest, KeptStatementSeesNewBindingsAndNewRows)
{
    const QString byId = u"SELECT title FROM items WHERE id = ?"_s;
    EXPECT_EQ(titles(byId, {1}), QStringList{u"a"_s});
    EXPECT_EQ(titles(byId, {2}), QStringList{u"b"_s});
    EXPECT_EQ(titles(byId, {nullptr}), QStringList{});
    EXPECT_EQ(keptStatus(db, byId, SQLITE_STMTSTATUS_RUN), 3); // one statement, run three times

    const QString all = u"SELECT title FROM items ORDER BY id"_s;
    EXPECT_EQ(titles(all).size(), 3);
    db.execute(u"INSERT INTO items (title) VALUES (?)"_s, {u"d"_s});
    db.execute(u"INSERT INTO items (title) VALUES (?)"_s, {u"e"_s});
    EXPECT_EQ(titles(all), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ(keptStatus(db, u"INSERT INTO items (title) VALUES (?)"_s, SQLITE_STMTSTATUS_RUN), 2);
    // A kept statement holds no binding over: too few values are refused, not run with the old.
    EXPECT_THROW(db.execute(u"INSERT INTO items (title) VALUES (?)"_s), SqliteError);
}

TEST_F(SqlStatementCacheTest, StatementLeftByAnExceptionIsResetAndReadsFromTheStart)
{
    const QString all = u"SELECT title FROM items ORDER BY id"_s;
    struct Stop {};
    EXPECT_THROW(db.forEachRow(all, {}, [](const SqlColumns &) { throw Stop{}; }), Stop);
    // Not reset, it would hold its read transaction and go on from the second row.
    EXPECT_FALSE(anyStatementBusy(db));
    QStringList seen;
    db.forEachRow(all, {}, [&](const SqlColumns &row) { seen << row.text(u"title"_s); });
    EXPECT_EQ(seen, (QStringList{u"a"_s, u"b"_s, u"c"_s}));

    // A failed step (the UNIQUE title) leaves the kept INSERT usable too.
    const QString insert = u"INSERT INTO items (title) VALUES (?)"_s;
    EXPECT_THROW(db.execute(insert, {u"a"_s}), SqliteError);
    EXPECT_NO_THROW(db.execute(insert, {u"z"_s}));
    EXPECT_FALSE(anyStatementBusy(db));
}

TEST_F(SqlStatementCacheTest, SameTextWhileLeasedGetsAStatementOfItsOwn)
{
    const QString all = u"SELECT title FROM items ORDER BY id"_s;
    QStringList outer;
    std::vector<QStringList> inner;
    db.forEachRow(all, {}, [&](const SqlColumns &row) {
        outer << row.text(u"title"_s);
        inner.push_back(titles(all));
    });
    EXPECT_EQ(outer, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(inner, std::vector<QStringList>(3, outer));
    EXPECT_EQ(liveStatements(db).count(all), 1); // the inner ones were not kept
}

struct KeepCase {
    const char16_t *sql;
    bool keepsTheOthers;
    bool isKept;
};

TEST_F(SqlStatementCacheTest, SchemaChangesLetKeptStatementsGoAndArePreparedEveryTime)
{
    const QString byId = u"SELECT title FROM items WHERE id = ?"_s;
    const QString count = u"SELECT count(*) AS n FROM items"_s;
    const KeepCase cases[] = {
        {u"INSERT INTO notes (item_id) VALUES (1)", true, true},
        {u"PRAGMA user_version = 7", true, false},
        {u"CREATE TABLE extra (x)", false, false},
        {u"ALTER TABLE items ADD COLUMN extra TEXT", false, false},
        {u"DROP TABLE notes", false, false},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf16(c.sql);
        SCOPED_TRACE(sql.toStdString());
        db.query(byId, {1});
        db.query(u"SELECT 1"_s);
        const QStringList before = liveStatements(db);
        ASSERT_TRUE(before.contains(byId));
        db.execute(sql);
        QStringList expected = c.keepsTheOthers ? before : QStringList{};
        if (c.isKept)
            expected << sql;
        expected.sort();
        EXPECT_EQ(liveStatements(db), expected);
    }
    // A statement leased while the schema changes goes when it returns.
    db.query(count);
    db.forEachRow(byId, {1}, [&](const SqlColumns &) { db.execute(u"CREATE TABLE later (x)"_s); });
    EXPECT_EQ(liveStatements(db), QStringList{});
}

TEST_F(SqlStatementCacheTest, CloseFinalisesKeptStatements)
{
    db.query(u"SELECT title FROM items"_s);
    db.execute(u"UPDATE items SET title = title || '!'"_s);
    ASSERT_EQ(liveStatements(db).size(), 3); // with the fixture's INSERT
    // SQLite refuses to close a connection with a statement left.
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.isOpen());
}

// The schema changed by another connection: SQLite compiles the kept statement again, and its
// result's names are those of the new schema.
TEST_F(SqlStatementCacheTest, KeptStatementReadsTheNamesOfTheCurrentSchema)
{
    const QString all = u"SELECT * FROM items WHERE id = 1"_s;
    ASSERT_EQ(db.query(all).front().columns(), (std::vector<QString>{u"id"_s, u"title"_s}));
    SqlConnection other = SqlConnection::open(dir.databasePath());
    other.execute(u"ALTER TABLE items RENAME COLUMN title TO name"_s);
    other.execute(u"ALTER TABLE items ADD COLUMN extra TEXT DEFAULT 'x'"_s);
    EXPECT_EQ(db.query(all).front().columns(), (std::vector<QString>{u"id"_s, u"name"_s, u"extra"_s}));
    other.execute(u"ALTER TABLE items RENAME COLUMN name TO label"_s);
    QStringList read;
    db.forEachRow(all, {}, [&](const SqlColumns &row) { read << row.text(u"label"_s) << row.text(u"extra"_s); });
    EXPECT_EQ(read, (QStringList{u"a"_s, u"x"_s}));
    EXPECT_EQ(keptStatus(db, all, SQLITE_STMTSTATUS_REPREPARE), 2); // kept, compiled again twice
}

TEST_F(SqlStatementCacheTest, LetsTheStatementUnusedLongestGoPastItsCapacity)
{
    SqlConnection side = SqlConnection::open(dir.filePath(u"side.sqlite"_s));
    SqlStatementCache cache(side.nativeHandle(), 2);
    const auto run = [&](const QString &sql) {
        SqlStatementCache::Lease statement = cache.take(sql);
        EXPECT_TRUE(statement->step());
    };
    run(u"SELECT 'a'"_s);
    run(u"SELECT 'b'"_s);
    run(u"SELECT 'a'"_s);
    run(u"SELECT 'c'"_s);
    EXPECT_EQ(liveStatements(side), (QStringList{u"SELECT 'a'"_s, u"SELECT 'c'"_s}));
    {
        // With every kept one leased, a new one is used once and not kept.
        SqlStatementCache::Lease a = cache.take(u"SELECT 'a'"_s);
        SqlStatementCache::Lease c = cache.take(u"SELECT 'c'"_s);
        run(u"SELECT 'd'"_s);
        EXPECT_EQ(liveStatements(side), (QStringList{u"SELECT 'a'"_s, u"SELECT 'c'"_s}));
    }
    cache.clear();
    EXPECT_EQ(liveStatements(side), QStringList{});
}

// A connection shared by the handles of one process passes between their threads, which take
// turns as the handles' locks make them: each run reads its own binding, and a thread is never
// refused for one that has already left.
TEST_F(SqlStatementCacheTest, ThreadsTakingTurnsOnAConnectionEachReadTheirOwnBinding)
{
    std::atomic<int> wrong{0};
    std::mutex turns;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const int value = t * 1000 + i;
                const std::lock_guard turn(turns);
                const auto rows = db.query(u"SELECT ? AS v"_s, {value});
                if (rows.size() != 1 || rows.front().integer(u"v"_s) != value)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace orvel
