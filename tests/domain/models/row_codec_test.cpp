#include "domain/models/row_codec.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "qstring_printing.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// What each reader of stored times makes of a column: its value, or the kind and text of its error.
QStringList readingsOf(const SqlColumns &row)
{
    const auto outcome = [](auto read) -> QString {
        try {
            const std::optional<Instant> value = read();
            return value ? QString::number(value->microsecondsSinceEpoch()) + (value->isUtc() ? u" utc"_s : u" local"_s)
                         : u"none"_s;
        } catch (const OrvelError &error) {
            return QString::fromLatin1(typeid(error).name()) + u": "_s + error.message();
        }
    };
    const QString column = u"t"_s;
    return {outcome([&] { return std::optional(readInstant(row, column)); }),
            outcome([&] { return readOptionalInstant(row, column); }),
            outcome([&] { return readOptionalDay(row, column); })};
}

// A statement's row hands the readers its UTF-8 as the file holds it; they read every text as
// the same row read as a SqlRow does, the forms the program writes and every other one.
TEST(RowCodec, StoredTimesReadInPlaceAsFromTheirSqlRow)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SqlConnection db = SqlConnection::open(dir.filePath(u"codec.sqlite"_s));
    db.execute(u"CREATE TABLE v (t)"_s);
    const std::vector<SqlValue> stored{
        u"2024-03-01T10:00:00.000"_s,     u"2024-03-01T10:00:00.000Z"_s, u"2024-03-01T10:00:00.123456Z"_s,
        u"2024-03-01 10:00"_s,            u"2024-03-01T10:00:00+02:00"_s, u"gestern"_s,
        u"２０２４-03-01T10:00:00.000"_s, u"\uFEFF2024-03-01T10:00:00.000"_s, u"2024-03-01"_s,
        u"2024-2-5"_s,                    u"2024-13-01"_s,               u"2024-03-04-ignored"_s,
        u"2024-03"_s,                     u"2024-xx-01"_s,               u"ü024-03-01"_s,
        QString(),                        nullptr,                       qint64(20240301),
    };
    for (const SqlValue &value : stored)
        db.execute(u"INSERT INTO v VALUES (?)"_s, {value});
    const QString sql = u"SELECT t FROM v ORDER BY rowid"_s;
    const std::vector<SqlRow> rows = db.query(sql);
    ASSERT_EQ(rows.size(), stored.size());
    std::size_t at = 0;
    db.forEachRow(sql, {}, [&](const SqlColumns &row) {
        SCOPED_TRACE(stored[at].debugText().toStdString());
        EXPECT_EQ(readingsOf(row), readingsOf(rows[at]));
        ++at;
    });
    EXPECT_EQ(at, stored.size());
}

} // namespace
} // namespace orvel
