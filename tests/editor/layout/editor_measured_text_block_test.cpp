/*
 * Checks how measured text lines become a block that pages can cut, and how the paginated block is
 * mapped back to text. Lines go into fromVisualLines, whose flow block is handed to the page plan;
 * fragments then turns the plan's slices into text ranges and drawing origins. Synthetic lines
 * with round numbers make the arithmetic visible, while real laid-out paragraphs cover wrapping,
 * hit testing and carets.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/layout/editor_page_plan_errors.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line_preparation.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

// Lines of 20 px covering ten code units each; `safe` says which may end a page.
QList<EditorVisualLine> twentyPixelLines(const QList<bool> &safe)
{
    QList<EditorVisualLine> lines;
    for (int i = 0; i < safe.size(); ++i) {
        const double top = 20.0 * i;
        lines.append({.range = {10 * i, 10 * (i + 1)},
                      .top = top,
                      .bottom = top + 20,
                      .baseline = top + 15,
                      .ascentTop = top + 2,
                      .descentBottom = top + 19,
                      .left = 0,
                      .width = 100,
                      .safeBreakAfter = safe[i]});
    }
    return lines;
}

// Turns the outcome into text, "name: message" or "accepted", so refusals and successes fit one
// table. An error raised without an argument name gives a leading ": ". Exceptions of other types
// pass through and fail the test.
QString textBlockRefusal(const std::function<void()> &build)
{
    try {
        build();
    } catch (const ArgumentError &error) {
        return error.name() + u": "_s + error.message();
    }
    return u"accepted"_s;
}

} // namespace

TEST(EditorMeasuredTextBlock, BreaksAfterEverySafeLineAndAtItsFullHeight)
{
    // A break offset is the top inset plus the bottom of a safe line, and the last offset also
    // takes in the bottom inset. Three safe lines give 5 + 20 = 25, 5 + 40 = 45 and 5 + 60 + 3 =
    // 68. The last line ends the block whether or not it is marked safe, which is why a single
    // unsafe line still gives 5 + 20 + 3 = 28.
    struct Case {
        const char *name;
        QList<bool> safe;
        QList<double> offsets;
    };
    // topInset 5 and bottomInset 3 around the lines.
    const Case cases[] = {
        {"one unsafe line still ends at its height", {false}, {28}},
        {"the first two of three lines safe", {true, true, true}, {25, 45, 68}},
        {"an unsafe middle line", {true, false, false}, {25, 68}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorMeasuredTextBlock block =
            EditorMeasuredTextBlock::fromVisualLines(8, twentyPixelLines(c.safe), 5, 12, 3);
        EXPECT_EQ(block.flowBlock().key(), 8);
        EXPECT_EQ(block.flowBlock().breakOffsets(), c.offsets);
        EXPECT_EQ(block.flowBlock().height(), c.offsets.last());
        EXPECT_EQ(block.lines(), twentyPixelLines(c.safe));
        EXPECT_EQ(block.topInset(), 5.0);
        EXPECT_EQ(block.leftInset(), 12.0);
    }
}

TEST(EditorMeasuredTextBlock, RefusesBadInsetsNoLinesAndInconsistentLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const QList<EditorVisualLine> lines = twentyPixelLines({true});
    const QString insets = u": Text flow insets must be finite and nonnegative."_s;
    struct Case {
        const char *name;
        QList<EditorVisualLine> lines;
        double top;
        double left;
        double bottom;
        QString refusal;
    };
    // One bad value sits in a different inset each time, so all three are seen to be checked. Zero
    // is the lowest inset accepted.
    const Case cases[] = {
        {"negative top", lines, -1, 0, 0, insets},
        {"NaN left", lines, 0, nan, 0, insets},
        {"infinite bottom", lines, 0, 0, infinity, insets},
        {"no lines", {}, 0, 0, 0, u"visualLines: Must not be empty."_s},
        {"zero insets", lines, 0, 0, 0, u"accepted"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textBlockRefusal([&] { EditorMeasuredTextBlock::fromVisualLines(1, c.lines, c.top, c.left, c.bottom); }),
                  c.refusal);
    }

    // A safe line below the last one's bottom gives offsets out of order.
    QList<EditorVisualLine> crossed = twentyPixelLines({true, true});
    // With zero insets the offsets become 50 and then 40, the height of the block. The refusal
    // comes from the flow block's own check, so it names the block key and has another exception
    // type than the refusals above.
    crossed[0].bottom = 50;
    try {
        EditorMeasuredTextBlock::fromVisualLines(3, crossed, 0, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const EditorPagePlanInputException &error) {
        EXPECT_EQ(error.message(), u"Block 3 break offsets cannot exceed its height."_s);
    }
}

TEST(EditorMeasuredTextBlock, GivesEachPageTheLinesItShows)
{
    // A filler leaves 45 px of the first page: the row's lines end at 25 and 45 there, so
    // page 0 ends exactly on the second line's bottom and page 1 starts with the third.
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    // The break offsets are 25, 45, 65 and 5 + 80 + 3 = 88. The 45 px left on page 0 take the
    // first two, and the slice from 45 to 88 goes to page 1.
    const EditorMeasuredTextBlock block =
        EditorMeasuredTextBlock::fromVisualLines(8, twentyPixelLines({true, true, true, true}), 5, 12, 3);
    const double filler = a4.bodyHeight() - 45;
    const EditorPagePlan plan =
        EditorPagePlan::paginate({EditorFlowBlock(1, filler, {filler}), block.flowBlock()}, a4);
    const QList<EditorTextPageFragment> fragments = block.fragments(plan);
    ASSERT_EQ(fragments.size(), 2);

    EXPECT_EQ(fragments[0].fragment, plan.fragmentsForBlock(8)[0]);
    EXPECT_EQ(fragments[0].range, (EditorTextRange{0, 20}));
    EXPECT_DOUBLE_EQ(fragments[0].origin.x(), a4.marginLeft() + 12);
    // The origin is where the text layout starts, so it lies one top inset below the top of the
    // block's slice.
    EXPECT_DOUBLE_EQ(fragments[0].origin.y(), a4.marginTop() + filler + 5);

    EXPECT_EQ(fragments[1].fragment.sourceTop, 45.0);
    EXPECT_EQ(fragments[1].range, (EditorTextRange{20, 40}));
    // The layout's origin lies above the page-1 fragment by the slice already shown.
    EXPECT_DOUBLE_EQ(fragments[1].origin.y(), a4.canvasPageRectAt(1).top() + a4.marginTop() - 45 + 5);
}

TEST(EditorMeasuredTextBlock, ARealParagraphOnOnePageShowsItsWholeText)
{
    const QString text = u"Sayfa düzeni bir satırı asla iki sayfa arasında bölmez; paragraf yine de bölünebilir."_s;
    EditorTextParagraph paragraph(EditorTextSpan{.text = text});
    paragraph.layout(120);
    const QList<EditorVisualLine> lines = measureEditorVisualLines(paragraph);
    // The width of 120 must wrap the sentence, or the single fragment would not show that several
    // lines join into one range.
    ASSERT_GT(lines.size(), 1);
    const EditorMeasuredTextBlock block = EditorMeasuredTextBlock::fromVisualLines(2, lines, 4, 0, 4);
    const EditorPagePlan plan = EditorPagePlan::paginate({block.flowBlock()}, EditorPageGeometry::a4());
    const QList<EditorTextPageFragment> fragments = block.fragments(plan);
    ASSERT_EQ(fragments.size(), 1);
    EXPECT_EQ(fragments[0].range, (EditorTextRange{0, static_cast<int>(text.size())}));
    // The 8 is the top inset of 4 plus the bottom inset of 4.
    EXPECT_DOUBLE_EQ(block.flowBlock().height(), lines.last().bottom + 8);
}

TEST(EditorMeasuredTextBlock, RefusesAPointOfAnotherBlockAndAnOffsetOutsideItsText)
{
    // U+2028 breaks the line inside one paragraph and is itself a code unit, so it counts towards
    // textLength.
    const QString text = u"İlk satır\u2028İkinci satır"_s;
    EditorTextParagraph paragraph(EditorTextSpan{.text = text});
    paragraph.layout(400);
    const EditorMeasuredTextBlock block =
        EditorMeasuredTextBlock::fromVisualLines(2, measureEditorVisualLines(paragraph), 4, 0, 4);
    EXPECT_EQ(block.textLength(), text.size());
    const EditorPagePlan plan =
        EditorPagePlan::paginate({EditorFlowBlock(1, 100, {100}), block.flowBlock()}, EditorPageGeometry::a4());
    // Block 1 fills the first 100 px of the body, so 50 px below the margin is inside it and above
    // the text block.
    const double onOther = EditorPageGeometry::a4().marginTop() + 50;
    EXPECT_EQ(textBlockRefusal([&] { block.hitTest(QPointF(100, onOther), paragraph, plan); }),
              u": Canvas point belongs to another text flow block."_s);
    for (const int offset : {-1, static_cast<int>(text.size()) + 1}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(textBlockRefusal([&] { block.caretRect(paragraph, plan, {offset}); }),
                  u": Invalid text position or caret width."_s);
    }
    // The offset just past the last code unit is valid: it is the caret position at the end of the
    // text.
    EXPECT_EQ(textBlockRefusal([&] { block.caretRect(paragraph, plan, {static_cast<int>(text.size())}); }),
              u"accepted"_s);
}
