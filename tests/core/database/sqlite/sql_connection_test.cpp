/*
 * Tests the SQLite connection wrapper and the factory that opens versioned databases, against real
 * files in a temporary data directory. The first fixture gives its tests an open connection with
 * the items table; values are written through it and read back by query, which returns finished
 * SqlRow objects, or by forEachRow, which shows each row in place. Helpers turn what the readers
 * return or throw into lists of strings, so that both paths can be compared. The later fixture
 * records which callbacks the factory runs, and checks the stored version through a separate
 * connection.
 */
#include "core/database/sqlite/sql_cells.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_database_factory.h"
#include "core/database/database_test_support.h"

#include <QStringList>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::thrownMessage;

class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = SqlConnection::open(dir.databasePath());
        testing::itemsSchema().onCreate(db);
    }
    // Declared before db so that it outlives the connection: members are destroyed in reverse
    // order.
    DataDirectory dir;
    SqlConnection db;
};

TEST_F(SqlConnectionTest, RoundTripsEveryValueType)
{
    // The columns have no declared type, so SQLite applies no affinity and each value keeps the
    // storage class it was bound with.
    db.execute(QStringLiteral("CREATE TABLE v (n, i, r, t, b, e)"));
    const QString text = QStringLiteral(u"İstanbul’da çay ☕ 😀");
    // The length is given because the data starts with a NUL byte; without it the array would be
    // taken as an empty C string.
    const QByteArray blob("\0\x01\xff", 3);
    db.insert(QStringLiteral("v"), {{QStringLiteral("n"), nullptr},
                                    {QStringLiteral("i"), std::numeric_limits<qint64>::min()},
                                    {QStringLiteral("r"), 0.1},
                                    {QStringLiteral("t"), text},
                                    {QStringLiteral("b"), blob},
                                    {QStringLiteral("e"), QByteArray()}});
    // typeof(e) is worked out by SQLite itself, so it tells an empty blob from NULL even if the
    // wrapper's reader showed both alike.
    const auto rows = db.query(QStringLiteral("SELECT n, i, r, t, b, e, typeof(e) AS te FROM v"));
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow &row = rows.front();
    EXPECT_TRUE(row.value(QStringLiteral("n")).isNull());
    EXPECT_EQ(row.integer(QStringLiteral("i")), std::numeric_limits<qint64>::min());
    // Exact equality is right here: the same 8-byte double is stored and read back, with no trip
    // through decimal text.
    EXPECT_EQ(row.real(QStringLiteral("r")), 0.1);
    EXPECT_EQ(row.text(QStringLiteral("t")), text);
    EXPECT_EQ(row.blob(QStringLiteral("b")), blob);
    // An empty blob stays a blob; binding it naively stores NULL.
    EXPECT_EQ(row.text(QStringLiteral("te")), QStringLiteral("blob"));
    EXPECT_EQ(row.columns(), (std::vector<QString>{u"n"_s, u"i"_s, u"r"_s, u"t"_s, u"b"_s,
                                                   u"e"_s, u"te"_s}));
}

// A leading U+FEFF is text, not a byte order mark: it reaches the file as its UTF-8 bytes
// and reads back from every reader, however many there are.
TEST_F(SqlConnectionTest, TextKeepsALeadingByteOrderMark)
{
    db.execute(u"CREATE TABLE v (t)"_s);
    const QChar bom(0xfeff);
    // One mark before text, two in a row, a mark alone, and a mark after a high surrogate that has
    // no partner. The last one checks that replacing the broken character leaves the mark behind
    // it intact.
    const std::vector<QString> texts{QString(bom) + u"Başlık"_s, QString(bom) + bom + u"x"_s, QString(bom),
                                     QString(QChar(0xd83d)) + bom};
    for (const QString &text : texts)
        db.insert(u"v"_s, {{u"t"_s, text}});
    // hex(t) shows the bytes in the file independently of the text readers, so a mark lost on
    // writing can't be hidden by one added on reading.
    const std::vector<SqlRow> rows = db.query(u"SELECT t, hex(t) AS h FROM v ORDER BY rowid"_s);
    ASSERT_EQ(rows.size(), texts.size());
    std::vector<QString> inPlace;
    db.forEachRow(u"SELECT t FROM v ORDER BY rowid"_s, {}, [&](const SqlColumns &row) {
        inPlace.push_back(row.text(u"t"_s));
    });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // A lone surrogate is stored as U+FFFD; every other character as it was.
        const QString stored = QString(texts[i]).replace(QChar(0xd83d), QChar(0xfffd));
        EXPECT_EQ(rows[i].text(u"t"_s), stored);
        EXPECT_EQ(inPlace.at(i), stored);
        // SQLite's hex() gives capitals and toHex() small letters, hence toUpper(). The mark alone
        // must be EFBBBF, and the fourth text EFBFBDEFBBBF: U+FFFD followed by the mark.
        EXPECT_EQ(rows[i].text(u"h"_s).toLatin1(), stored.toUtf8().toHex().toUpper());
    }
}

