/*
 * Checks how a table cell's text is cut into visual lines when a list marker at the start of a
 * paragraph hangs, so that wrapped lines begin where the body does and not under the marker. Most
 * tests lay out a short string through cellLayout at a width chosen to force or avoid wrapping,
 * then compare the lines with the caret, hit and selection queries made on the same layout. The
 * last test instead drives the line start helpers directly with fake engine results, including
 * ones that cut a grapheme.
 */
#include "editor/layout/cell_layout_errors.h"
#include "editor/layout/cell_paragraph_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const EditorTextStyle kCellStyle{.fontSize = 14.0, .height = 1.45};

CellParagraphLayout cellLayout(const QString &text, double width = 200,
                               Qt::LayoutDirection direction = Qt::LeftToRight)
{
    // The same string serves as the styled span and as the plain source, because the constructor
    // throws when the two differ.
    return CellParagraphLayout(EditorTextSpan{.text = text, .style = kCellStyle}, kCellStyle, text, direction, 1.0,
                               width);
}

TEST(CellParagraphLayout, EmptyTextAndAFinalLineFeedEndInAnEmptyLine)
{
    const CellParagraphLayout empty = cellLayout({});
    ASSERT_EQ(empty.lines().size(), 1);
    const CellVisualLine &only = empty.lines().first();
    EXPECT_EQ(only.range, (EditorTextRange{0, 0}));
    EXPECT_EQ(only.breakRange, (EditorTextRange{0, 0}));
    EXPECT_EQ(only.lineBreak, CellLineBreak::endOfText);
    // The style alone gives an empty line its height: 14 × 1.45 = 20.3.
    EXPECT_NEAR(only.height, 14 * 1.45, 1e-9);
    EXPECT_EQ(empty.height(), only.height);

    const CellParagraphLayout feed = cellLayout(u"a\n"_s);
    ASSERT_EQ(feed.lines().size(), 2);
    // In "a\n" the letter is 0..1 and the feed 1..2. The feed belongs to the break range and not
    // to the line's range, and the empty line after it starts at 2, the end of the text.
    EXPECT_EQ(feed.lines()[0].range, (EditorTextRange{0, 1}));
    EXPECT_EQ(feed.lines()[0].breakRange, (EditorTextRange{1, 2}));
    EXPECT_EQ(feed.lines()[0].lineBreak, CellLineBreak::lf);
    EXPECT_EQ(feed.lines()[1].range, (EditorTextRange{2, 2}));
    EXPECT_EQ(feed.lines()[1].lineBreak, CellLineBreak::endOfText);
    EXPECT_EQ(feed.lines()[1].top, feed.lines()[0].top + feed.lines()[0].height);
}

TEST(CellParagraphLayout, APrefixHangsEveryWrappedLineOfItsParagraphAtItsRightEdge)
{
    const QString text = u"- süt yumurta ekmek peynir zeytin\nson"_s;
    // A width of 80 makes the first paragraph wrap, while "son" after the feed fits on one line.
    // That is why the loop can take the endOfText line as the whole second paragraph.
    const CellParagraphLayout layout = cellLayout(text, 80);
    const QList<CellVisualLine> &lines = layout.lines();
    ASSERT_GT(lines.size(), 3);
    // The first line's body starts at the marker's measured right edge, so this value is what each
    // wrapped line of the paragraph is compared with.
    const double prefixWidth = lines[0].contentX;
    EXPECT_GT(prefixWidth, 0);
    EXPECT_EQ(lines[0].range.start, 0);
    EXPECT_EQ(lines[0].prefixRange, (EditorTextRange{0, 2}));
    EXPECT_EQ(lines[0].contentRange.start, 2);
    for (const CellVisualLine &line : lines) {
        SCOPED_TRACE(line.index);
        if (line.lineBreak == CellLineBreak::endOfText) {
            EXPECT_EQ(line.contentX, 0) << "the last paragraph has no prefix";
            continue;
        }
        EXPECT_EQ(line.contentX, prefixWidth);
        EXPECT_NEAR(layout.getOffsetForCaret({line.contentRange.start}).x(), prefixWidth, 1e-6);
        EXPECT_LE(line.left + line.width, 80 + 1e-6);
        EXPECT_TRUE(line.safeBreakAfter);
        // Only the first line of the paragraph owns the marker. A wrapped line has an empty prefix
        // range placed at its own content start, not at 0.
        if (line.index > 0) {
            EXPECT_FALSE(line.prefixSegment);
            EXPECT_EQ(line.prefixRange, (EditorTextRange{line.contentRange.start, line.contentRange.start}));
        }
    }
    EXPECT_EQ(lines.last().range, (EditorTextRange{static_cast<int>(text.size()) - 3, static_cast<int>(text.size())}));
}

