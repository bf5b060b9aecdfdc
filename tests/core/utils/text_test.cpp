/*
 * Checks text helpers at the inputs where near-miss implementations differ: neighbouring code
 * units, the Turkish letters i, halves and unpaired surrogates. Most tests compare against literal
 * tables, while LIKE escaping is also run through an in-memory SQLite database. The UTF-8 tests
 * share one list of texts and take Qt's own encoder as the reference.
 */
#include "core/utils/text.h"

#include "core/database/sqlite/sql_connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

using namespace orvel;
using namespace Qt::Literals::StringLiterals;

TEST(EcmaText, WhitespaceIsTheEcmaScriptClass)
{
    // U+2000, U+2007 and U+200A sample one run of spaces at both ends and inside; U+200B, just
    // past it, is refused below.
    for (const char16_t unit : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u00a0', u'\u1680', u'\u2000', u'\u2007',
                                u'\u200a', u'\u2028', u'\u2029', u'\u202f', u'\u205f', u'\u3000', u'\ufeff'}) {
        EXPECT_TRUE(isEcmaWhitespace(unit)) << std::hex << unsigned(unit);
    }
    // Zero-width space, the old Mongolian vowel separator, NEL and controls are not white space.
    for (const char16_t unit : {u'\u200b', u'\u180e', u'\u0085', u'\u0000', u'\u001f', u'a', u'_'})
        EXPECT_FALSE(isEcmaWhitespace(unit)) << std::hex << unsigned(unit);

    EXPECT_TRUE(isEcmaDigit(u'0'));
    EXPECT_TRUE(isEcmaDigit(u'9'));
    // The slash and colon sit directly beside 0 and 9 in ASCII, so they catch a range off by one.
    // The other three are digits to Unicode but not to ECMAScript.
    for (const char16_t unit : {u'/', u':', u'\u0663', u'\uff10', u'\u00b2'})
        EXPECT_FALSE(isEcmaDigit(unit)) << std::hex << unsigned(unit);
}

TEST(EcmaText, TrimsAndCollapsesEcmaScriptWhitespace)
{
    // Only the ends are cut: the U+2028 between the letters stays, with the spaces around it.
    EXPECT_EQ(trimEcma(u"\ufeff\u00a0 a \u2028 b\u2029\t\u3000"_s), u"a \u2028 b"_s);
    EXPECT_EQ(trimEcma(u"\u200ba\u200b"_s), u"\u200ba\u200b"_s);
    // A mixed run such as space, U+00A0, tab, space becomes one plain space, and runs at the ends
    // vanish.
    EXPECT_EQ(collapseWhitespace(u"  Haftalık \u00a0\t plan\u2028\u2029notu\ufeff"_s), u"Haftalık plan notu"_s);
    EXPECT_EQ(collapseWhitespace(u"a\u200bb"_s), u"a\u200bb"_s);
    EXPECT_TRUE(isBlank(u""_s));
    EXPECT_TRUE(isBlank(u" \u3000\ufeff\n"_s));
    EXPECT_FALSE(isBlank(u"\u200b"_s));
    EXPECT_FALSE(isBlank(u" . "_s));
}