// Collects what each reader given to it gives, or what it throws.
class Readings {
public:
    // Runs the reader at once and adds exactly one entry, either the value's debug text or the
    // error's message. Integers, texts, blobs and failures thus fit one list, and two row sources
    // must agree on their errors as well as on their values.
    template <class Reader>
    void operator()(const Reader &reader)
    {
        try {
            _seen << SqlValue(reader()).debugText();
        } catch (const std::exception &error) {
            _seen << QString::fromUtf8(error.what());
        }
    }
    QStringList seen() const { return _seen; }

private:
    QStringList _seen;
};

// A text view read as the value it shows, for comparing it with the other readers'.
SqlValue viewValue(const std::optional<QAnyStringView> &view)
{
    // toString() copies the characters, so the result no longer depends on the memory the view
    // points into. An absent view becomes a default SqlValue.
    return view ? SqlValue(view->toString()) : SqlValue();
}

// What every typed reader makes of each column in `order`: the value it gives, or what it throws.
QStringList readingsOf(const SqlColumns &row, const std::vector<QString> &order)
{
    // Each column adds ten entries, in the order of the calls below, so seven columns give a list
    // of 70. The calls run immediately, which makes `order` also the order in which the row is
    // asked for its columns.
    Readings read;
    for (const QString &column : order) {
        read([&] { return row.integer(column); });
        read([&] { return row.optionalInteger(column); });
        read([&] { return row.real(column); });
        read([&] { return row.optionalReal(column); });
        read([&] { return row.text(column); });
        read([&] { return row.optionalText(column); });
        read([&] { return row.blob(column); });
        read([&] { return row.optionalBlob(column); });
        read([&] { return row.utf8Text(column); });
        read([&] { return viewValue(row.optionalTextView(column)); });
    }
    return read.seen();
}

// What each reader of SqlCells makes of every column it holds: the value, or what it throws.
QStringList cellReadingsOf(const SqlColumns &row, const std::vector<QString> &columns)
{
    // The cells are taken here in one go and then addressed by their position in `columns`, not by
    // name. With five readers, seven columns give 35 entries.
    const SqlCells cells(row, columns);
    Readings read;
    for (std::size_t at = 0; at < columns.size(); ++at) {
        read([&] { return cells.optionalInteger(at); });
        read([&] { return cells.optionalReal(at); });
        read([&] { return cells.text(at); });
        read([&] { return cells.optionalText(at); });
        read([&] { return viewValue(cells.optionalTextView(at)); });
    }
    return read.seen();
}

