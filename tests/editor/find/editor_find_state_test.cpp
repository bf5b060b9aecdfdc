/*
 * Tests the find state without its panel: searching, stepping, replacing and closing over a
 * document that has matches in rows and in a table cell. A fake host and fake fields record
 * scrolls, focus changes and confirmations, and tests finish a frame or answer a confirmation
 * themselves. That lets them slip a scroll, an edit or a suspension in between a request and its
 * completion. The last test checks the ordering that decides which match follows a replacement.
 */
#include "editor/find/editor_content_match_rows.h"
#include "editor/find/find_fixture.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::actions_test;
using namespace orvel::editor_test;
using namespace orvel::find_test;

namespace {

// The complete confirmation expected when "elma" is replaced by "armut" in the default document.
// It is compared as a whole, so the title and both button labels count as well as the text.
const EditorReplaceAllConfirmation kReplaceByArmut{
    .title = u"Bu sütunda tümünü değiştir?"_s,
    .text = u"Metin: 3 eşleşme.\n\nAranan: elma\nYerine: armut\n\n"
            u"Diğer sütunlar etkilenmez. İşlem tek seferde geri alınabilir."_s,
    .cancelLabel = u"Vazgeç"_s,
    .confirmLabel = u"Tümünü değiştir"_s};

} // namespace

TEST(EditorFindState, CountsMatchesInRowsAndCellsAndStepsThroughThem)
{
    FindFixture f;
    f.search(u"elma"_s);
    EXPECT_EQ(f.find().counterText(), u"1/3"_s);
    // The pairs hold the row and whether it is to be scrolled to the top. A match in a row's own
    // text gives false, one in a table cell true.
    EXPECT_EQ(f.host.rowScrolls, (QList<std::pair<int, bool>>{{0, false}})); // the first match, after the frame
    EXPECT_EQ(f.fields.focused, 1);

    f.find().navigate(true);
    EXPECT_EQ(f.find().counterText(), u"2/3"_s);
    EXPECT_EQ(f.host.rowScrolls.last(), std::pair(1, true)); // a cell's table row goes to the top
    EXPECT_EQ(f.find().currentMatch()->cellId, u"x"_s);
    EXPECT_EQ(f.find().tableFindMatches(f.controller->rows()[1].localKey()).size(), 1);
    // The reveal generation must grow even when stepping back to a match shown before, so that
    // going there again still counts as a new request.
    const int reveals = f.find().matchRevealGeneration();
    f.find().navigate(false);
    EXPECT_EQ(f.find().counterText(), u"1/3"_s);
    EXPECT_EQ(f.find().matchRevealGeneration(), reveals + 1);
    f.find().navigate(false);
    EXPECT_EQ(f.find().counterText(), u"3/3"_s); // wraps
    f.find().navigate(true);
    EXPECT_EQ(f.find().counterText(), u"1/3"_s);
}

TEST(EditorFindState, TheFirstMatchWaitsForTheFrameAndGivesWayToAScroll)
{
    FindFixture f;
    f.find().openFind();
    f.find().queryChanged(u"elma"_s);
    // The pending reveal gives way when the scroll count has changed since it was asked for. The
    // match itself still becomes current, as the counter shows.
    ++f.host.scrolls; // the user scrolled before the frame
    f.host.finishFrame();
    EXPECT_TRUE(f.host.rowScrolls.isEmpty());
    EXPECT_EQ(f.find().counterText(), u"1/3"_s);
}

TEST(EditorFindState, AQueryThatCannotMatchShowsWhy)
{
    FindFixture f;
    f.search(u"elma\nbir"_s);
    EXPECT_EQ(f.find().counterText(), u"0/0"_s);
    EXPECT_FALSE(f.find().replaceReady());
    EXPECT_EQ(f.find().statusText(), u"Arama ve yeni metin tek satır olmalı."_s);

    f.find().queryChanged(u"elma"_s);
    EXPECT_EQ(f.find().statusText(), u"Metin · Satır içi metin"_s);
    // Half a surrogate pair is not valid text. The query is still fine here, so it is the
    // replacement alone that makes the state unready.
    f.find().replacementChanged(QString(QChar(0xD800)));
    EXPECT_EQ(f.find().statusText(), u"Metinde geçersiz bir karakter var."_s);
    EXPECT_FALSE(f.find().replaceReady());
}