TEST(TurkishFold, FoldsDottedAndDotlessI)
{
    const struct {
        const char16_t *text;
        const char16_t *folded;
    } cases[] = {
        {u"İSTANBUL", u"istanbul"}, {u"I", u"ı"},         {u"IŞIK", u"ışık"},   {u"İıIi", u"iııi"},
        {u"ÇİĞDEM ÖZ", u"çiğdem öz"}, {u"Ürün", u"ürün"}, {u"istanbul", u"istanbul"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(foldTurkish(QString::fromUtf16(c.text)), QString::fromUtf16(c.folded));
    }
}

TEST(LikeEscape, MatchesWildcardsLiterallyInSqlite)
{
    EXPECT_EQ(escapeLike(u"50%_a\\b"_s), u"50\\%\\_a\\\\b"_s);
    EXPECT_EQ(escapeLike(u"düz metin"_s), u"düz metin"_s);

    // Through the program's own opening, which sets SQLite up before its first use.
    SqlConnection connection = SqlConnection::open(u":memory:"_s);
    sqlite3 *db = connection.nativeHandle();
    const auto contains = [db](const QString &haystack, const QString &needle) {
        sqlite3_stmt *statement = nullptr;
        // The needle is bound as a parameter and wrapped in wildcards by SQL, so only its own
        // characters need escaping. The C++ literal gives SQLite a single backslash as the escape
        // character.
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 LIKE '%' || ?2 || '%' ESCAPE '\\'", -1, &statement, nullptr),
                  SQLITE_OK);
        const QByteArray h = haystack.toUtf8();
        const QByteArray n = escapeLike(needle).toUtf8();
        sqlite3_bind_text(statement, 1, h.constData(), int(h.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const bool matched = sqlite3_column_int(statement, 0) != 0;
        sqlite3_finalize(statement);
        return matched;
    };
    EXPECT_TRUE(contains(u"indirim %50_son"_s, u"%50_"_s));
    // Unescaped, %50_ would match here, with the underscore taking the last 0 of 1500.
    EXPECT_FALSE(contains(u"indirim 1500 son"_s, u"%50_"_s));
    EXPECT_FALSE(contains(u"a_b"_s, u"a%b"_s));
    EXPECT_TRUE(contains(u"C:\\temp"_s, u":\\t"_s));
    // Left single, the backslash would merely escape the t, and the pattern would wrongly find :t
    // here.
    EXPECT_FALSE(contains(u"C:temp"_s, u":\\t"_s));
}

TEST(Rounding, HalvesGoAwayFromZero)
{
    // The last two rows are precision traps: adding 0.5 to 0.49999999999999994 rounds up to 1.0,
    // and 4503599627370497 + 0.5 is a tie that rounds to the even 4503599627370498.
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {
        {2.5, 3},   {-2.5, -3}, {0.5, 1},   {-0.5, -1}, {1.5, 2}, {-1.5, -2}, {2.4, 2}, {-2.6, -3}, {0.0, 0},
        // floor(x + 0.5) gets these two wrong.
        {0.49999999999999994, 0},
        {4503599627370497.0, 4503599627370497},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundHalfAwayFromZero(c.value), c.rounded);
    }
}

namespace {

// Texts whose UTF-16 holds every kind of unit an encoder must tell apart: one to three UTF-8
// bytes, pairs, and surrogates that pair with nothing wherever they stand.
std::vector<QString> surrogateTexts()
{
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    // U+07FF is the last two-byte character and U+0800 the first three-byte one. In the final text
    // only the first high surrogate is lone, as the second pairs with the low one.
    return {
        QString(),
        u"Görev çiçek ığüşöç"_s,
        u"€ ₺ 漢字 \u07FF\u0800"_s,
        u"😀 ve 😀"_s,
        QString(high) + u"x"_s,
        u"x"_s + low,
        u"son"_s + high,
        QString(low) + high,
        QString(high) + high + low,
    };
}

} // namespace

// Each count must equal what the encoder it stands for writes, lone surrogates wherever they are.
TEST(Utf8Length, CountsTheBytesEachEncoderWrites)
{
    for (const QString &text : surrogateTexts()) {
        SCOPED_TRACE(text.toStdString());
        // The two modes differ only in what a lone surrogate costs: one byte as a question mark,
        // three as U+FFFD. An x followed by a lone surrogate therefore counts 2 here and 4 below.
        EXPECT_EQ(utf8Length(text, LoneSurrogateInUtf8::questionMark), text.toUtf8().size());
        EXPECT_EQ(utf8Length(text, LoneSurrogateInUtf8::replacementCharacter),
                  replaceLoneSurrogates(text).toUtf8().size());
    }
}

// One buffer serves text after text, a longer one and a shorter one after it alike.
TEST(RepairedUtf8, WritesWhatTheRepairedTextEncodesTo)
{
    // Declared outside the loop so that leftovers show: the 12 bytes of the two-emoji text are
    // followed by a text of only 4, and an untrimmed tail would fail the comparison.
    QByteArray out;
    for (const QString &text : surrogateTexts()) {
        SCOPED_TRACE(text.toStdString());
        writeRepairedUtf8(text, out);
        EXPECT_EQ(out, replaceLoneSurrogates(text).toUtf8());
    }
}
