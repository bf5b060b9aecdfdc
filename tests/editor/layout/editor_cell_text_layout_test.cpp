/*
 * Checks the cell layout that hangs list markers when a cell asks for it and qualifies, and lays
 * the text out without hanging otherwise. It also checks the style and span functions that supply
 * its input. Tests start from cellArguments, which derives the style first and then a span of the
 * same text, and change single arguments from there. Several run with hanging asked for and not,
 * since carets and vertical moves must keep the same rules either way.
 */
#include "core/errors/errors.h"
#include "domain/document/document_text_format.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const EditorTextStyle kBase = defaultEditorTextStyle();

// The hanging flag is only a request, and the layout may still decline it. A test that changes the
// text afterwards must expect a refusal, because the span keeps the old text.
EditorCellTextLayout::Arguments cellArguments(const QString &text, double width = 160, bool hanging = true)
{
    const DocumentTextFormat format;
    const EditorTextStyle style = editorCellTextStyle(kBase, format, false);
    return {.hangingListPrefixes = hanging,
            .style = style,
            .text = text,
            .textSpan = editorCellTextSpan(text, format, style),
            .width = width};
}

TEST(EditorCellTextLayout, UsesHangingPrefixesOnlyForLeftToRightLeftAlignedCellsThatAskAndFit)
{
    struct Case {
        const char *name;
        EditorCellTextLayout::Arguments arguments;
        bool hanging;
    };
    EditorCellTextLayout::Arguments centred = cellArguments(u"x\n1. y"_s);
    centred.textAlign = EditorTextAlign::center;
    EditorCellTextLayout::Arguments rtl = cellArguments(u"x\n1. y"_s);
    rtl.textDirection = Qt::RightToLeft;
    // A marker in a later paragraph is enough, as "x\n1. y" shows. The centred and right-to-left
    // cases reuse that text, so only the alignment or the direction can explain why they do not
    // hang.
    const Case cases[] = {
        {"list style cell", cellArguments(u"- a"_s, 160, false), false},
        {"numbered second line", cellArguments(u"x\n1. y"_s), true},
        {"centred", centred, false},
        {"right to left", rtl, false},
        {"prefix wider than the cell", cellArguments(u"- a"_s, 4), false},
        {"carriage return", cellArguments(u"- a\rb"_s), false},
        {"no prefix", cellArguments(u"plain"_s), false},
        {"empty", cellArguments({}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A cell that cannot hang is still laid out, even one too narrow for its marker or holding
        // a carriage return. Whichever way is taken, the lines must run from 0 to the end of the
        // text and fill the reported height.
        const EditorCellTextLayout layout(c.arguments);
        EXPECT_EQ(layout.usesHangingPrefixes(), c.hanging);
        ASSERT_FALSE(layout.lines().isEmpty());
        EXPECT_EQ(layout.lines().first().range.start, 0);
        EXPECT_EQ(layout.lines().last().range.end, c.arguments.text.size());
        EXPECT_NEAR(layout.lines().last().bottom, layout.height(), 1e-9);
    }
    EXPECT_EQ(EditorCellTextLayout(cellArguments({})).lines().size(), 1);
}

TEST(EditorCellTextLayout, RefusesABadWidthAndASpanOfOtherText)
{
    try {
        EditorCellTextLayout layout(cellArguments(u"a"_s, 0));
        FAIL();
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), u"Finite positive width required."_s);
        EXPECT_EQ(error.name(), u"width"_s);
    }
    EditorCellTextLayout::Arguments mismatch = cellArguments(u"a"_s);
    // The span was built from "a" and is left as it was, so the two now disagree.
    mismatch.text = u"b"_s;
    try {
        EditorCellTextLayout layout(mismatch);
        FAIL();
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), u"Cell rich span must equal the original source String."_s);
    }
}

TEST(EditorCellTextLayout, TheCaretStaysInsideTheCell)
{
    for (const bool hanging : {false, true}) {
        SCOPED_TRACE(hanging);
        const EditorCellTextLayout layout(cellArguments(u"- WWWWWWWW"_s, 40, hanging));
        // The end offset is included, as the caret after the last glyph is the likeliest to leave
        // the cell.
        for (int offset = 0; offset <= layout.text().size(); ++offset) {
            const QRectF caret = layout.caretRect({offset, EditorTextAffinity::upstream});
            EXPECT_GE(caret.left(), 0);
            // The caret is 1.5 wide, so its left edge may reach 38.5 at most in a cell of 40.
            EXPECT_LE(caret.left(), 40 - 1.5);
            EXPECT_EQ(caret.width(), 1.5);
        }
    }
    // A single glyph wider than the cell overflows it; its end caret is pulled back in.
    const EditorCellTextLayout overflowing(cellArguments(u"W"_s, 5));
    // The caret would stand at the glyph's right edge, beyond 5, and is moved to 3.5 so that its
    // whole width fits.
    EXPECT_EQ(overflowing.caretRect({1, EditorTextAffinity::upstream}).left(), 5 - 1.5);
}