TEST(EditorFindState, ReplaceAllAsksFirstAndReplacesEveryMatchAsOneUndoStep)
{
    FindFixture f;
    f.search(u"elma"_s, u"armut"_s);
    ASSERT_TRUE(f.find().replaceReady());
    // This only asks. The texts change when the confirmation is answered, and until then
    // replaceReady() is false, so a second replacement cannot start.
    f.find().replaceAll();
    EXPECT_EQ(f.host.confirmations, QList<EditorReplaceAllConfirmation>{kReplaceByArmut});
    EXPECT_TRUE(f.find().replaceConfirming());
    EXPECT_FALSE(f.find().replaceReady());

    f.host.answerConfirmation(true);
    EXPECT_EQ(f.find().replaceStatus(), u"3 sonuç değiştirildi."_s);
    EXPECT_EQ(f.texts(), (QStringList{u"armut bir"_s, u"armut iki"_s, u"son armut"_s}));
    EXPECT_EQ(f.find().counterText(), u"0/0"_s);
    // The exported blocks are checked besides the live rows, because a replacement must also reach
    // what gets saved, in the plain row and in the table's cell.
    const QList<CreatorIdeaDocumentBlock> saved = f.controller->exportBlocks();
    EXPECT_EQ(saved[2].title, u"son armut"_s);
    EXPECT_EQ(saved[1].table->rows()[0].cells()[0].text(), u"armut iki"_s);

    f.press(Qt::Key_Z, kCtrl);
    EXPECT_EQ(f.texts(), (QStringList{u"elma bir"_s, u"elma iki"_s, u"son elma"_s}));
}

