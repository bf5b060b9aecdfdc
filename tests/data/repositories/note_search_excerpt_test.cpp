/*
 * Checks how a search hit is cut down to a short excerpt and where in a note block the hit is
 * looked for. One test feeds text and a match offset to the cutting function; the other feeds
 * block JSON and a query to the search that picks the text. Offsets count UTF-16 units, while the
 * window counts code points.
 */
#include "data/repositories/note_search_excerpt.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct CompactCase {
    const char *name;
    QString text;
    qsizetype offset;
    QString excerpt;
};

TEST(NoteSearchExcerpt, KeepsAWindowOf118CodePointsAroundTheMatch)
{
    const QString emoji = u"\U0001F600"_s;
    const QString letters = QString(300, u'x');
    // The window starts 42 code points before the match: offset 150 gives 108 to 226, cut on both
    // sides. With 50 letters and an emoji ahead, offset 52 is 51 code points in, so it starts at 9
    // and keeps 41 letters, the emoji and 76 more, again 118. Near either end the window shifts to
    // stay full.
    const CompactCase cases[] = {
        {"short text whole", u"Kısa metin"_s, 5, u"Kısa metin"_s},
        {"white space runs become one blank", u"  bir \n\t iki  "_s, 3, u"bir iki"_s},
        {"42 code points before the match", letters, 150, u"…"_s + letters.mid(108, 118) + u"…"_s},
        {"an offset inside a pair counts that code point", emoji + QString(200, u'y'), 1,
         emoji + QString(117, u'y') + u"…"_s},
        {"code points before the match, not units", QString(50, u'z') + emoji + QString(200, u'y'), 52,
         u"…"_s + QString(41, u'z') + emoji + QString(76, u'y') + u"…"_s},
        {"an offset past the end gives the tail", letters, 500, u"…"_s + letters.right(118)},
    };
    for (const CompactCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compactSearchExcerpt(c.text, c.offset), c.excerpt);
    }
}

TEST(NoteSearchExcerpt, LooksAtTheBlockTextThenItsCellsAndSkipsOtherShapes)
{
    const QString block = uR"({"id":"b","text":"Başlık","table_data":{"rows":[
        {"cells":[{"text":"Kira"},"no cell",{"text":7},{"text":"Kira ödendi"}]},
        "no row"]}})"_s;
    // The match is in the fourth entry, so the search has to pass over a bare string and a numeric
    // text without giving up.
    EXPECT_EQ(noteSearchExcerpt(block, u"ödendi"_s), u"Kira ödendi"_s);
    // The query is lower case and the text is not, so matching ignores case.
    EXPECT_EQ(noteSearchExcerpt(block, u"başlık"_s), u"Başlık"_s);
    EXPECT_EQ(noteSearchExcerpt(block, u"yok"_s), std::nullopt);
    // An empty query finds nothing, although it is contained in any text.
    EXPECT_EQ(noteSearchExcerpt(block, QString()), std::nullopt);
    EXPECT_EQ(noteSearchExcerpt(std::nullopt, u"kira"_s), std::nullopt);
    EXPECT_EQ(noteSearchExcerpt(u"{"_s, u"kira"_s), std::nullopt) << "malformed JSON";
    EXPECT_EQ(noteSearchExcerpt(u"{\"text\":5}"_s, u"5"_s), std::nullopt);
}

} // namespace
} // namespace orvel
