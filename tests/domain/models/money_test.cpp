/*
 * Checks the conversion between amounts held as whole minor units, 100 to one lira, and their
 * texts. One function writes the display text, another the text for an input field, and a parser
 * reads typed text back or gives nothing. The parser also enforces an upper bound.
 */
#include "domain/models/money.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(Money, FormatsDisplayAndInputTexts)
{
    struct Case { qint64 minor; const char16_t *display; const char16_t *input; };
    // Display text always has a comma and two decimals; input text has a dot and drops the
    // decimals of whole amounts. -5 divided by 100 is 0 in integers, so the minus can't come from
    // the whole part. The smallest qint64 has no positive counterpart, so simply negating it would
    // overflow.
    const Case cases[] = {
        {12345, u"123,45 \u20BA", u"123.45"},
        {5, u"0,05 \u20BA", u"0.05"},
        {-250, u"-2,50 \u20BA", u"-2.50"},
        {123456789, u"1234567,89 \u20BA", u"1234567.89"},
        {0, u"0,00 \u20BA", u"0"},
        {1250, u"12,50 \u20BA", u"12.50"},
        {1205, u"12,05 \u20BA", u"12.05"},
        {1200, u"12,00 \u20BA", u"12"},
        {-5, u"-0,05 \u20BA", u"-0.05"},
        {-1200, u"-12,00 \u20BA", u"-12"},
        {std::numeric_limits<qint64>::min(), u"-92233720368547758,08 \u20BA", u"-92233720368547758.08"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minor);
        EXPECT_EQ(formatBudgetMinorUnits(c.minor), QString::fromUtf16(c.display));
        EXPECT_EQ(formatBudgetMinorUnitsForInput(c.minor), QString::fromUtf16(c.input));
    }
}

TEST(Money, ParsesAmountFieldTexts)
{
    struct Case { const char16_t *text; std::optional<qint64> minor; };
    // A comma or a dot may separate at most two decimals, and a single decimal means tenths: 12,5
    // is 1250. A digit must come first, and signs are refused. Empty text gives nothing, which
    // differs from 0.
    const Case cases[] = {
        {u"12,5", 1250},
        {u"12.", 1200},
        {u"12", 1200},
        {u"12.05", 1205},
        {u"0", 0},
        {u"007,5", 750},
        {u"1 234,56", 123456},
        {u"1\u00A0234,56", 123456},
        {u"  \t12,50\n", 1250},
        {u"1.234,56", std::nullopt},
        {u",50", std::nullopt},
        {u"12,345", std::nullopt},
        {u"-5", std::nullopt},
        {u"+5", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"12 ₺", std::nullopt},
        {u"1e3", std::nullopt},
        {u"\u0661\u0662", std::nullopt}, // digits of another script are not \d
        {u"12\t5", std::nullopt},        // only spaces and no-break spaces are removed inside
        {u"12\n", 1200},
        {u"12,5\n\n", 1250},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseBudgetMinorUnits(text), c.minor);
    }
}

// The largest amount leaves room to add up every entry a user could keep.
TEST(Money, RefusesAmountsAboveTheLargestAmount)
{
    struct Case { const char16_t *text; std::optional<qint64> minor; };
    // The first two rows fix the bound at 99999999999999 minor units. 92233720368547758,07 would
    // just fit in a qint64, yet is refused as well.
    const Case cases[] = {
        {u"999 999 999 999,99", kBudgetMaxMinorUnits},
        {u"999999999999,99", 99999999999999},
        {u"1000000000000", std::nullopt},
        {u"1000000000000,00", std::nullopt},
        {u"0001000000000000", std::nullopt}, // leading zeros do not hide the size
        {u"92233720368547758,07", std::nullopt},
        {u"92233720368547758,08", std::nullopt},
        {u"92233720368547758,1", std::nullopt},
        {u"92233720368547759", std::nullopt},
        {u"9223372036854775807", std::nullopt},  // fits as units, not as minor units
        {u"9223372036854775808", std::nullopt},  // does not fit at all
        {u"99999999999999999999999", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseBudgetMinorUnits(text), c.minor);
    }
}

TEST(Money, InputTextParsesBackToTheSameAmount)
{
    // No negative amounts here: they can be formatted, but the parser refuses the minus.
    for (qint64 minor : {qint64(0), qint64(5), qint64(1250), qint64(1200), qint64(99), qint64(123456789)}) {
        SCOPED_TRACE(minor);
        EXPECT_EQ(parseBudgetMinorUnits(formatBudgetMinorUnitsForInput(minor)), minor);
    }
    EXPECT_EQ(formatBudgetMinorUnitsForInput(*parseBudgetMinorUnits(u"12,5"_s)), u"12.50"_s);
}