// Four rows of every type, NULLs and a name given twice ("d": as in a SqlRow, the last one
// counts); `readingsOfRow(row, index)` must give the same on each row read in place as on the
// same row as a SqlRow.
template <class ReadingsOfRow>
void expectRowsReadInPlaceAsTheirSqlRows(SqlConnection &db, const ReadingsOfRow &readingsOfRow)
{
    db.execute(u"CREATE TABLE v (n, i, r, t, b)"_s);
    // The fourth row puts other types where the first has a number, a text or a blob, so the
    // readers also meet values that don't fit them. The second row holds the smallest 64-bit
    // integer, an empty text and an empty blob.
    db.execute(u"INSERT INTO v VALUES (NULL, 7, 0.5, 'İstanbul’da çay ☕ 😀', x'00ff'), "
               "(1, -9223372036854775808, 2, '', x''), (NULL, NULL, NULL, NULL, NULL), "
               "('x', 3.5, 'text', 12, 'blob?')"_s);
    // Both i and t are named d. In the first row d must therefore read as the text, not as 7.
    const QString sql = u"SELECT n, i, r, t, b, i AS d, t AS d FROM v ORDER BY rowid"_s;
    const std::vector<SqlRow> rows = db.query(sql);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<QStringList> inPlace;
    // inPlace.size() is read before the push, so it equals the index of the current row: 0 for the
    // first, 3 for the last.
    db.forEachRow(sql, {}, [&](const SqlColumns &row) { inPlace.push_back(readingsOfRow(row, inPlace.size())); });
    ASSERT_EQ(inPlace.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The SqlRow gets the same index as the row read in place, so a callback that picks its
        // columns by index asks both for the same ones.
        EXPECT_EQ(inPlace[i], readingsOfRow(rows[i], i));
    }
}

TEST_F(SqlConnectionTest, RowsReadInPlaceReadAsTheirSqlRows)
{
    // "missing" reads as NULL.
    const std::vector<QString> order{u"i"_s, u"missing"_s, u"t"_s, u"d"_s, u"n"_s, u"b"_s, u"r"_s};
    // The second row's codec asks in the same order, the third in another, the fourth as the first.
    const std::vector<QString> rotated{u"b"_s, u"r"_s, u"i"_s, u"missing"_s, u"t"_s, u"d"_s, u"n"_s};
    // One order for each of the four rows, picked by row index; the helper's row count must match
    // this list.
    const std::vector<std::vector<QString>> orders{order, order, rotated, order};
    expectRowsReadInPlaceAsTheirSqlRows(
        db, [&](const SqlColumns &row, std::size_t index) { return readingsOf(row, orders[index]); });
}

// Cells taken from a statement at once give what a SqlRow's by-name readers give, also when
// the codec changes the columns it asks for between rows.
TEST_F(SqlConnectionTest, CellsReadInPlaceReadAsTheirSqlRows)
{
    const std::vector<QString> columns{u"i"_s, u"missing"_s, u"t"_s, u"d"_s, u"n"_s, u"b"_s, u"r"_s};
    const std::vector<QString> others{u"r"_s, u"n"_s, u"d"_s};
    // One column list for each of the four rows. The second row asks for three columns instead of
    // seven, and the third goes back to the full list, so positions from one row's list must not
    // carry over to the next.
    const std::vector<const std::vector<QString> *> asked{&columns, &others, &columns, &columns};
    expectRowsReadInPlaceAsTheirSqlRows(
        db, [&](const SqlColumns &row, std::size_t index) { return cellReadingsOf(row, *asked[index]); });
}

TEST_F(SqlConnectionTest, InsertBindsValuesAndReportsRowIdAndChanges)
{
    // A value that would break SQL if it were pasted into the text.
    const QString title = QStringLiteral("x'); DROP TABLE items; --");
    const qint64 id = db.insert(QStringLiteral("items"), {{QStringLiteral("title"), title}});
    // Both must name the same row: the id returned by insert and the connection's own last row id.
    EXPECT_EQ(id, db.lastInsertRowId());
    EXPECT_EQ(db.changes(), 1);
    const auto rows = db.query(QStringLiteral("SELECT title FROM items WHERE id = ?"), {id});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().text(QStringLiteral("title")), title);

    db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("b")}});
    db.execute(QStringLiteral("UPDATE items SET title = title || '!'"));
    // The table now holds two rows and the UPDATE touches both, so the count is that of the last
    // statement, not a running total of 1 + 1 + 2.
    EXPECT_EQ(db.changes(), 2);
}

