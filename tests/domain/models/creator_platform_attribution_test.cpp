/*
 * These tests pin how a platform attribution is read from JSON, limited and written back, and how
 * a stored text holding a list of them is decoded. Reading a single object is strict: missing or
 * null keys take defaults, but a value of another type throws TypeError. The list decoder raises
 * nothing for the bad texts tried here and answers with an empty list.
 */
#include "domain/models/creator_platform_attribution.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(CreatorPlatformAttribution, FillsDefaultsAndLimitsThePriority)
{
    struct Case { const char *json; CreatorPlatformAttribution expected; };
    // Priority is pulled into 1 to 5 rather than refused: 0 and -8 become 1, 9 becomes 5. An empty
    // name is kept, because only a missing or null one takes the default text.
    const Case cases[] = {
        {R"({})", {std::nullopt, u"Bilinmeyen platform"_s, 3, 0}},
        {R"({"platformId":null,"name":null,"priority":null,"seconds":null})",
         {std::nullopt, u"Bilinmeyen platform"_s, 3, 0}},
        {R"({"platformId":4,"name":"YouTube","priority":2,"seconds":90,"extra":true})", {4, u"YouTube"_s, 2, 90}},
        {R"({"priority":0})", {std::nullopt, u"Bilinmeyen platform"_s, 1, 0}},
        {R"({"priority":-8})", {std::nullopt, u"Bilinmeyen platform"_s, 1, 0}},
        {R"({"priority":9})", {std::nullopt, u"Bilinmeyen platform"_s, 5, 0}},
        {R"({"name":""})", {std::nullopt, QString(), 3, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(CreatorPlatformAttribution::fromJson(parseJsonUtf8(c.json)), c.expected);
    }
    EXPECT_EQ(CreatorPlatformAttribution(1, u"X"_s, 12, 5).priority(), 5);
}

TEST(CreatorPlatformAttribution, RefusesValuesOfAnotherType)
{
    // 4.0 is refused although its value is whole. The last number is 2^64 - 1, too large for a
    // signed 64-bit integer, and must fail rather than wrap round.
    for (const char *json : {R"({"platformId":"4"})", R"({"platformId":4.0})", R"({"name":7})",
                             R"({"priority":"2"})", R"({"priority":2.5})", R"({"seconds":true})",
                             R"({"seconds":[1]})", R"({"seconds":18446744073709551615})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(CreatorPlatformAttribution::fromJson(parseJsonUtf8(json)), TypeError);
    }
}

TEST(CreatorPlatformAttribution, WritesItsKeysInOrderAndReadsThemBack)
{
    const CreatorPlatformAttribution attribution(7, u"Twitch ğ"_s, 4, 120);
    EXPECT_EQ(writeJson(attribution.toJson()), u"{\"platformId\":7,\"name\":\"Twitch ğ\",\"priority\":4,\"seconds\":120}"_s);
    EXPECT_EQ(CreatorPlatformAttribution::fromJson(attribution.toJson()), attribution);
    EXPECT_EQ(writeJson(CreatorPlatformAttribution(std::nullopt, u"A"_s, 3, 0).toJson()),
              u"{\"platformId\":null,\"name\":\"A\",\"priority\":3,\"seconds\":0}"_s);
}

TEST(CreatorPlatformAttribution, DecodesAStoredListOrNothingAtAll)
{
    const std::vector<CreatorPlatformAttribution> two = {{1, u"A"_s, 5, 10}, {2, u"B"_s, 1, 0}};
    struct Case { const char16_t *text; std::vector<CreatorPlatformAttribution> expected; };
    // Elements that aren't objects are skipped, so two of the six in the first list remain.
    // Priority 7 comes out as 5 and the absent seconds as 0.
    const Case cases[] = {
        {u"[{\"platformId\":1,\"name\":\"A\",\"priority\":7,\"seconds\":10},"
         u"3,\"x\",null,[],{\"platformId\":2,\"name\":\"B\",\"priority\":1}]",
         two},
        {u"[]", {}},
        {u"", {}},
        {u"not json", {}},
        {u"{\"platformId\":1}", {}},
        {u"17", {}},
        // One element of the wrong shape empties the whole list.
        {u"[{\"platformId\":1,\"name\":\"A\",\"priority\":5,\"seconds\":10},{\"seconds\":\"10\"}]", {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(decodeCreatorPlatformAttributions(text), c.expected);
    }
}