TEST(CellParagraphLayout, OnlyAMarkerFollowedBySpacesIsAPrefix)
{
    // The number is the length of the prefix with its spaces: "-   x" gives 1 + 3 = 4 and "123. x"
    // gives 4 + 1 = 5. Zero means no prefix, either because no space follows the marker or because
    // the dash is not at the start of the text.
    const std::pair<QString, int> cases[] = {
        {u"-a"_s, 0}, {u"-   x"_s, 4}, {u"• x"_s, 2}, {u"•x"_s, 0}, {u"123. x"_s, 5}, {u"1.x"_s, 0}, {u"x - y"_s, 0},
    };
    for (const auto &[text, prefix] : cases) {
        SCOPED_TRACE(text.toStdString());
        const CellVisualLine &first = cellLayout(text).lines().first();
        EXPECT_EQ(first.prefixRange, (EditorTextRange{prefix == 0 ? 0 : 0, prefix}));
        EXPECT_EQ(first.contentRange.start, prefix);
        EXPECT_EQ(first.prefixSegment.has_value(), prefix > 0);
    }
}

TEST(CellParagraphLayout, APrefixAsWideAsTheCellIsTooNarrow)
{
    try {
        // Nothing would be left for the body at this width. The width must be greater than the
        // marker's, so an equal one is refused as well.
        cellLayout(u"- x"_s, 3);
        FAIL();
    } catch (const CellLayoutTooNarrow &error) {
        EXPECT_EQ(error.width(), 3.0);
        EXPECT_GE(error.markerWidth(), 3.0);
        EXPECT_EQ(error.message(), u"CellLayoutTooNarrow: width 3.0 must be greater than the measured marker width "_s +
                                       formatLayoutDouble(error.markerWidth()) + u"."_s);
    }
}

TEST(CellParagraphLayout, RefusesWhatItDoesNotLayOutBeforeLayingAnythingOut)
{
    struct Case {
        const char *name;
        QString text;
        double width;
        Qt::LayoutDirection direction;
        const char16_t *message;
        // Chooses the expected exception: UnsupportedError for right-to-left text and bidi
        // controls, ArgumentError for a bad width, a foreign line break or broken UTF-16.
        bool unsupported;
    };
    // The two lone surrogates are a high and a low half without their partner. The last case asks
    // for left-to-right and has no control character, so it is refused for the direction its
    // Hebrew letters resolve to.
    const Case cases[] = {
        {"zero width", u"a"_s, 0, Qt::LeftToRight, u"Must be finite and positive.", false},
        {"infinite width", u"a"_s, qInf(), Qt::LeftToRight, u"Must be finite and positive.", false},
        {"rtl", u"a"_s, 100, Qt::RightToLeft, u"This layout supports LTR cells only.", true},
        {"carriage return", u"a\rb"_s, 100, Qt::LeftToRight, u"Only LF hard breaks are supported.", false},
        {"line separator", u"a\u2028b"_s, 100, Qt::LeftToRight, u"Only LF hard breaks are supported.", false},
        {"rlm", u"a\u200Fb"_s, 100, Qt::LeftToRight, u"Explicit bidi controls are not supported.", true},
        {"lone high", u"a"_s + QChar(0xD835), 100, Qt::LeftToRight, u"Unpaired UTF-16 high surrogate.", false},
        {"lone low", QString(QChar(0xDC9C)) + u"a"_s, 100, Qt::LeftToRight, u"Unpaired UTF-16 low surrogate.", false},
        {"resolved rtl", u"- שלום"_s, 100, Qt::LeftToRight, u"Resolved RTL runs are not supported.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            cellLayout(c.text, c.width, c.direction);
            FAIL();
        } catch (const UnsupportedError &error) {
            // The handler that runs reveals the type thrown, so checking the flag here catches a
            // right message carried by the wrong exception.
            EXPECT_TRUE(c.unsupported);
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
        } catch (const ArgumentError &error) {
            EXPECT_FALSE(c.unsupported);
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
        }
    }
    // The span says "ab" and the source "abc". Offsets into one would not fit the other, so the
    // mismatch is refused at construction.
    EXPECT_THROW(CellParagraphLayout(EditorTextSpan{.text = u"ab"_s}, kCellStyle, u"abc"_s, Qt::LeftToRight, 1, 100),
                 ArgumentError);
}