TEST(EditorCellTextLayout, ASelectedLineFeedOfAHangingCellIsThreeWide)
{
    const EditorCellTextLayout layout(cellArguments(u"- a\n- b"_s));
    ASSERT_TRUE(layout.usesHangingPrefixes());
    // The selection 2..5 covers "a", the feed at 3 and the second dash. The feed's box is
    // recognised by its width and by starting where the caret at 3 stands.
    const QList<EditorTextBox> boxes = layout.getBoxesForSelection(2, 5);
    const auto feed = std::find_if(boxes.begin(), boxes.end(), [&](const EditorTextBox &box) {
        return box.rect.width() == 3 && std::abs(box.rect.left() - layout.getOffsetForCaret({3}).x()) < 1e-6;
    });
    EXPECT_NE(feed, boxes.end());
    // "- a" ends at 3 and the feed takes the range to 4.
    EXPECT_EQ(layout.lines()[0].range, (EditorTextRange{0, 4})) << "a line includes its line feed";
}

TEST(EditorCellTextLayout, LayoutsOfTheSameArgumentsMatchWithinTwoHundredthsOfAPixel)
{
    const EditorCellTextLayout layout(cellArguments(u"- bir iki üç dört beş\nson"_s, 70));
    const EditorCellTextLayout again(cellArguments(u"- bir iki üç dört beş\nson"_s, 70));
    EXPECT_TRUE(layout.matchesLines(again.lines()));
    struct Change {
        const char *name;
        std::function<void(EditorVisualLine &)> apply;
        bool matches;
    };
    // A shift of 0.02 still matches and one of 0.03 does not. The range and the safe break flag
    // must be equal, while the ascent top is left out of the comparison, so even 5 pixels make no
    // difference.
    const Change changes[] = {
        {"top by 0.02", [](EditorVisualLine &l) { l.top += 0.02; }, true},
        {"width by 0.015", [](EditorVisualLine &l) { l.width -= 0.015; }, true},
        {"baseline by 0.03", [](EditorVisualLine &l) { l.baseline += 0.03; }, false},
        {"left by 0.03", [](EditorVisualLine &l) { l.left += 0.03; }, false},
        {"range end", [](EditorVisualLine &l) { l.range.end += 1; }, false},
        {"safe break", [](EditorVisualLine &l) { l.safeBreakAfter = !l.safeBreakAfter; }, false},
        {"ascent top", [](EditorVisualLine &l) { l.ascentTop += 5; }, true},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // Each change is made to a new copy of the lines, so the differences do not add up. The
        // text has a line feed, so a second line is there to change.
        QList<EditorVisualLine> lines = again.lines();
        change.apply(lines[1]);
        EXPECT_EQ(layout.matchesLines(lines), change.matches);
    }
    // Without its first line the list is shorter and cannot match.
    EXPECT_FALSE(layout.matchesLines(again.lines().mid(1)));
}

TEST(EditorCellTextLayout, VerticalMovesStayOnTheFirstAndLastLinesAndKeepTheX)
{
    for (const bool hanging : {false, true}) {
        SCOPED_TRACE(hanging);
        // Each line takes six units with its feed, so the same place one line down is 6 further
        // on: 4, 10, 16.
        const EditorCellTextLayout layout(cellArguments(u"- abc\n- def\n- ghi"_s, 160, hanging));
        ASSERT_EQ(layout.lines().size(), 3);
        const double x = layout.getOffsetForCaret({4}).x();
        // A move up from the first line or down from the last returns the same offset and does not
        // jump to the start or end of the text.
        EXPECT_EQ(layout.moveVertically({4}, -1).offset, 4);
        EXPECT_EQ(layout.moveVertically({4}, 1).offset, 10);
        EXPECT_EQ(layout.moveVertically({4}, 2, x).offset, 16);
        EXPECT_EQ(layout.moveVertically({16}, 1).offset, 16);
    }
}