TEST_F(SqlConnectionTest, ExecuteScriptRunsEveryStatement)
{
    // The semicolon inside 'b; c' must not end a statement, and the comment and space at the end
    // must not be run as one. The UPDATE comes last, so capitals in both rows show that the
    // statements ran in order.
    db.executeScript(QStringLiteral("INSERT INTO items (title) VALUES ('a');\n"
                                    "-- a comment between statements\n"
                                    "INSERT INTO items (title) VALUES ('b; c');\n"
                                    "UPDATE items SET title = upper(title); /* trailing */ "));
    const auto rows = db.query(QStringLiteral("SELECT title FROM items ORDER BY id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(QStringLiteral("title")), QStringLiteral("A"));
    EXPECT_EQ(rows[1].text(QStringLiteral("title")), QStringLiteral("B; C"));
}

TEST_F(SqlConnectionTest, ErrorsCarrySqliteMessageAndCode)
{
    db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("a")}});
    try {
        db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("a")}});
        // Reached if the second insert doesn't throw; without it the test would pass with none of
        // the checks in the handler made.
        FAIL() << "duplicate title accepted";
    } catch (const SqliteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("UNIQUE constraint failed: items.title"));
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        // The extended code carries the primary one in its low byte: 2067 is 8 * 256 + 19, where
        // 19 is SQLITE_CONSTRAINT.
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    EXPECT_EQ(thrownMessage<SqliteError>([&] { db.query(QStringLiteral("SELEC 1")); }),
              QStringLiteral("near \"SELEC\": syntax error"));
    // Too few values for the placeholders is refused instead of binding NULL.
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO items (title) VALUES (?)")), SqliteError);
    // Just the first insert counts: neither the duplicate nor the statement with a missing value
    // left a row behind.
    EXPECT_EQ(schemaRowCount(db, QStringLiteral("items")), 1);
}

TEST_F(SqlConnectionTest, StatementBindsByIndexAndReadsColumnsByName)
{
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO items (title) VALUES (?)"));
    for (const char16_t *title : {u"a", u"b", u"c"}) {
        // Parameter indexes start at 1, as in SQLite.
        insert.bind(1, title);
        // An INSERT without RETURNING yields no row, so step() reports false although the row was
        // written.
        EXPECT_FALSE(insert.step());
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next round depends on this call.
        insert.reset();
    }
    SqlStatement select =
        db.prepare(QStringLiteral("SELECT id AS item_id, title FROM items WHERE id > ? ORDER BY id"));
    // Parameter 1 gets the value 1. The inserted ids are 1, 2 and 3, so the rows left are b and c.
    select.bind(1, 1);
    std::vector<QString> titles;
    while (select.step()) {
        EXPECT_TRUE(select.column(QStringLiteral("item_id")).isInteger());
        titles.push_back(select.column(QStringLiteral("title")).toText());
    }
    EXPECT_EQ(titles, (std::vector<QString>{u"b"_s, u"c"_s}));
    // A statement throws for an unknown column, unlike the row readers above, which give NULL for
    // it.
    EXPECT_THROW(select.column(QStringLiteral("missing")), StateError);
}

// One transaction mode and whether another connection's BEGIN IMMEDIATE must fail once a
// transaction of that mode has begun.
struct TransactionCase {
    SqlTransactionMode mode;
    bool blocksOtherWriter; // before the first write of the transaction
};

TEST_F(SqlConnectionTest, TransactionModesAndRollbackUnlessCommitted)
{
    // WAL mode is stored in the file, so the second connection opened below works in it too.
    db.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    const TransactionCase cases[] = {{SqlTransactionMode::deferred, false},
                                     {SqlTransactionMode::immediate, true},
                                     {SqlTransactionMode::exclusive, true}};
    SqlConnection other = SqlConnection::open(dir.databasePath());
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        {
            // This block ends without commit(), so the destructor must roll the insert back; the
            // checks after the block rely on that.
            SqlTransaction transaction(db, c.mode);
            EXPECT_TRUE(db.inTransaction());
            if (c.blocksOtherWriter)
                EXPECT_THROW(other.execute(QStringLiteral("BEGIN IMMEDIATE")), SqliteError);
            else
                EXPECT_NO_THROW(other.execute(QStringLiteral("BEGIN IMMEDIATE; ")));
            // In the deferred case the other connection has just taken the write lock. It must
            // give it up here, or the insert below would find the database locked.
            if (other.inTransaction())
                other.execute(QStringLiteral("ROLLBACK"));
            db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("dropped")}});
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(schemaRowCount(db, QStringLiteral("items")), 0);
    }
    {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("kept")}});
        transaction.commit();
    }
    // Counted through the other connection, which can see the row only once it is committed.
    EXPECT_EQ(schemaRowCount(other, QStringLiteral("items")), 1);
}

