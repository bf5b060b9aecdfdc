/*
 * Checks how the document controller finds text in row titles and table cells, then replaces it in
 * two steps. A search yields matches, a prepare call turns them into a replacement tied to a
 * revision, and the static applyPreparedTextReplacements carries out a list of these across
 * several controllers at once. Plain text matches hold offsets into the whole document text, while
 * content matches name a row or cell and count within its own text. Two kinds of refusal are kept
 * apart: malformed input throws a FormatError, and stale input yields an empty optional or a count
 * of 0.
 */
#include "editor/controller/editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// A table block captioned `caption` with one row of two cells, "aa b" and "a".
CreatorIdeaDocumentBlock tableWithCells(const QString &caption, const QString &id)
{
    CreatorIdeaDocumentBlock block = tableBlock(caption, id);
    // Replaces the one-cell table that tableBlock() put in, under the same id. Cell ids derive
    // from it, so id "t" gives cells "t-x1" and "t-x2", which the tests below use to address
    // cells.
    block.table = DocumentTable(id, {id + u"-c1"_s, id + u"-c2"_s},
                                {DocumentTableRow(id + u"-r"_s, {DocumentTableCell(id + u"-x1"_s, u"aa b"_s),
                                                               DocumentTableCell(id + u"-x2"_s, u"a"_s)})});
    return block;
}

// Flattens the cells row by row, left to right. The row must carry a table, since the optional is
// dereferenced unchecked.
QStringList cellTexts(const EditorRow &row)
{
    QStringList result;
    for (const DocumentTableRow &tableRow : row.table()->rows())
        for (const DocumentTableCell &cell : tableRow.cells())
            result.push_back(cell.text());
    return result;
}

// Searches case-sensitively and prepares against the current revision. The document stays as it is
// until the result is passed to applyPreparedTextReplacements, which lets a test change the
// controller in between.
std::optional<EditorPreparedTextReplacement> replaceAll(EditorDocumentController &controller, const QString &query,
                                                        const QString &replacement)
{
    return controller.prepareContentMatchesReplacement(controller.findContentMatches(query, true), replacement,
                                                       controller.revision());
}

} // namespace

TEST(EditorSearchReplace, FindsInTitlesThenCellsInDocumentOrder)
{
    auto controller = controllerOf({paragraph(u"ba"_s), tableWithCells(u"ab"_s, u"t"_s), paragraph(u"c"_s)});
    const int tableKey = controller->rows()[1].localKey();
    // Each match carries the full title or cell text it was found in, with offsets local to that
    // text: the "a" of "ba" is 1 to 2. Caption matches leave tableId and cellId empty, and the
    // caption comes before the cells of its table. "aa b" gives two adjacent matches, and the
    // paragraph "c" gives none.
    const QList<EditorContentMatch> expected{
        {.rowKey = controller->rows()[0].localKey(), .text = u"ba"_s, .start = 1, .end = 2},
        {.rowKey = tableKey, .text = u"ab"_s, .start = 0, .end = 1},
        {.rowKey = tableKey, .text = u"aa b"_s, .start = 0, .end = 1, .tableId = u"t"_s, .cellId = u"t-x1"_s},
        {.rowKey = tableKey, .text = u"aa b"_s, .start = 1, .end = 2, .tableId = u"t"_s, .cellId = u"t-x1"_s},
        {.rowKey = tableKey, .text = u"a"_s, .start = 0, .end = 1, .tableId = u"t"_s, .cellId = u"t-x2"_s},
    };
    EXPECT_EQ(controller->findContentMatches(u"a"_s, true), expected);
    EXPECT_EQ(controller->findContentMatches(u"A"_s, true), QList<EditorContentMatch>());
    // Ignoring case, "A" finds the same five places that "a" finds above.
    EXPECT_EQ(controller->findContentMatches(u"A"_s, false).size(), 5);
}