TEST(CellParagraphLayout, ACaretAtASoftWrapFollowsItsAffinityAndAtALineFeedStays)
{
    const CellParagraphLayout layout = cellLayout(u"aaaa bbbb cccc\nd"_s, 50);
    const QList<CellVisualLine> &lines = layout.lines();
    ASSERT_GE(lines.size(), 3);
    const int wrap = lines[0].range.end;
    EXPECT_EQ(layout.lineForPosition({wrap, EditorTextAffinity::upstream}).index, 0);
    EXPECT_EQ(layout.lineForPosition({wrap, EditorTextAffinity::downstream}).index, 1);
    const CellVisualLine &fed = *std::find_if(lines.begin(), lines.end(),
                                              [](const CellVisualLine &l) { return l.lineBreak == CellLineBreak::lf; });
    // The feed sits at offset 14 and the next line starts at 15. The two lines share no offset
    // here, so neither affinity can move the caret off the line that was fed.
    for (const EditorTextAffinity affinity : {EditorTextAffinity::upstream, EditorTextAffinity::downstream})
        EXPECT_EQ(layout.lineForPosition({fed.breakRange.start, affinity}).index, fed.index);
    // The text has 16 units, and a position past its end throws instead of being clamped.
    EXPECT_THROW(layout.lineForPosition({99}), RangeError);
    const QRectF caret = layout.caretRect({wrap, EditorTextAffinity::downstream});
    EXPECT_EQ(caret.width(), 1.5);
    EXPECT_NEAR(caret.top(), lines[1].top, 1e-6);
}

TEST(CellParagraphLayout, HitsLeftOfTheBodyFallInThePrefixAndPastAWrapAtItsEnd)
{
    const CellParagraphLayout layout = cellLayout(u"- aaaa bbbb cccc"_s, 60);
    const QList<CellVisualLine> &lines = layout.lines();
    ASSERT_GE(lines.size(), 2);
    const double middle = lines[0].top + lines[0].height / 2;
    const EditorTextPosition inPrefix = layout.getPositionForOffset({1, middle});
    EXPECT_LE(inPrefix.offset, 2);
    EXPECT_EQ(inPrefix.affinity, EditorTextAffinity::upstream);
    const EditorTextPosition pastEnd = layout.getPositionForOffset({59, middle});
    EXPECT_EQ(pastEnd, (EditorTextPosition{lines[0].range.end, EditorTextAffinity::upstream}));
    // A point above and left of the text is clamped to the first offset, but a coordinate that is
    // not a number throws.
    EXPECT_EQ(layout.getPositionForOffset({-5, -5}).offset, 0);
    EXPECT_THROW(layout.getPositionForOffset({qQNaN(), 0}), ArgumentError);
}

TEST(CellParagraphLayout, ASelectedLineFeedShowsAsAZeroWidthBoxAsTallAsItsLine)
{
    const CellParagraphLayout layout = cellLayout(u"ab\ncd"_s);
    // The selection 1..4 holds "b", the feed at 2 and "c", which makes two text boxes and one box
    // for the feed.
    const QList<CellSelectionBox> boxes = layout.selectionBoxes(1, 4);
    const auto feed = std::find_if(boxes.begin(), boxes.end(), [](const CellSelectionBox &b) { return b.isLineBreak; });
    ASSERT_NE(feed, boxes.end());
    EXPECT_EQ(feed->rect.width(), 0);
    EXPECT_NEAR(feed->rect.left(), layout.getOffsetForCaret({2}).x(), 1e-6);
    EXPECT_EQ(feed->rect.height(), layout.lines()[0].height);
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const CellSelectionBox &b) { return !b.isLineBreak; }), 2);
    // An empty selection and a negative start give no boxes, whereas an end past the five units of
    // text throws.
    EXPECT_TRUE(layout.selectionBoxes(2, 2).isEmpty());
    EXPECT_TRUE(layout.selectionBoxes(-1, 3).isEmpty());
    EXPECT_THROW(layout.selectionBoxes(0, 9), RangeError);
}

