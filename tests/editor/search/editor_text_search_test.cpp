#include "editor/search/editor_text_search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;

TEST(EditorTextSearch, FindsLiteralNonOverlappingMatches)
{
    struct Case {
        const char *name;
        QString text;
        QString query;
        bool caseSensitive;
        QList<EditorTextMatch> matches;
    };
    const Case cases[] = {
        {"case folded", u"AB Ab ab"_s, u"ab"_s, false, {{0, 2}, {3, 5}, {6, 8}}},
        {"case kept", u"AB Ab ab"_s, u"ab"_s, true, {{6, 8}}},
        {"no overlap", u"aaaa"_s, u"aa"_s, true, {{0, 2}, {2, 4}}},
        {"inside words", u"kalemlik"_s, u"lem"_s, true, {{2, 5}}},
        {"Turkish letters fold", u"ŞEKER şeker"_s, u"şeker"_s, false, {{0, 5}, {6, 11}}},
        {"literal, not a pattern", u"a.b axb"_s, u"a.b"_s, true, {{0, 3}}},
        {"a surrogate pair is one piece", u"x😀y😀"_s, u"😀"_s, true, {{1, 3}, {4, 6}}},
        {"empty query", u"abc"_s, u""_s, true, {}},
        {"a line break in the query", u"a\nb"_s, u"a\nb"_s, true, {}},
        {"a soft line break in the query", u"a\u2028b"_s, u"a\u2028b"_s, true, {}},
        {"an unpaired surrogate in the query", u"x\xD83Dy"_s, u"\xD83D"_s, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findEditorTextMatches(c.text, c.query, c.caseSensitive), c.matches);
    }
}

// Without case, the dotted and the dotless i are two letters, as Turkish writes them: İ pairs
// with i and I with ı. Every other letter folds as Unicode's simple case folding has it, one
// character to one, so a match's offsets stand in the searched text itself.
TEST(EditorTextSearch, FoldsCaseAsTurkishWritesIt)
{
    struct Case {
        const char *name;
        QString text;
        QString query;
        QList<EditorTextMatch> matches;
    };
    const Case cases[] = {
        {"İ finds i", u"Birinci"_s, u"BİRİNCİ"_s, {{0, 7}}},
        {"i finds İ", u"İĞÜŞÖÇ"_s, u"iğüşöç"_s, {{0, 6}}},
        {"I finds ı", u"ığüşöç"_s, u"IĞÜŞÖÇ"_s, {{0, 6}}},
        {"ı finds I", u"KAPI"_s, u"kapı"_s, {{0, 4}}},
        {"I does not find i", u"ilik"_s, u"ILIK"_s, {}},
        {"i does not find I", u"ISIK"_s, u"isik"_s, {}},
        {"offsets stay in the searched text", u"Ali İZMİR'de, izmir"_s, u"İzmir"_s, {{4, 9}, {14, 19}}},
        {"ß is no ss", u"straße"_s, u"STRASSE"_s, {}},
        {"ẞ is ß", u"straße"_s, u"STRAẞE"_s, {{0, 6}}},
        {"final sigma", u"λόγος"_s, u"ΛΌΓΟΣ"_s, {{0, 5}}},
        {"beyond the first plane", u"x𐐨y"_s, u"𐐀"_s, {{1, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findEditorTextMatches(c.text, c.query, false), c.matches);
    }
    EXPECT_EQ(findEditorTextMatches(u"Birinci"_s, u"BİRİNCİ"_s, true), QList<EditorTextMatch>{});
}

TEST(EditorTextSearch, ValidityAndSingleLineTests)
{
    EXPECT_TRUE(isEditorSearchTextValid(u"a😀b"_s));
    EXPECT_FALSE(isEditorSearchTextValid(u"a\xD83D"_s));      // a high half at the end
    EXPECT_FALSE(isEditorSearchTextValid(u"\xDE00\xD83D"_s)); // the halves in the wrong order
    for (const QString &breakCharacter : {u"\n"_s, u"\r"_s, u"\u2028"_s, u"\u2029"_s})
        EXPECT_FALSE(isEditorSearchSingleLine(u"a"_s + breakCharacter));
    EXPECT_TRUE(isEditorSearchSingleLine(u"a\tb"_s));
    EXPECT_EQ(toString(EditorTextMatch{2, 5}), u"EditorTextMatch(2, 5)"_s);
}