TEST(EditorCellTextLayout, LineBoundariesAndPrintedSegments)
{
    const EditorCellTextLayout hanging(cellArguments(u"- aaaa bbbb cccc\nson"_s, 60));
    ASSERT_TRUE(hanging.usesHangingPrefixes());
    // The marker 0..2 and the body are separate segments on the first line. The wrapped line has
    // no marker of its own, so it has just one.
    EXPECT_EQ(hanging.sourceSegmentsForLine(0), (QList<EditorTextRange>{{0, 2}, {2, hanging.lines()[0].range.end}}));
    EXPECT_EQ(hanging.sourceSegmentsForLine(1).size(), 1);
    const int last = static_cast<int>(hanging.text().size());
    EXPECT_EQ(hanging.getLineBoundary({last}), (EditorTextRange{last - 3, last}));

    const EditorCellTextLayout plain(cellArguments(u"ab\ncd"_s));
    EXPECT_EQ(plain.getLineBoundary({1}), (EditorTextRange{0, 2})) << "the feed is excluded";
    EXPECT_EQ(plain.lineIndexForPosition({3, EditorTextAffinity::upstream}), 1) << "after a feed is the next line";
    EXPECT_EQ(plain.sourceSegmentsForLine(0), (QList<EditorTextRange>{{0, 2}}));
    EXPECT_EQ(plain.getWordBoundary({4}), (EditorTextRange{3, 5}));
}

TEST(EditorCellTextStyle, HeadingLevelAndHeaderRowSetSizeAndWeight)
{
    struct Case {
        int level;
        bool header;
        double size;
        std::optional<int> weight;
    };
    // The level sets the size, and a header row raises the weight to 700 without touching the
    // size. Level 2 stays at 19 in a header row but goes from 600 to 700.
    const Case cases[] = {
        {0, false, 14, 400}, {1, false, 22, 700}, {2, false, 19, 600},
        {3, false, 16, 600}, {2, true, 19, 700}, {0, true, 14, 700},
    };
    for (const Case &c : cases) {
        // The trace joins both inputs in one number, so 21 is level 2 in a header row.
        SCOPED_TRACE(c.level * 10 + c.header);
        const EditorTextStyle style = editorCellTextStyle(kBase, DocumentTextFormat(c.level), c.header);
        EXPECT_EQ(style.fontSize, c.size);
        EXPECT_EQ(style.fontWeight, c.weight);
        EXPECT_EQ(style.height, 1.45);
        EXPECT_EQ(style.family, kBase.family);
    }
    // The block's own line spacing of 2.0 takes the place of the usual 1.45.
    const DocumentTextFormat spaced(0, {}, DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::none,
                                                                                  DocumentAlignment::start, 2.0, 0, 0)));
    EXPECT_EQ(editorCellTextStyle(kBase, spaced, false).height, 2.0);
}

TEST(EditorCellTextSpan, CutsAtEveryRunEdgeAndStylesEachPiece)
{
    const QString text = u"abcdefghij"_s;
    // The marks cover 2..5 and the inline style 4..8. Their edges cut the ten letters at 2, 4, 5
    // and 8 into five pieces, and "e" is the one piece that lies in both runs.
    const DocumentTextFormat format(
        0, {{2, 5, static_cast<int>(DocumentTextMark::bold) | static_cast<int>(DocumentTextMark::strikeThrough)}},
        DocumentTextStyle({}, {{4, 8, DocumentInlineStyle(std::nullopt, 0xFFFFFF00, 18.0, std::nullopt)}}));
    const EditorTextStyle style = editorCellTextStyle(kBase, format, false);
    const EditorTextSpan span = editorCellTextSpan(text, format, style);
    EXPECT_EQ(span.style, style);
    EXPECT_EQ(span.toPlainText(), text);
    QStringList pieces;
    for (const EditorTextSpan &child : span.children)
        pieces << child.text;
    EXPECT_EQ(pieces, (QStringList{u"ab"_s, u"cd"_s, u"e"_s, u"fgh"_s, u"ij"_s}));
    EXPECT_EQ(span.children[1].style.fontWeight, 700);
    EXPECT_EQ(span.children[1].style.decoration, static_cast<int>(EditorTextDecoration::lineThrough));
    EXPECT_EQ(span.children[2].style.background, 0xFFFFFF00u);
    EXPECT_EQ(span.children[2].style.fontSize, 18.0);
    // "fgh" is still inside the inline style, but the bold run ended at 5, so its weight is back
    // to the base 400.
    EXPECT_EQ(span.children[3].style.fontWeight, 400);
    EXPECT_FALSE(span.children[4].style.background);
    EXPECT_FALSE(span.children[4].style.decoration);
    // Empty text gives a span with the style and no children, even though the format still has
    // runs.
    EXPECT_EQ(editorCellTextSpan({}, format, style), (EditorTextSpan{.style = style}));
}

} // namespace
} // namespace orvel