TEST(CellParagraphLayout, EveryQueryFailsAfterDisposeAndDisposingTwiceIsHarmless)
{
    CellParagraphLayout layout = cellLayout(u"- a"_s);
    // The query works before disposal, so the StateErrors below come from dispose and not from the
    // text.
    EXPECT_EQ(layout.getWordBoundary({2}), (EditorTextRange{2, 3}));
    layout.dispose();
    layout.dispose();
    EXPECT_THROW(layout.caretRect({0}), StateError);
    EXPECT_THROW(layout.getPositionForOffset({0, 0}), StateError);
    EXPECT_THROW(layout.selectionBoxes(0, 1), StateError);
    EXPECT_EQ(layout.lines().size(), 1); // plain fields stay readable
}

// Qt keeps grapheme clusters whole when it breaks lines; the rule below is for an engine
// line whose start falls inside a cluster, simulated by a body whose starts are invalid
// below a given width.
TEST(CellParagraphLayout, ABreakInsideAGraphemeIsLaidOutAgainAtTheWidestGraphemeAdvance)
{
    const QString text = u"ab"_s + u"e\u0301\u0301"_s + u"cd"_s; // one cluster of three units at 2..5
    EditorTextParagraph measured(EditorTextSpan{.text = text});
    measured.layout();
    const QList<EditorTextBox> clusterBoxes = measured.boxesForRange(2, 5);
    ASSERT_EQ(clusterBoxes.size(), 1);
    // The cluster's own measured width serves as the threshold below which the fake engine reports
    // invalid starts.
    const double widest = clusterBoxes.first().rect.width();

    QList<double> laidOutAt;
    // Returning no value means that the line starts were invalid at that width. Each width tried
    // is recorded so that the number of attempts and their order can be checked.
    const auto layOut = [&](double maxWidth) -> std::optional<QList<int>> {
        laidOutAt.append(maxWidth);
        if (maxWidth < widest)
            return std::nullopt;
        return QList<int>{0, 5, 7};
    };
    // The first attempt at 2.0 fails, and the second at the widest advance succeeds. The result
    // holds the line starts 0 and 5 and closes with the end of the text, 7.
    const QList<int> starts = detail::resolveCellBodyLineStarts(2.0, 0, 7, layOut, [&] { return widest; });
    EXPECT_EQ(starts, (QList<int>{0, 5, 7}));
    EXPECT_EQ(laidOutAt, (QList<double>{2.0, widest}));

    try {
        // The available width already equals the widest grapheme, so laying out again at that
        // width could not help and the error names the content range instead.
        detail::resolveCellBodyLineStarts(widest, 4, 11, [](double) { return std::nullopt; }, [&] { return widest; });
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Engine returned invalid visual line boundaries for contentRange=4..11; no grapheme "
                                   u"wider than the available content width can explain the split."_s);
    }
    try {
        // Here 1.0 is less than 2.5, so a second attempt is made. It fails too, and the message
        // gives the width it was made at.
        detail::resolveCellBodyLineStarts(1.0, 0, 7, [](double) { return std::nullopt; }, [] { return 2.5; });
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Native line boundaries remain invalid after shaping at the widest measured grapheme "
                                   u"advance (2.5)."_s);
    }

    // The probe itself: a line the engine starts inside the cluster is refused.
    const QList<CellBand> bands{{.bottom = 10, .baseline = 8, .centerY = 5}, {.top = 10, .bottom = 20, .baseline = 18, .centerY = 15}};
    // The cluster covers 2..5, so 3 and 4 are the offsets inside it where no line may start.
    const auto boundary = [](int offset) { return offset != 3 && offset != 4; };
    // The first line starts at 0 whatever the probe answers, so the answer matters for the second
    // band. 3 is inside the cluster, 5 is accepted, and 0 is refused because the second line would
    // not advance past the first.
    EXPECT_FALSE(detail::collectCellLineStarts(bands, 7, [](QPointF) { return 3; }, boundary));
    EXPECT_EQ(detail::collectCellLineStarts(bands, 7, [](QPointF) { return 5; }, boundary), (QList<int>{0, 5, 7}));
    EXPECT_FALSE(detail::collectCellLineStarts(bands, 7, [](QPointF) { return 0; }, boundary));
}

} // namespace
} // namespace orvel