TEST_F(SqlConnectionTest, TellsThePagesWrittenToItsLogSinceItLastAsked)
{
    db.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    // With automatic checkpoints off, the log isn't copied back and restarted between the commits,
    // so its frame count stays comparable with the pages counted.
    db.query(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    // Drops what was counted up to here, so the next call covers just the three commits.
    db.takeLogPagesWritten();
    for (int commit = 0; commit < 3; ++commit)
        db.execute(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 100) "
                                  "INSERT INTO items (title) SELECT hex(randomblob(1000)) FROM n"));
    const qint64 written = db.takeLogPagesWritten();
    const qint64 logFrames = db.query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).front().integer(QStringLiteral("log"));
    // Each commit adds 100 titles of 2000 hex digits, 600,000 bytes in all. At SQLite's default
    // page size of 4096 that is about 146 full pages, and the unique index on title stores the
    // texts a second time.
    EXPECT_GT(written, 150);
    EXPECT_EQ(written, logFrames);
    EXPECT_EQ(schemaRowCount(db, QStringLiteral("items")), 300);
    EXPECT_EQ(db.takeLogPagesWritten(), 0) << "a read writes nothing and the count started again";
}

TEST_F(SqlConnectionTest, UserVersionRoundTrips)
{
    // A new file has user_version 0, and creating the items table in SetUp doesn't change it.
    EXPECT_EQ(db.userVersion(), 0);
    db.setUserVersion(91);
    EXPECT_EQ(db.userVersion(), 91);
}

TEST_F(SqlConnectionTest, CloseRefusedWhileAStatementIsOpen)
{
    {
        // The inner block destroys the statement before the second close, which succeeds because
        // nothing is open on the connection any more.
        SqlStatement pending = db.prepare(QStringLiteral("SELECT 1"));
        EXPECT_THROW(db.close(), SqliteError);
        EXPECT_TRUE(db.isOpen());
    }
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.isOpen());
    EXPECT_THROW(db.query(QStringLiteral("SELECT 1")), SqliteError);
}

// A writer's thread the scheduler parks inside one of SQLite's allocations must not hold up
// the reads of every other connection of the process.
TEST_F(SqlConnectionTest, AReadDoesNotWaitForAThreadInsideSqlitesAllocator)
{
    db.execute(u"CREATE TABLE r (x)"_s);
    db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
               u"INSERT INTO r SELECT printf('%0500d', i) FROM n"_s);
    // SQLite's allocator takes this static mutex when it keeps memory statistics. Holding it here
    // stands in for a writer's thread parked in the middle of an allocation.
    sqlite3_mutex *allocator = sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MEM);
    sqlite3_mutex_enter(allocator);
    auto read = std::async(std::launch::async, [&] {
        // Opened inside the task, so opening a connection, and not just reading from it, has to
        // get by without the mutex.
        SqlConnection reader = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
        return reader.query(u"SELECT group_concat(x) AS all_rows FROM r"_s).front().text(u"all_rows"_s).size();
    });
    const std::future_status status = read.wait_for(std::chrono::seconds(5));
    // Released before the result is checked, so that a reader that did wait can finish; otherwise
    // read.get() below would block for good.
    sqlite3_mutex_leave(allocator);
    EXPECT_EQ(status, std::future_status::ready);
    // 200 numbers padded to 500 characters and joined by 199 commas: 100,000 + 199 = 100,199.
    EXPECT_EQ(read.get(), 200 * 501 - 1);
}