TEST(EditorSearchReplace, MalformedMatchesAndReplacementsAreRefused)
{
    struct Case {
        const char *name;
        QList<EditorTextMatch> matches;
        QString replacement;
        QString message;
    };
    // Offsets count UTF-16 units in "ab\ncd😀": the line break is at 2, "c" at 3, and the emoji
    // fills 5 and 6, for a length of 7. So {5, 6} cuts the emoji in half and {1, 4} takes in "b",
    // the break and "c". In the "descending" case both ranges are valid alone, and only their
    // order is wrong.
    const Case cases[] = {
        {"a negative start", {{-1, 1}}, u"x"_s, u"Arama eşleşmesi aralığı geçersiz."_s},
        {"an empty match", {{1, 1}}, u"x"_s, u"Arama eşleşmesi aralığı geçersiz."_s},
        {"past the text", {{0, 99}}, u"x"_s, u"Arama eşleşmesi aralığı geçersiz."_s},
        {"overlapping", {{0, 2}, {1, 2}}, u"x"_s, u"Arama eşleşmeleri sıralı ve çakışmasız olmalı."_s},
        {"descending", {{3, 4}, {0, 1}}, u"x"_s, u"Arama eşleşmeleri sıralı ve çakışmasız olmalı."_s},
        {"inside a surrogate pair", {{5, 6}}, u"x"_s, u"Arama eşleşmesi karakter sınırında olmalı."_s},
        {"across a line break", {{1, 4}}, u"x"_s, u"Arama eşleşmesi tek satırda olmalı."_s},
        {"a multi-line replacement", {{0, 1}}, u"x\ny"_s, u"Arama değişimi tek satırlı olmalı."_s},
        {"an unpaired surrogate", {{0, 1}}, u"\xD83D"_s, u"Arama değişimi geçerli Unicode olmalı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(QStringList{u"ab"_s, u"cd😀"_s});
        EXPECT_EQ(formatErrorOf([&] {
                      controller->prepareTextMatchesReplacement(c.matches, c.replacement, controller->revision());
                  }),
                  c.message);
        // A throw while preparing must leave the text untouched.
        EXPECT_EQ(controller->value().text, u"ab\ncd😀"_s);
    }
    auto controller = controllerOf(QStringList{u"ab"_s});
    // A well-formed match with a revision other than the controller's is not an error: it prepares
    // nothing and throws nothing.
    EXPECT_FALSE(controller->prepareTextMatchesReplacement({{0, 1}}, u"x"_s, controller->revision() + 1));
}

TEST(EditorSearchReplace, CountsOnlyChangedMatchesAndMapsTheSelection)
{
    struct Case {
        const char *name;
        QString text;
        QList<EditorTextMatch> matches;
        QString replacement;
        EditorTextSelection selection;
        QString result;
        int count;
        EditorTextSelection mapped;
    };
    // An offset behind a match shifts by the length difference: caret 4 behind {1, 3}, with 3
    // characters for 2, becomes 5. An offset within the match goes to the end of the new text, so
    // 2 becomes 1 + 3 = 4. In the range case, offset 7 lies behind two matches that each shrink by
    // one and becomes 5, while the other end stays at 0 and the direction is kept.
    const Case cases[] = {
        {"after a match moves by the difference", u"xaax"_s, {{1, 3}}, u"bbb"_s, EditorTextSelection::collapsed(4),
         u"xbbbx"_s, 1, EditorTextSelection::collapsed(5)},
        {"inside a match lands after the new text", u"xaax"_s, {{1, 3}}, u"bbb"_s, EditorTextSelection::collapsed(2),
         u"xbbbx"_s, 1, EditorTextSelection::collapsed(4)},
        {"at a match's start stays", u"xaax"_s, {{1, 3}}, u"bbb"_s, EditorTextSelection::collapsed(1), u"xbbbx"_s, 1,
         EditorTextSelection::collapsed(1)},
        {"a range maps both ends", u"xaax aa"_s, {{1, 3}, {5, 7}}, u"b"_s, EditorTextSelection::range(7, 0), u"xbx b"_s,
         2, EditorTextSelection::range(5, 0)},
        {"a match already equal is left out", u"ab ac"_s, {{0, 2}, {3, 5}}, u"ab"_s, EditorTextSelection::collapsed(5),
         u"ab ab"_s, 1, EditorTextSelection::collapsed(5)},
        {"nothing changes", u"a a"_s, {{0, 1}, {2, 3}}, u"a"_s, EditorTextSelection::collapsed(3), u"a a"_s, 0,
         EditorTextSelection::collapsed(3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(QStringList{c.text});
        controller->setSelection(c.selection);
        const auto prepared = controller->prepareTextMatchesReplacement(c.matches, c.replacement, controller->revision());
        // Matches that would change nothing still give a prepared replacement, with a count of 0.
        // An empty optional is left for stale input.
        ASSERT_TRUE(prepared.has_value());
        EXPECT_EQ(prepared->replacementCount(), c.count);
        EXPECT_EQ(EditorDocumentController::applyPreparedTextReplacements({*prepared}), c.count);
        EXPECT_EQ(controller->value().text, c.result);
        EXPECT_EQ(controller->value().selection, c.mapped);
        // Applying a replacement with a count of 0 must not leave an undo step that does nothing.
        EXPECT_EQ(controller->canUndo(), c.count > 0);
    }
}

TEST(EditorSearchReplace, ReplaceAllIsOneUndoStepPerColumn)
{
    auto first = controllerOf({paragraph(u"aa"_s), tableWithCells(u"a"_s, u"t"_s), paragraph(u"ba"_s)});
    auto second = controllerOf(QStringList{u"a"_s, u"xa"_s});
    int firstNotices = 0;
    int secondNotices = 0;
    first->addListener([&] { ++firstNotices; });
    second->addListener([&] { ++secondNotices; });
    const EditorRow tableRowBefore = first->rows()[1];

    const auto one = replaceAll(*first, u"a"_s, u"ö"_s);
    const auto two = replaceAll(*second, u"a"_s, u"ö"_s);
    ASSERT_TRUE(one && two);
    // The first controller has 7 matches: 2 in "aa", 1 in the caption, 2 in "aa b", 1 in the cell
    // "a" and 1 in "ba". The second has 2, so the total over both is 9.
    EXPECT_EQ(EditorDocumentController::applyPreparedTextReplacements({*one, *two}), 9);
    EXPECT_EQ(titles(*first), (QStringList{u"öö"_s, u"ö"_s, u"bö"_s}));
    EXPECT_EQ(cellTexts(first->rows()[1]), (QStringList{u"öö b"_s, u"ö"_s}));
    EXPECT_EQ(first->rows()[1].table()->id(), u"t"_s);     // ids stay
    EXPECT_EQ(first->rows()[1].localKey(), tableRowBefore.localKey());
    EXPECT_EQ(titles(*second), (QStringList{u"ö"_s, u"xö"_s}));
    // Listeners hear of the whole batch once per controller, not once per match.
    EXPECT_EQ(firstNotices, 1);
    EXPECT_EQ(secondNotices, 1);

    first->undo();
    EXPECT_EQ(titles(*first), (QStringList{u"aa"_s, u"a"_s, u"ba"_s}));
    EXPECT_EQ(cellTexts(first->rows()[1]), (QStringList{u"aa b"_s, u"a"_s}));
    // One undo brought back titles and cells together, and nothing is left to undo, so the seven
    // replacements were a single step.
    EXPECT_FALSE(first->canUndo());
    second->undo();
    EXPECT_EQ(titles(*second), (QStringList{u"a"_s, u"xa"_s}));
    EXPECT_FALSE(second->canUndo());
}

TEST(EditorSearchReplace, StalePreparedReplacementsReplaceNothing)
{
    using Change = std::function<void(EditorDocumentController &)>;
    // Each change hits the second controller after both replacements are prepared. Moving the
    // caret alone is enough to make a prepared replacement stale, although the text is the same.
    const std::pair<const char *, Change> changes[] = {
        {"a character typed", [](EditorDocumentController &c) { typeText(c, u"z"_s); }},
        {"only the caret moved", [](EditorDocumentController &c) { c.setSelection(EditorTextSelection::collapsed(1)); }},
        {"input suspended", [](EditorDocumentController &c) { c.suspendInput(); }},
        {"disposed", [](EditorDocumentController &c) { c.dispose(); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        auto first = controllerOf(QStringList{u"aa"_s, u"a"_s});
        auto second = controllerOf(QStringList{u"a b a"_s});
        const auto one = replaceAll(*first, u"a"_s, u"x"_s);
        const auto two = replaceAll(*second, u"a"_s, u"x"_s);
        ASSERT_TRUE(one && two);
        change(*second);
        const QStringList secondBefore = titles(*second);
        // Applying is all or nothing: the first controller's replacement is still current, but it
        // must not go through when its partner is stale.
        EXPECT_EQ(EditorDocumentController::applyPreparedTextReplacements({*one, *two}), 0);
        EXPECT_EQ(titles(*first), (QStringList{u"aa"_s, u"a"_s}));
        EXPECT_EQ(titles(*second), secondBefore);
        EXPECT_FALSE(first->canUndo());
    }

    auto controller = controllerOf(QStringList{u"aa"_s});
    const auto once = replaceAll(*controller, u"a"_s, u"x"_s);
    // The list may name a controller only once, even when both entries are current.
    EXPECT_EQ(EditorDocumentController::applyPreparedTextReplacements({*once, *once}), 0); // one controller twice
    EXPECT_EQ(controller->value().text, u"aa"_s);
    const QList<EditorContentMatch> matches = controller->findContentMatches(u"a"_s, true);
    typeText(*controller, u"z"_s);
    // The matches and the revision passed here both predate the typed "z", so nothing is prepared.
    EXPECT_FALSE(controller->prepareContentMatchesReplacement(matches, u"x"_s, controller->revision() - 1));
}

TEST(EditorSearchReplace, ContentMatchesMustStillFitTheirRowsAndCells)
{
    using Edit = std::function<void(EditorContentMatch &)>;
    struct Case {
        const char *name;
        Edit edit;
        QString message; // empty: the matches are stale and nothing is prepared
    };
    // Each edit spoils a valid match on the caption "a". Stale cases point at something that no
    // longer agrees with the document, such as cell "t-x2" with text "b" when it holds "a". The
    // last two are malformed in themselves: an end of 5 in a text of length 1, and a table id
    // without a cell id.
    const Case cases[] = {
        {"a row that is gone", [](EditorContentMatch &m) { m.rowKey = 999; }, {}},
        {"a title that changed", [](EditorContentMatch &m) { m.text = u"ab"_s; }, {}},
        {"a table that is gone", [](EditorContentMatch &m) { m.tableId = u"u"_s; m.cellId = u"u-x1"_s; }, {}},
        {"a cell that is gone", [](EditorContentMatch &m) { m.tableId = u"t"_s; m.cellId = u"t-x9"_s; m.text = u"a"_s; },
         {}},
        {"a cell text that changed",
         [](EditorContentMatch &m) { m.tableId = u"t"_s; m.cellId = u"t-x2"_s; m.text = u"b"_s; }, {}},
        {"a range past the text", [](EditorContentMatch &m) { m.end = 5; }, u"Arama metin aralığı geçersiz."_s},
        {"half an identity", [](EditorContentMatch &m) { m.tableId = u"t"_s; }, u"Arama hücresinin kimliği eksik."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf({tableWithCells(u"a"_s, u"t"_s)});
        EditorContentMatch match{.rowKey = controller->rows()[0].localKey(), .text = u"a"_s, .start = 0, .end = 1};
        c.edit(match);
        std::optional<EditorPreparedTextReplacement> prepared;
        // formatErrorOf returns an empty string when nothing is thrown, so an empty message in a
        // case also asserts that stale matches do not throw.
        EXPECT_EQ(formatErrorOf([&] {
                      prepared = controller->prepareContentMatchesReplacement({match}, u"x"_s, controller->revision());
                  }),
                  c.message);
        EXPECT_FALSE(prepared.has_value());
    }

    auto controller = controllerOf({tableWithCells(u"a"_s, u"t"_s)});
    // Index 0 is the caption match, so mid(1, 2) takes the ranges {0, 1} and {1, 2} of the first
    // cell. Swapping them makes valid ranges descend, which is refused within a cell too.
    QList<EditorContentMatch> cellMatches = controller->findContentMatches(u"a"_s, true).mid(1, 2); // "aa b"
    std::swap(cellMatches[0], cellMatches[1]);
    EXPECT_EQ(formatErrorOf([&] {
                  controller->prepareContentMatchesReplacement(cellMatches, u"x"_s, controller->revision());
              }),
              u"Arama hücre aralığı geçersiz."_s);
}