// Without case the panel pairs İ with i and I with ı, in the row's text and in a cell, and
// replacing all writes over exactly the characters it found.
TEST(EditorFindState, ReplaceAllFindsTurkishCapitalsAndWritesOverTheirCharacters)
{
    struct Case {
        const char *name;
        QString text;
        QString query;
        QString replaced;
    };
    // "ILIK ilik ılık" searched for "ılık" gives two matches, and the dotted "ilik" stays. Offsets
    // count UTF-16 units: the emoji takes two, so "İki" starts at 3. Unicode's default lower case
    // of İ is two characters long, so offsets taken from such a folded copy would no longer fit
    // the original text.
    const Case cases[] = {
        {"İ finds i", u"Birinci bölüm"_s, u"BİRİNCİ"_s, u"[x] bölüm"_s},
        {"i finds İ", u"Ön İĞÜŞÖÇ son"_s, u"iğüşöç"_s, u"Ön [x] son"_s},
        {"I finds ı", u"ığüşöç, IĞÜŞÖÇ"_s, u"IĞÜŞÖÇ"_s, u"[x], [x]"_s},
        {"ı finds I and leaves i", u"ILIK ilik ılık"_s, u"ılık"_s, u"[x] ilik [x]"_s},
        {"after a character beyond the first plane", u"😀 İki"_s, u"iki"_s, u"😀 [x]"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same text goes into a row and into a cell, so both paths must find and replace
        // alike.
        FindFixture f({editor_test::paragraph(c.text), tableWithCell(u"Tablo"_s, c.text)});
        f.search(c.query, u"[x]"_s);
        ASSERT_TRUE(f.find().replaceReady());
        f.find().replaceAll();
        f.host.answerConfirmation(true);
        EXPECT_EQ(f.controller->rows()[0].title(), c.replaced);
        EXPECT_EQ(cellText(*f.controller, 1), c.replaced);
    }
}

TEST(EditorFindState, ReplaceAllWithNothingRemovesTheMatches)
{
    FindFixture f;
    // The space at the end is part of the query. "son elma" has none after the word, so only two
    // of the three texts match.
    f.search(u"elma "_s);
    f.find().replaceAll();
    EXPECT_TRUE(f.host.confirmations[0].text.contains(u"\nYerine: (eşleşen metni kaldır)\n"_s));
    f.host.answerConfirmation(true);
    EXPECT_EQ(f.texts(), (QStringList{u"bir"_s, u"iki"_s, u"son elma"_s}));
    EXPECT_EQ(f.find().replaceStatus(), u"2 sonuç değiştirildi."_s);
}

TEST(EditorFindState, ReplaceAllChangesNothingWhenDeclinedOrOvertaken)
{
    {
        SCOPED_TRACE("declined");
        FindFixture f;
        f.search(u"elma"_s, u"armut"_s);
        f.find().replaceAll();
        f.host.answerConfirmation(false);
        EXPECT_FALSE(f.find().replaceConfirming());
        EXPECT_EQ(f.find().replaceStatus(), std::nullopt);
        EXPECT_EQ(f.texts(), (QStringList{u"elma bir"_s, u"elma iki"_s, u"son elma"_s}));
    }
    {
        SCOPED_TRACE("the document changed while the dialog was open");
        FindFixture f;
        f.search(u"elma"_s, u"armut"_s);
        f.find().replaceAll();
        f.select(0, 0);
        // The edit comes between the question and the answer, so the confirmed matches belong to
        // an older document. Although the answer is yes, nothing is replaced and the status asks
        // for another try.
        typeText(*f.controller, u"!"_s);
        f.host.answerConfirmation(true);
        EXPECT_EQ(f.find().replaceStatus(), u"Belge veya arama değişti. Sonuçları kontrol edip tekrar deneyin."_s);
        EXPECT_EQ(f.texts(), (QStringList{u"!elma bir"_s, u"elma iki"_s, u"son elma"_s}));
    }
}

TEST(EditorFindState, ReplacingTheCurrentMatchMovesToTheNextOneAfterIt)
{
    FindFixture f;
    f.search(u"elma"_s, u"armut"_s);
    // Two matches remain and the current one moves on to the next in the document, the cell "x".
    f.find().replaceCurrent();
    EXPECT_EQ(f.find().replaceStatus(), u"1 sonuç değiştirildi."_s);
    EXPECT_EQ(f.find().counterText(), u"1/2"_s);
    EXPECT_EQ(f.find().currentMatch()->cellId, u"x"_s);

    f.find().navigate(true); // the last match: none follows it
    // Nothing follows the last match, and the search does not wrap to an earlier one by itself.
    // The counter shows 0/1: one match left, none current.
    f.find().replaceCurrent();
    EXPECT_EQ(f.find().replaceStatus(), u"1 sonuç değiştirildi. Sonraki işlem için bir sonuç seçin."_s);
    EXPECT_EQ(f.find().counterText(), u"0/1"_s);
    EXPECT_EQ(f.texts(), (QStringList{u"armut bir"_s, u"elma iki"_s, u"son armut"_s}));

    f.find().replacementChanged(u"elma"_s);
    // A match has to be chosen again first, since the last replacement left none current.
    // Replacing "elma" with "elma" then changes nothing and is reported that way.
    f.find().navigate(true);
    f.find().replaceCurrent();
    EXPECT_EQ(f.find().replaceStatus(), u"Değişiklik gerekmedi."_s);
}

TEST(EditorFindState, ReplacingWaitsForTableEditsAndNeedsTheReplaceRow)
{
    FindFixture f;
    f.search(u"elma"_s);
    f.host.pendingTableChanges = true;
    EXPECT_FALSE(f.find().replaceReady());
    // The first condition is cleared before the second is set, which shows that a composition in a
    // table field is enough on its own.
    f.host.pendingTableChanges = false;
    f.fields.composing = true;
    EXPECT_FALSE(f.find().replaceReady());

    FindFixture readOnly;
    // The host must forbid replacing before the search opens, as opening is when the replace row
    // would appear.
    readOnly.host.replaceAllowed = false;
    readOnly.search(u"elma"_s);
    EXPECT_FALSE(readOnly.find().replaceVisible());
    EXPECT_FALSE(readOnly.find().replaceReady());
    EXPECT_EQ(readOnly.find().queryHint(), u"Bu sütunda ara"_s);
    EXPECT_EQ(f.find().queryHint(), u"Metin içinde ara"_s);
}

TEST(EditorFindState, OpeningAndClosingMoveTheFocus)
{
    FindFixture f;
    f.find().openFind();
    // Suspending input between the opening and its frame cancels the focus change, so the count
    // stays at 0.
    auto lease = f.controller->suspendInput(); // an editor transition before the frame
    f.host.finishFrame();
    EXPECT_EQ(f.fields.focused, 0);
    lease->release();

    f.find().queryChanged(u"elma"_s);
    f.find().closeFind();
    EXPECT_EQ(f.fields.released, 1);
    EXPECT_EQ(f.host.keyboardRequests, 1);
    EXPECT_EQ(f.find().counterText(), u"1/3"_s); // kept for the next opening
    // The query and counter survive closing, but the table gets no matches to highlight while find
    // is closed.
    EXPECT_TRUE(f.find().tableFindMatches(f.controller->rows()[1].localKey()).isEmpty());

    EditorViewportMemory memory;
    // Saving records that find is closed together with the query that was kept.
    f.find().save(memory);
    EXPECT_FALSE(memory.findOpen);
    EXPECT_EQ(memory.findQuery, u"elma"_s);
}

TEST(EditorFindState, MatchesAfterAReplacementFollowDocumentOrder)
{
    auto controller = controllerOf(
        {editor_test::paragraph(u"a a"_s), tableWithCell(u"a"_s, u"a"_s), editor_test::paragraph(u"a"_s)});
    const int first = controller->rows()[0].localKey();
    const int table = controller->rows()[1].localKey();
    const int last = controller->rows()[2].localKey();
    // These matches carry the text "x", which no row here holds, so the order can only come from
    // the row and the offsets.
    const auto text = [](int row, int start) { return EditorContentMatch{row, u"x"_s, start, start + 1}; };
    const auto cell = [](int row, const char *id) {
        return EditorContentMatch{row, u"a"_s, 0, 1, u"t"_s, QString::fromLatin1(id)};
    };
    struct Case {
        const char *name;
        EditorContentMatch candidate;
        EditorContentMatch replaced;
        int length;
        bool after;
    };
    // A replacement of length 3 at offset 0 covers offsets 0 to 2: a match at 3 comes after it,
    // one at 2 lies inside and does not count. In a table row the row's own text comes before its
    // cells. If the replaced row is gone from the document, the candidate counts as coming after.
    const Case cases[] = {
        {"a later row", text(last, 0), text(first, 2), 1, true},
        {"an earlier row", text(first, 0), text(last, 0), 1, false},
        {"past the replacement in the same text", text(first, 3), text(first, 0), 3, true},
        {"inside the replacement", text(first, 2), text(first, 0), 3, false},
        {"a cell after the row's own text", cell(table, "x"), text(table, 0), 1, true},
        {"the row's own text after its cell", text(table, 0), cell(table, "x"), 1, false},
        {"a row gone from the document", text(first, 0), text(999, 0), 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAfterReplacedContent(*controller, c.candidate, c.replaced, c.length), c.after);
    }
    EXPECT_EQ(editorContentMatchRow(*controller, cell(table, "x")), 1);
    // The answer is -1 when the cell no longer exists, and likewise when the text stored in the
    // match differs from what the row now holds.
    EXPECT_EQ(editorContentMatchRow(*controller, cell(table, "gone")), -1);
    EXPECT_EQ(editorContentMatchRow(*controller, EditorContentMatch{first, u"changed"_s, 0, 1}), -1);
}