// SQLite no longer serialises the calls on a connection, so a second thread arriving while
// another is inside must be refused before it touches the connection; the one that was inside
// finishes its read unharmed, and after it left the connection serves whoever comes next.
TEST_F(SqlConnectionTest, ASecondThreadIsRefusedWhileAnotherIsInside)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made only in builds with assertions";
#endif
    // SQLite returns a null mutex for a connection it doesn't serialise, which is the condition
    // that makes the wrapper's own check necessary.
    EXPECT_EQ(sqlite3_db_mutex(db.nativeHandle()), nullptr);
    db.execute(u"CREATE TABLE r (x)"_s);
    db.execute(u"INSERT INTO r VALUES (1), (2), (3)"_s);
    std::promise<void> entered;
    std::promise<void> leave;
    auto reading = std::async(std::launch::async, [&, left = leave.get_future()] {
        qint64 sum = 0;
        db.forEachRow(u"SELECT x FROM r ORDER BY x"_s, {}, [&](const SqlColumns &row) {
            // True for the first row only, since x starts at 1. A second set_value() on the
            // promise would throw.
            if (sum == 0) {
                entered.set_value();
                // Waiting inside the callback keeps this thread within forEachRow while the main
                // thread tries its calls.
                left.wait();
            }
            sum += row.integer(u"x"_s);
        });
        return sum;
    });
    // A reader refused here, as a claim left behind by this thread would have it, never enters.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const std::vector<std::pair<const char *, std::function<void()>>> calls{
        {"execute", [&] { db.execute(u"INSERT INTO r VALUES (4)"_s); }},
        {"query", [&] { db.query(u"SELECT x FROM r"_s); }},
        {"forEachRow", [&] { db.forEachRow(u"SELECT x FROM r"_s, {}, [](const SqlColumns &) {}); }},
        {"prepare", [&] { db.prepare(u"SELECT x FROM r"_s); }},
        {"inTransaction", [&] { db.inTransaction(); }},
        {"close", [&] { db.close(); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thrownMessage<StateError>(call),
                  u"Veritabanı bağlantısı aynı anda iki iş parçacığından kullanılamaz."_s);
    }
    // The moved-file look is a stat of ours, not a call into the connection.
    EXPECT_FALSE(db.fileHasMoved());
    // Must come before reading.get(): the reading thread waits for this signal, and get() waits
    // for that thread.
    leave.set_value();
    // 1 + 2 + 3. The refused INSERT of 4 and the refused close() had no effect on the running
    // read.
    EXPECT_EQ(reading.get(), 6);
    qint64 nested = 0;
    // The same thread may call the connection again from inside a callback. Three rows each add a
    // count of three, which gives 9.
    db.forEachRow(u"SELECT x FROM r"_s, {}, [&](const SqlColumns &) {
        nested += db.query(u"SELECT COUNT(*) AS n FROM r"_s).front().integer(u"n"_s);
    });
    EXPECT_EQ(nested, 9);
    EXPECT_TRUE(db.close());
}

TEST_F(SqlConnectionTest, InjectedFaultsHitOnlyMatchingCallsAndWearOff)
{
    // The third argument limits the fault to statements containing this text. The SELECT that
    // follows passes and doesn't use the fault up.
    SqlFaults::failNext(SqlCall::step, 1, QStringLiteral("INSERT"));
    EXPECT_NO_THROW(db.query(QStringLiteral("SELECT 1")));
    EXPECT_EQ(thrownMessage<SqliteError>([&] {
                  db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("a")}});
              }),
              QStringLiteral("disk I/O error"));
    // The same title is accepted now, which also shows that the failed insert stored nothing, as
    // titles are unique.
    EXPECT_NO_THROW(
        db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("a")}}));

    // Without a text the fault hits whatever is prepared next: two queries fail and the third
    // works.
    SqlFaults::failNext(SqlCall::prepare, 2);
    EXPECT_THROW(db.query(QStringLiteral("SELECT 1")), SqliteError);
    EXPECT_THROW(db.query(QStringLiteral("SELECT 1")), SqliteError);
    EXPECT_NO_THROW(db.query(QStringLiteral("SELECT 1")));

    // For an open the text is matched against the path, so opening fine.sqlite leaves the fault
    // waiting for other.sqlite.
    SqlFaults::failNext(SqlCall::open, 1, QStringLiteral("other.sqlite"));
    EXPECT_NO_THROW(SqlConnection::open(dir.filePath(QStringLiteral("fine.sqlite"))));
    EXPECT_THROW(SqlConnection::open(dir.filePath(QStringLiteral("other.sqlite"))), SqliteError);
}

