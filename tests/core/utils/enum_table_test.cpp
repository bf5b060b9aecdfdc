/*
 * Checks the lookups that EnumTable feeds: toCode and label go from a value to its texts, and
 * fromCode goes from a code back to a value. A small enum with one value left out of its table
 * drives most cases, while DatabaseHandleRole goes through the read-back loop of the support
 * header.
 */
#include "core/database/handle/database_handle_role.h"
#include "core/utils/enum_table_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {

// autumn has no entry and stands last, so the listed values keep the numbers 0, 1 and 2 that
// expectTableReadsBack compares with their places.
enum class Season { spring, summer, winter, autumn };

template <>
struct EnumTable<Season> {
    static constexpr EnumEntry<Season> entries[] = {
        {Season::spring, u"spring", u"İlkbahar"},
        {Season::summer, u"summer_time", u"Yaz"},
        {Season::winter, u"winter"}, // stored, never shown
    };
};

namespace {

TEST(EnumTable, CodesAndLabelsComeFromTheTableAndReadBack)
{
    const struct {
        Season value;
        QString code;
        QString label;
    } cases[] = {
        {Season::spring, u"spring"_s, u"İlkbahar"_s},
        {Season::summer, u"summer_time"_s, u"Yaz"_s},
        {Season::winter, u"winter"_s, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(toCode(c.value), c.code);
        EXPECT_EQ(label(c.value), c.label);
        EXPECT_EQ(fromCode<Season>(c.code), c.value);
        EXPECT_EQ(fromCode<Season>(std::optional<QString>(c.code)), c.value);
        EXPECT_EQ(fromCode<Season>(QStringView(c.code)), c.value);
    }
}

TEST(EnumTable, OnlyTheExactCodeReadsAsItsValue)
{
    // The enumerator's own name is no code: summer is stored as summer_time, so "summer" is
    // refused.
    for (const QString &text : {u"Spring"_s, u"spring "_s, u" spring"_s, u"sprin"_s, u"springs"_s, u"summer"_s,
                                u"summerTime"_s, u"İlkbahar"_s, u"autumn"_s, u""_s, QString()}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fromCode<Season>(text), std::nullopt);
    }
    EXPECT_EQ(fromCode<Season>(std::optional<QString>()), std::nullopt);
}

TEST(EnumTable, AValueMissingFromTheTableReadsAsTheFirstEntry)
{
    EXPECT_EQ(toCode(Season::autumn), u"spring"_s);
    EXPECT_EQ(label(Season::autumn), u"İlkbahar"_s);
}

TEST(EnumTable, TheConnectionRolesReadBackUnderTheNamesFailuresShow)
{
    testing::expectTableReadsBack<Season>("Season");
    testing::expectTableReadsBack<DatabaseHandleRole>("DatabaseHandleRole");
    EXPECT_EQ(testing::tableCodes<DatabaseHandleRole>(),
              u"primary|read|incoming|verifier|migration|candidate|previous|recovery"_s);
}

TEST(EnumTable, AChangedCopyOfACodeLeavesTheTableAlone)
{
    QString code = toCode(Season::summer);
    code.append(u'!');
    code[0] = u'S';
    EXPECT_EQ(code, u"Summer_time!"_s);
    EXPECT_EQ(toCode(Season::summer), u"summer_time"_s);
    // The code has 11 UTF-16 units, so index 11 is its terminator, the place where the append put
    // '!' in the copy.
    EXPECT_EQ(toCode(Season::summer).utf16()[11], u'\0');
}

} // namespace
} // namespace orvel
