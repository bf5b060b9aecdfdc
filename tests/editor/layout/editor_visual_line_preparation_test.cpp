/*
 * Checks how a laid-out paragraph is turned into visual lines, each with a text range and vertical
 * edges. Most tests either call measureEditorVisualLines for the whole list or drive
 * EditorVisualLinePreparation by hand: step() until it returns true, then result(). Asking for the
 * result earlier throws StateError, as does stepping over a paragraph cut short by maxLines. The
 * ranges and edges are compared with the paragraph's own lineMetrics() and height(), so both views
 * of one layout have to agree.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line_preparation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The 1.45 multiplier applies to every paragraph measured here; the width and options vary by
// test.
EditorTextParagraph measuredParagraph(const QString &text, double width = EditorTextParagraph::unbounded,
                            EditorParagraphOptions options = {})
{
    EditorTextParagraph paragraph(EditorTextSpan{.text = text, .style = {.height = 1.45}}, options);
    paragraph.layout(width);
    return paragraph;
}

// Drops the geometry, so a test can compare the text ranges alone in one expectation.
QList<EditorTextRange> rangesOf(const QList<EditorVisualLine> &lines)
{
    QList<EditorTextRange> ranges;
    for (const EditorVisualLine &line : lines)
        ranges.append(line.range);
    return ranges;
}

TEST(EditorVisualLines, AFinalBreakOfEveryKindLeavesAnEmptyLastLineAtTheTextEnd)
{
    // For each break the text is two units long, so the lines are 0 to 2 and an empty 2 to 2.
    for (const char16_t breakUnit : {u'\n', u'\r', char16_t(0x2028), char16_t(0x2029)}) {
        SCOPED_TRACE(int(breakUnit));
        const QString text = u"a"_s + QChar(breakUnit);
        const QList<EditorVisualLine> lines = measureEditorVisualLines(measuredParagraph(text));
        EXPECT_EQ(rangesOf(lines), (QList<EditorTextRange>{{0, 2}, {2, 2}}));
        // Stops the test before lines[1] is read from a shorter list.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[1].top, lines[0].bottom);
        EXPECT_EQ(lines[1].width, 0);
        EXPECT_TRUE(lines[1].safeBreakAfter);
    }
}

// Each line's start is found by probing the middle of its glyph box at its left edge, so
// wrapped lines, centred lines and lines after hard breaks all start where their text does.
TEST(EditorVisualLines, LineStartProbeFindsEveryLinesFirstOffset)
{
    struct Case {
        const char *name;
        QString text;
        double width;
        EditorTextAlign align;
    };
    // "bir\n\niki üç" starts its lines at 0, 4 and 5, the middle one holding nothing but its
    // break. In the last case each letter takes two units, so a probe that counted letters instead
    // of units would give wrong starts.
    const Case cases[] = {
        {"wrapped", u"foo bar baz qux"_s, 40, EditorTextAlign::left},
        {"centred", u"foo bar baz qux"_s, 40, EditorTextAlign::center},
        {"right", u"foo bar baz qux"_s, 40, EditorTextAlign::right},
        {"hard breaks", u"bir\n\niki üç"_s, 400, EditorTextAlign::left},
        {"surrogate pairs", u"𝒜𝒜𝒜 𝒜𝒜𝒜 𝒜𝒜𝒜"_s, 40, EditorTextAlign::left},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorTextParagraph paragraph = measuredParagraph(c.text, c.width, {.align = c.align});
        const QList<EditorVisualLine> lines = measureEditorVisualLines(paragraph);
        const QList<EditorLineMetrics> &metrics = paragraph.lineMetrics();
        ASSERT_EQ(lines.size(), metrics.size());
        // A single line would start at 0 whatever the probe did, so each case has to yield at
        // least two.
        ASSERT_GT(lines.size(), 1);
        for (int i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].range.start, metrics[i].startOffset);
            // A range ends where the next line starts, and the last one at the text's end, so
            // together the ranges cover the text without gap or overlap.
            EXPECT_EQ(lines[i].range.end, i + 1 < lines.size() ? metrics[i + 1].startOffset : c.text.size());
            // Compared exactly: neighbouring lines share one edge value, with no rounding gap
            // between them.
            EXPECT_EQ(lines[i].top, i == 0 ? 0 : lines[i - 1].bottom);
            EXPECT_LT(lines[i].top, lines[i].bottom);
            EXPECT_EQ(lines[i].left, metrics[i].left);
            EXPECT_NEAR(lines[i].ascentTop, metrics[i].baseline - metrics[i].ascent, 1e-9);
            EXPECT_TRUE(lines[i].safeBreakAfter);
        }
        EXPECT_NEAR(lines.last().bottom, paragraph.height(), 1e-9);
    }
}

// The paragraph itself reports no lines for empty text, yet the preparation gives one, so code
// that walks the visual lines has a line to work with.
TEST(EditorVisualLines, AnEmptyParagraphIsOneSafeLineOfThePreferredHeightInOneStep)
{
    const EditorTextParagraph paragraph = measuredParagraph({});
    EditorVisualLinePreparation preparation(paragraph);
    EXPECT_TRUE(preparation.step());
    const double h = paragraph.preferredLineHeight();
    // With no glyphs to measure, the baseline and the descent's bottom both lie on the line's
    // bottom edge, and the ascent starts at 0.
    EXPECT_EQ(preparation.result(), (QList<EditorVisualLine>{{.range = {0, 0},
                                                              .top = 0,
                                                              .bottom = h,
                                                              .baseline = h,
                                                              .ascentTop = 0,
                                                              .descentBottom = h,
                                                              .safeBreakAfter = true}}));
}

TEST(EditorVisualLines, TakesThreeStepsPerLinePlusTwoAndHasNoResultBefore)
{
    const EditorTextParagraph paragraph = measuredParagraph(u"bir\niki\nüç"_s);
    EditorVisualLinePreparation preparation(paragraph);
    int calls = 0;
    bool finished = false;
    while (!finished) {
        // Tried before every step, the last included, so no partial list can be had on the way.
        EXPECT_THROW(preparation.result(), StateError);
        finished = preparation.step();
        ++calls;
    }
    // Three lines at three steps each plus two make 11, counting the call that returned true.
    EXPECT_EQ(calls, 3 * 3 + 2);
    // Stepping on after the end is allowed and still answers true; the result stays at three
    // lines.
    EXPECT_TRUE(preparation.step());
    EXPECT_EQ(preparation.result().size(), 3);
    try {
        // A new preparation, because the finished one above no longer throws. The try block is
        // there to read the message, which EXPECT_THROW would not show.
        EditorVisualLinePreparation fresh(paragraph);
        (void)fresh.result();
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Visual-line preparation is incomplete."_s);
    }
}

TEST(EditorVisualLines, ATruncatedParagraphIsRefusedAtTheFirstStep)
{
    // The limit of two drops the line with "c", so the paragraph no longer accounts for its whole
    // text.
    const EditorTextParagraph paragraph = measuredParagraph(u"a\nb\nc"_s, EditorTextParagraph::unbounded, {.maxLines = 2});
    EditorVisualLinePreparation preparation(paragraph);
    try {
        preparation.step();
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Page flow requires the complete, untruncated paragraph."_s);
    }
    // After the refusal the preparation still has no result, not even the two lines that were laid
    // out.
    EXPECT_THROW(preparation.result(), StateError);
}

TEST(EditorVisualLines, SurrogatePairSplitIsOnlyBetweenTheTwoHalves)
{
    const QString text = u"a𝒜b"_s; // a, high, low, b
    // The letter between a and b fills units 1 and 2, so only offset 2 falls inside it. Offsets 0
    // and 4 are the text's two ends, where there is no pair to split.
    const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}};
    for (const auto &[offset, splits] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(splitsSurrogatePair(text, offset), splits);
    }
}

} // namespace
} // namespace orvel