// One injected fault with the two things a caller can observe: whether close() throws, and whether
// the connection still counts as open afterwards.
struct CloseFaultCase {
    SqlCloseFault fault;
    bool throws;
    bool openAfterwards;
};

TEST_F(SqlConnectionTest, InjectedCloseFaults)
{
    const CloseFaultCase cases[] = {{SqlCloseFault::failKeepingHandle, true, true},
                                    {SqlCloseFault::failAfterRelease, true, false},
                                    {SqlCloseFault::returnStillOpen, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.fault));
        SqlConnection connection = SqlConnection::open(dir.databasePath());
        SqlFaults::failNextClose(c.fault);
        bool threw = false;
        bool closed = false;
        try {
            closed = connection.close();
        } catch (const SqliteError &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        // False in all three cases, either because close() threw before the assignment or because
        // it returned false.
        EXPECT_FALSE(closed);
        EXPECT_EQ(connection.isOpen(), c.openAfterwards);
        // In the failAfterRelease case the connection is already closed here, so this also shows
        // that closing it again returns true.
        EXPECT_TRUE(connection.close()); // the fault wore off
    }
}

// Opens databases with callbacks that log their order in `calls` and note whether a transaction
// was running. The callbacks capture the fixture, so the options must not be used after the test
// has ended.
class SqlDatabaseFactoryTest : public ::testing::Test {
protected:
    SqlOpenOptions versioned(int version)
    {
        SqlOpenOptions options;
        // Each open gets its own connection, so versions and callbacks are tested without sharing.
        options.singleInstance = false;
        options.version = version;
        options.onCreate = [this](SqlConnection &db) {
            calls.push_back(QStringLiteral("create"));
            testing::itemsSchema().onCreate(db);
        };
        options.onUpgrade = [this](SqlConnection &db, int from, int to) {
            inTransaction = db.inTransaction();
            calls.push_back(QStringLiteral("upgrade %1->%2").arg(from).arg(to));
        };
        options.onOpen = [this](SqlConnection &db) {
            inTransactionAtOpen = db.inTransaction();
            calls.push_back(QStringLiteral("open"));
        };
        return options;
    }
    // Reads the version from the file through a fresh read-only connection, independent of the one
    // the factory opened.
    int storedVersion()
    {
        SqlConnection db = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
        return db.userVersion();
    }

    DataDirectory dir;
    std::vector<QString> calls;
    // Both flags start at the opposite of what the test expects, so a callback that never ran
    // can't pass for one that did.
    bool inTransaction = false;
    bool inTransactionAtOpen = true;
};

TEST_F(SqlDatabaseFactoryTest, CreatesUpgradesAndOpensInOrder)
{
    // Version 0 to 3 runs the creation, opening at 3 again runs neither creation nor upgrade, and
    // 3 to 5 runs the upgrade. onOpen follows each time, outside the transaction.
    SqlDatabaseFactory::open(dir.databasePath(), versioned(3))->close();
    EXPECT_EQ(storedVersion(), 3);
    SqlDatabaseFactory::open(dir.databasePath(), versioned(3))->close();
    SqlDatabaseFactory::open(dir.databasePath(), versioned(5))->close();
    EXPECT_EQ(storedVersion(), 5);
    EXPECT_EQ(calls, (std::vector<QString>{u"create"_s, u"open"_s, u"open"_s,
                                           u"upgrade 3->5"_s, u"open"_s}));
    EXPECT_TRUE(inTransaction);
    EXPECT_FALSE(inTransactionAtOpen);
}

TEST_F(SqlDatabaseFactoryTest, NewerFileIsRefusedAndKeepsItsVersion)
{
    testing::writeItemsFile(dir.databasePath(), 92);
    try {
        SqlDatabaseFactory::open(dir.databasePath(), versioned(91));
        FAIL() << "a newer file opened";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("can't change version from 92 to 91"));
    }
    EXPECT_EQ(storedVersion(), 92);
    // The refusal comes before the callbacks; not even onOpen has run.
    EXPECT_TRUE(calls.empty());
}

