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
    forEachIdChunk({}, record, 2);
    EXPECT_TRUE(calls.isEmpty());
    forEachIdChunk({5, 3, 9, 1, 7}, record, 2);
    EXPECT_EQ(calls, (QStringList{u"?,? = 5,3"_s, u"?,? = 9,1"_s, u"? = 7"_s}));
    calls.clear();
    forEachIdChunk(std::vector<qint64>(kSqlIdChunkSize + 1, 4), record);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.back(), u"? = 4"_s);
}

} // namespace
} // namespace orvel
