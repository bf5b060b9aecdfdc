#include "core/utils/uuid.h"

#include <QSet>
#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

bool isLowerHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

constexpr int kSamples = 300;

struct UuidSource {
    const char *name;
    std::vector<QString> (*draw)();
};
// One at a time, and a batch taken from one draw of the source: each id of the batch must be
// as random and as distinct as one drawn alone.
const UuidSource kUuidSources[] = {
    {"one at a time",
     [] {
         std::vector<QString> ids;
         for (int i = 0; i < kSamples; ++i)
             ids.push_back(newUuidV4());
         return ids;
     }},
    {"in one draw", [] { return newUuidsV4(kSamples); }},
};

} // namespace

TEST(Uuid, HasTheVersion4ShapeInLowerCase)
{
    for (const UuidSource &source : kUuidSources) {
        SCOPED_TRACE(source.name);
        const std::vector<QString> ids = source.draw();
        ASSERT_EQ(ids.size(), std::size_t(kSamples));
        QSet<QString> seen;
        QSet<QChar> variants;
        QList<QSet<QChar>> valuesAt(36);
        for (const QString &uuid : ids) {
            SCOPED_TRACE(uuid.toStdString());
            ASSERT_EQ(uuid.size(), 36);
            for (int at = 0; at < 36; ++at) {
                if (at == 8 || at == 13 || at == 18 || at == 23) {
                    EXPECT_EQ(uuid[at], u'-');
                } else {
                    EXPECT_TRUE(isLowerHex(uuid[at])) << "at " << at;
                    valuesAt[at].insert(uuid[at]);
                }
            }
            EXPECT_EQ(uuid[14], u'4');
            EXPECT_TRUE(QStringLiteral("89ab").contains(uuid[19]));
            variants.insert(uuid[19]);
            seen.insert(uuid);
        }
        EXPECT_EQ(seen.size(), kSamples);
        // The variant keeps its two random bits, and every other digit really varies.
        EXPECT_EQ(variants.size(), 4);
        for (int at = 0; at < 36; ++at) {
            if (at != 8 && at != 13 && at != 14 && at != 18 && at != 23) {
                EXPECT_GE(valuesAt[at].size(), 4) << "at " << at;
            }
        }
    }
}

TEST(Uuid, RandomHex32IsLowerCaseHexAndFresh)
{
    const QString first = randomHex32();
    ASSERT_EQ(first.size(), 32);
    for (const QChar c : first)
        EXPECT_TRUE(isLowerHex(c));
    EXPECT_NE(randomHex32(), first);
}