TEST_F(SqlDatabaseFactoryTest, FailedUpgradeRollsBackItsWritesAndVersion)
{
    testing::writeItemsFile(dir.databasePath(), 1);
    SqlOpenOptions options = versioned(2);
    options.onUpgrade = [](SqlConnection &db, int, int) {
        // SQLite can roll back schema changes, so the new column must vanish along with the
        // version when the step throws.
        db.execute(QStringLiteral("ALTER TABLE items ADD COLUMN extra TEXT"));
        throw StateError(QStringLiteral("step failed"));
    };
    EXPECT_EQ(thrownMessage<StateError>([&] { SqlDatabaseFactory::open(dir.databasePath(), options); }),
              QStringLiteral("step failed"));
    EXPECT_EQ(storedVersion(), 1);
    SqlConnection db = SqlConnection::open(dir.databasePath());
    EXPECT_EQ(db.query(QStringLiteral("SELECT name FROM pragma_table_info('items') WHERE name = 'extra'"))
                  .size(),
              0u);
}

// Another process creates or upgrades the file between this opening's first look at
// the version and its exclusive lock: the version read under the lock must decide, so
// this opening runs neither the creation nor the upgrade a second time.
TEST_F(SqlDatabaseFactoryTest, VersionWrittenByAnotherConnectionWhileWaitingForTheLockIsHonoured)
{
    // With 0 the other connection creates the schema while this opening waits; with 1 it upgrades
    // an existing file.
    for (const int fileVersion : {0, 1}) {
        SCOPED_TRACE(fileVersion);
        const QString path = dir.filePath(u"version-%1.sqlite"_s.arg(fileVersion));
        {
            SqlConnection file = SqlConnection::open(path);
            // In WAL mode the other side's exclusive transaction doesn't block readers. With a
            // rollback journal, the opening's first look at the version would already have to
            // wait.
            file.query(u"PRAGMA journal_mode = WAL"_s);
            if (fileVersion > 0)
                testing::writeItemsFile(path, fileVersion);
            file.close();
        }
        // The other side holds the write lock with its work done but not committed: the
        // opening's first read still sees the old version, its exclusive lock waits.
        SqlConnection other = SqlConnection::open(path);
        other.execute(u"BEGIN EXCLUSIVE"_s);
        if (fileVersion == 0)
            testing::itemsSchema().onCreate(other);
        // Sets the version this opening asks for, inside the uncommitted transaction, so that
        // nothing is left to do once the lock is free.
        other.setUserVersion(2);
        std::thread commitLater([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.execute(u"COMMIT"_s);
        });
        calls.clear();
        SqlOpenOptions options = versioned(2);
        // Far longer than the 300 ms the other side keeps its lock, so the opening waits instead
        // of failing as busy.
        options.busyTimeoutMilliseconds = 5000;
        std::shared_ptr<SqlConnection> opened;
        // An exception must not leave the scope here: destroying commitLater before it is joined
        // would end the process.
        EXPECT_NO_THROW(opened = SqlDatabaseFactory::open(path, options));
        // The thread uses `other` by reference, so it must have finished before that connection is
        // closed below.
        commitLater.join();
        EXPECT_EQ(calls, std::vector<QString>{u"open"_s});
        if (opened)
            opened->close();
        other.close();
    }
}

TEST_F(SqlDatabaseFactoryTest, SingleInstanceSharesOneOpenConnectionPerPath)
{
    // Default options share connections; `separate` has to switch that off explicitly.
    SqlOpenOptions shared;
    const auto first = SqlDatabaseFactory::open(dir.databasePath(), shared);
    EXPECT_EQ(SqlDatabaseFactory::open(dir.databasePath(), shared), first);
    SqlOpenOptions separate;
    separate.singleInstance = false;
    EXPECT_NE(SqlDatabaseFactory::open(dir.databasePath(), separate), first);
    first->close();
    const auto reopened = SqlDatabaseFactory::open(dir.databasePath(), shared);
    // `first` still holds the closed connection, so the new one can't have the same address by
    // chance. Closing a shared connection makes the next open create a new one.
    EXPECT_NE(reopened, first);
    EXPECT_TRUE(reopened->isOpen());
}

} // namespace
} // namespace orvel
