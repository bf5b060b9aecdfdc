/*
 * Lays short texts out with EditorTextParagraph and compares the lines, carets, boxes and word
 * ranges it reports with offsets worked out by hand. Most tests get a paragraph from laidOut,
 * which has already run layout(), because the queries tried here throw StateError before that call
 * and after dispose(). Offsets are QString indices, so a hard break counts as one unit and belongs
 * to the line it ends. Where figures depend on the font, the tests compare two answers of the same
 * paragraph instead of fixed pixels.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_text_paragraph.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// With the default unbounded width only hard breaks end a line; a test that needs soft wraps
// passes a width of its own.
EditorTextParagraph laidOut(const QString &text, double width = EditorTextParagraph::unbounded,
                            EditorTextStyle style = {}, EditorParagraphOptions options = {})
{
    EditorTextParagraph paragraph(EditorTextSpan{.text = text, .style = style}, options);
    paragraph.layout(width);
    return paragraph;
}

struct HardBreakCase {
    const char16_t *text;
    QList<std::pair<int, int>> lines; // start and end offsets, the break included
};

// For "a\n" the first line is 0 to 2, break included, and the empty line after it is 2 to 2, at
// the text's end. Text without a final break, such as "ab\ncd", gets no such extra line.
TEST(EditorTextParagraph, EveryHardBreakEndsALineAndAFinalBreakLeavesAnEmptyOne)
{
    const HardBreakCase cases[] = {
        {u"a\n", {{0, 2}, {2, 2}}},
        {u"a\r", {{0, 2}, {2, 2}}},
        {u"a\u2028", {{0, 2}, {2, 2}}},
        {u"a\u2029", {{0, 2}, {2, 2}}},
        {u"ab\ncd", {{0, 3}, {3, 5}}},
        {u"\n\n", {{0, 1}, {1, 2}, {2, 2}}},
        {u"abc", {{0, 3}}},
    };
    for (const HardBreakCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Traced as hex because the break characters can't be told apart in printed output.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EditorTextParagraph paragraph = laidOut(text);
        QList<std::pair<int, int>> lines;
        for (const EditorLineMetrics &line : paragraph.lineMetrics())
            lines.append({line.startOffset, line.endOffset});
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(paragraph.plainText(), text);
    }
}

TEST(EditorTextParagraph, WrapsAtWordsWithinTheWidthAndStacksLinesWithoutGaps)
{
    const QString text = u"Sabah toplantısı için notlar ve sorular"_s;
    const double width = 90;
    EditorTextParagraph paragraph = laidOut(text, width);
    const QList<EditorLineMetrics> &lines = paragraph.lineMetrics();
    // Three lines or more give the loop a middle line, and stopping here keeps first() and last()
    // off an empty list.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.first().startOffset, 0);
    EXPECT_EQ(lines.last().endOffset, text.size());
    double top = 0;
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(lines[i].width, width);
        // Baseline less ascent is the line's top, which has to equal the summed heights of the
        // lines above it.
        EXPECT_NEAR(lines[i].baseline - lines[i].ascent, top, 1e-9);
        top += lines[i].height;
        if (i > 0) {
            // Offsets run on without a gap, so the blank at a wrap stays with the upper line and
            // the next one begins at its word.
            EXPECT_EQ(lines[i].startOffset, lines[i - 1].endOffset);
            EXPECT_NE(text.at(lines[i].startOffset), u' ') << "a wrapped line starts with its word";
        }
    }
    EXPECT_NEAR(paragraph.height(), top, 1e-9);
    EXPECT_EQ(paragraph.width(), width);
    // The unwrapped text is wider than 90, while width() answers the width given to layout(), not
    // that of the longest line.
    EXPECT_GT(paragraph.maxIntrinsicWidth(), width);
}

TEST(EditorTextParagraph, LineHeightMultiplierSetsEveryLineToItsMultipleOfTheFontSize)
{
    EditorTextParagraph paragraph = laidOut(u"bir\niki\nüç"_s, EditorTextParagraph::unbounded,
                                            {.fontSize = 14.0, .height = 1.45});
    for (const EditorLineMetrics &line : paragraph.lineMetrics()) {
        // 14 × 1.45 is 20.3 for each line, whatever its accents, and 60.9 for the three together.
        EXPECT_NEAR(line.height, 14 * 1.45, 1e-9);
        EXPECT_NEAR(line.ascent + line.descent, line.height, 1e-9);
    }
    EXPECT_NEAR(paragraph.height(), 3 * 14 * 1.45, 1e-9);
    EXPECT_NEAR(paragraph.preferredLineHeight(), 14 * 1.45, 1e-9);
}

TEST(EditorTextParagraph, PositionForTheCaretPointGivesTheOffsetBackOnEveryLine)
{
    const QString text = u"Çarşamba günü pazar\nyeri kurulur"_s;
    EditorTextParagraph paragraph = laidOut(text, 80);
    // The loop runs up to text.size(), so the caret behind the last character is tried too.
    for (int offset = 0; offset <= text.size(); ++offset) {
        SCOPED_TRACE(offset);
        // Downstream puts the caret of a wrap offset at the start of the lower line, where the
        // probe then has to find the same offset.
        const EditorTextPosition position{offset, EditorTextAffinity::downstream};
        const QPointF caret = paragraph.caretOffset(position);
        // Half the caret's height down keeps the probe well inside its line; at the top edge it
        // would sit on the border with the line above.
        const double middle = caret.y() + paragraph.fullCaretHeight(position) / 2;
        EXPECT_EQ(paragraph.positionForOffset({caret.x(), middle}).offset, offset);
    }
}

// One offset at a soft wrap has two caret places, and only the affinity tells them apart: the
// right end of the upper line or the left edge of the lower one.
TEST(EditorTextParagraph, TheEndOfASoftWrapBelongsUpstreamToItsLineAndDownstreamToTheNext)
{
    EditorTextParagraph paragraph = laidOut(u"aaaa bbbb cccc"_s, 50);
    const QList<EditorLineMetrics> &lines = paragraph.lineMetrics();
    ASSERT_GE(lines.size(), 2);
    const int wrap = lines[0].endOffset;
    const QPointF up = paragraph.caretOffset({wrap, EditorTextAffinity::upstream});
    const QPointF down = paragraph.caretOffset({wrap, EditorTextAffinity::downstream});
    EXPECT_EQ(up.y(), 0);
    EXPECT_NEAR(down.y(), lines[0].height, 1e-9);
    EXPECT_NEAR(down.x(), 0, 1e-9);
    EXPECT_GT(up.x(), 0);
    // A point far beyond the line's end answers the wrap offset as upstream, so the caret stays on
    // the line that was hit rather than jumping to the next.
    const EditorTextPosition farRight = paragraph.positionForOffset({1000, lines[0].height / 2});
    EXPECT_EQ(farRight, (EditorTextPosition{wrap, EditorTextAffinity::upstream}));
    EXPECT_EQ(paragraph.lineBoundary({wrap, EditorTextAffinity::upstream}), (EditorTextRange{0, wrap}));
    EXPECT_EQ(paragraph.lineBoundary({wrap, EditorTextAffinity::downstream}).start, wrap);
}

TEST(EditorTextParagraph, BoxesCoverTheRangeOnEachLineItTouches)
{
    EditorTextParagraph paragraph = laidOut(u"ab\ncdef"_s);
    // Offsets 1 to 5 take "b" and the break from the first line and "cd" from the second, hence
    // two boxes.
    const QList<EditorTextBox> boxes = paragraph.boxesForRange(1, 5);
    ASSERT_EQ(boxes.size(), 2);
    const QList<EditorLineMetrics> &lines = paragraph.lineMetrics();
    EXPECT_NEAR(boxes[0].rect.left(), paragraph.caretOffset({1}).x(), 1e-9);
    // The box ends at the caret of offset 2, in front of the break, so the break adds no width.
    EXPECT_NEAR(boxes[0].rect.right(), paragraph.caretOffset({2}).x(), 1e-9);
    EXPECT_NEAR(boxes[1].rect.left(), 0, 1e-9);
    EXPECT_NEAR(boxes[1].rect.right(), paragraph.caretOffset({5}).x(), 1e-9);
    EXPECT_NEAR(boxes[1].rect.top(), lines[1].baseline - lines[1].ascent, 1e-9);
    EXPECT_EQ(boxes[0].direction, Qt::LeftToRight);
    EXPECT_TRUE(paragraph.boxesForRange(3, 3).isEmpty());
    // The list is a temporary here; value(0) copies the box out and gives a default one if the
    // list is empty.
    EXPECT_EQ(laidOut(u"שלום"_s).boxesForRange(0, 4).value(0).direction, Qt::RightToLeft);
}

// A box runs right to left wherever the bidirectional algorithm puts its glyphs at a
// right-to-left level, whatever character puts them there; Latin text in a left-to-right
// paragraph never does.
TEST(EditorTextParagraph, ABoxRunsRightToLeftWhereverItsGlyphsDo)
{
    struct Case {
        QString text;
        int start;
        int end;
        Qt::LayoutDirection direction;
    };
    // Where a case holds a control character at offset 3, its range starts at 4, so that the box
    // covers just the visible characters.
    const Case cases[] = {
        {u"Plan ve not, 2026"_s, 0, 17, Qt::LeftToRight},
        {u"ab \u0661\u0662\u0663"_s, 3, 6, Qt::LeftToRight}, // Arabic digits stay at an even level
        {u"ab \u0645\u0631\u062D\u0628\u0627"_s, 3, 8, Qt::RightToLeft}, // an Arabic letter
        {u"ab \u202Ecdef\u202C"_s, 4, 8, Qt::RightToLeft},     // Latin under a right-to-left override
        {u"ab \u202B!?\u202C"_s, 4, 6, Qt::RightToLeft},       // marks in a right-to-left embedding
        {u"ab \u2067!?\u2069"_s, 4, 6, Qt::RightToLeft},       // marks in a right-to-left isolate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<EditorTextBox> boxes = laidOut(c.text).boxesForRange(c.start, c.end);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes[0].direction, c.direction);
    }
}

TEST(EditorTextParagraph, WordBoundaryIsTheWordOrTheRunOfBlanksAtTheOffset)
{
    struct Case {
        QString text;
        int offset;
        EditorTextRange word;
    };
    // In "foo   bar" offset 4 lies in the blanks and gives 3 to 6, while 9, the text's end, still
    // gives the last word, 6 to 9. The curly apostrophe doesn't split "it’s", so offset 2 gives 0
    // to 4.
    const Case cases[] = {
        {u"foo   bar"_s, 1, {0, 3}}, {u"foo   bar"_s, 4, {3, 6}},  {u"foo   bar"_s, 9, {6, 9}},
        {u"it’s fine"_s, 2, {0, 4}}, {u"it’s fine"_s, 5, {5, 9}}, {u""_s, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " @" + std::to_string(c.offset));
        EXPECT_EQ(laidOut(c.text).wordBoundary({c.offset}), c.word);
    }
}

TEST(EditorTextParagraph, AnEmptyTextHasNoLinesAndIsOnePreferredLineTall)
{
    EditorTextParagraph paragraph = laidOut({});
    EXPECT_TRUE(paragraph.lineMetrics().isEmpty());
    EXPECT_GT(paragraph.preferredLineHeight(), 0);
    // With no lines to add up, the height falls back to the preferred line height, and the caret
    // still has a place at the origin.
    EXPECT_EQ(paragraph.height(), paragraph.preferredLineHeight());
    EXPECT_EQ(paragraph.caretOffset({0}), QPointF(0, 0));
}

// Three lines against a limit of two count as exceeding it; exactly two lines do not.
TEST(EditorTextParagraph, MaxLinesStopsTheLayoutAndReportsTheRest)
{
    EditorTextParagraph cut = laidOut(u"a\nb\nc"_s, EditorTextParagraph::unbounded, {}, {.maxLines = 2});
    EXPECT_EQ(cut.lineMetrics().size(), 2);
    EXPECT_TRUE(cut.didExceedMaxLines());
    EXPECT_FALSE(laidOut(u"a\nb"_s, EditorTextParagraph::unbounded, {}, {.maxLines = 2}).didExceedMaxLines());
}

TEST(EditorTextParagraph, MeasuresInTheDocumentFaces)
{
    const QFont font = editorFontFor(defaultEditorTextStyle(), 1.0);
    // QFontInfo tells which font was really matched, so a substitute for a missing face shows up
    // here, where the family asked for would not reveal it.
    EXPECT_EQ(QFontInfo(font).family(), u"Noto Sans"_s);
    EXPECT_EQ(font.pixelSize(), 14);
    // The second argument scales the size: 14 × 1.5 = 21.
    EXPECT_EQ(editorFontFor({.fontSize = 14.0}, 1.5).pixelSize(), 21);
}

// Emoji once came from a monochrome symbol face that has no glyph for a skin-tone modifier,
// so the modifier drew as a swatch of its own beside its base. From the colour emoji face the
// base and its modifier are one glyph, no wider than the base alone.
TEST(EditorTextParagraph, ASkinToneModifierJoinsItsBaseInOneGlyph)
{
    const EditorTextParagraph base = laidOut(u"👍"_s);
    const EditorTextParagraph toned = laidOut(u"👍🏽"_s);
    // A floor on the base's width, since two missing glyphs of zero width would pass the
    // comparison below.
    EXPECT_GT(base.maxIntrinsicWidth(), 10);
    EXPECT_NEAR(toned.maxIntrinsicWidth(), base.maxIntrinsicWidth(), 0.5);
}

// Walks the paragraph through its states: not laid out, laid out, disposed. A second dispose()
// must do nothing, and layout() can't bring a disposed paragraph back.
TEST(EditorTextParagraph, QueriesFailBeforeLayoutAndAfterDispose)
{
    EditorTextParagraph paragraph(EditorTextSpan{.text = u"a"_s});
    EXPECT_THROW(paragraph.height(), StateError);
    paragraph.layout(100);
    EXPECT_GT(paragraph.height(), 0);
    paragraph.dispose();
    paragraph.dispose();
    EXPECT_THROW(paragraph.lineMetrics(), StateError);
    EXPECT_THROW(paragraph.layout(100), StateError);
}

} // namespace
} // namespace orvel
