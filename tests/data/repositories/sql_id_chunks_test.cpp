/*
 * Checks how a list of ids and a number of rows are cut into slices for SQL statements. The
 * callbacks write down what they are handed as text, so one comparison covers the placeholders,
 * the values and the order of the calls. Small explicit limits keep the cuts easy to read, and one
 * run of each function uses its default limit.
 */
#include "data/repositories/sql_id_chunks.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(SqlIdChunks, SlicesFollowEachOtherWithOnePlaceholderPerId)
{
    QStringList calls;
    const auto record = [&](const QString &placeholders, const std::vector<SqlValue> &values) {
        QStringList ids;
        for (const SqlValue &value : values)
            ids << QString::number(value.toInteger());
        calls << placeholders + u" = "_s + ids.join(u',');
    };
    // No ids means no call, so the callback does not have to deal with an empty placeholder list.
    forEachIdChunk({}, record, 2);
    EXPECT_TRUE(calls.isEmpty());
    forEachIdChunk({5, 3, 9, 1, 7}, record, 2);
    EXPECT_EQ(calls, (QStringList{u"?,? = 5,3"_s, u"?,? = 9,1"_s, u"? = 7"_s}));
    calls.clear();
    // One id over the default size leaves a last call with a single id.
    forEachIdChunk(std::vector<qint64>(kSqlIdChunkSize + 1, 4), record);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.back(), u"? = 4"_s);
}

TEST(SqlIdChunks, RowSlicesCoverEveryRowOnceAndStayWithinTheirValues)
{
    struct Case {
        std::size_t rows, columns, maxValues;
        QStringList slices; // "first+count: tuples" of each call
    };
    // Rows are not split: with two columns and a limit of nine, 9 / 2 = 4 rows go in a slice and
    // one value of the limit stays unused.
    const Case cases[] = {
        {0, 3, 9, {}},
        {3, 3, 9, {u"0+3: (?,?,?),(?,?,?),(?,?,?)"_s}},
        {4, 3, 9, {u"0+3: (?,?,?),(?,?,?),(?,?,?)"_s, u"3+1: (?,?,?)"_s}},
        {7, 2, 9, {u"0+4: (?,?),(?,?),(?,?),(?,?)"_s, u"4+3: (?,?),(?,?),(?,?)"_s}},
        // A row wider than the budget still goes, alone.
        {2, 5, 3, {u"0+1: (?,?,?,?,?)"_s, u"1+1: (?,?,?,?,?)"_s}},
    };
    for (const Case &c : cases) {
        QStringList slices;
        forEachRowSlice(
            c.rows, c.columns,
            [&](const QString &tuples, std::size_t first, std::size_t count) {
                slices << u"%1+%2: %3"_s.arg(first).arg(count).arg(tuples);
            },
            c.maxValues);
        EXPECT_EQ(slices, c.slices) << c.rows << " rows of " << c.columns;
    }
    // The default budget: a slice of nine-value rows ends where its values would pass it.
    std::vector<std::size_t> counts;
    forEachRowSlice(kSqlRowSliceValues / 9 + 1, 9,
                    [&](const QString &, std::size_t, std::size_t count) { counts.push_back(count); });
    EXPECT_EQ(counts, (std::vector<std::size_t>{kSqlRowSliceValues / 9, 1}));
}

} // namespace
} // namespace orvel
