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
