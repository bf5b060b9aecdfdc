/*
 * Checks how a view's scroll place and selection are captured as row anchors that don't depend on
 * pixels. Each test builds a controller, configures a layout from its rows, and only then
 * captures, since the capture reads geometry from that layout. The continuous layout yields the
 * top row and a fraction of its height, while the paged one yields the text offset of the line at
 * the top edge. The last test separates having no position at all from having one without anchors.
 */
#include "editor/positions/editor_view_position_capture.h"

#include "editor/controller/editor_test_support.h"
#include "editor/positions/editor_position_resolution.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

const QString kLongTitle = u"bir iki üç dört beş altı yedi sekiz dokuz on "_s.repeated(4);

// Stored rows (so every row anchors): "başlık", a long row, then five short ones.
std::unique_ptr<EditorDocumentController> storedColumn()
{
    // The title has 6 characters, so with its line break the long row starts at document offset 7.
    QList<CreatorIdeaDocumentBlock> blocks{editor_test::paragraph(u"başlık"_s), editor_test::paragraph(kLongTitle)};
    for (int i = 0; i < 5; ++i)
        blocks.push_back(editor_test::paragraph(u"satır %1"_s.arg(i)));
    // The ids must be set before the controller is built from the blocks, because a row without a
    // stored id gives no anchor here.
    for (int i = 0; i < blocks.size(); ++i)
        blocks[i].id = i + 1;
    return controllerOf(blocks);
}

// A template because both layout types take the same configuration. The width decides where the
// long row wraps, so each test picks one that suits it.
template <class Layout>
void configureFor(Layout &layout, const EditorDocumentController &controller, double width, EditorTextStyle style)
{
    layout.configure({.rows = controller.rowList(), .lineStarts = controller.lineStartList(), .baseStyle = style,
                      .width = width});
}

} // namespace

TEST(EditorViewPositionCapture, TheContinuousStripGivesTheTopRowAndHowFarIntoIt)
{
    auto controller = storedColumn();
    // Offset 2 lies in the title and 9 is two characters into the long row, so the two ends anchor
    // to different rows.
    controller->setSelection(EditorTextSelection::range(2, 9));
    EditorViewportLayout layout;
    configureFor(layout, *controller, 160, {.fontSize = 14.0});
    const EditorRowLayout row = layout.layoutRow(1);
    // Makes sure the row wrapped at width 160, so that the fraction is taken over a row of several
    // lines.
    ASSERT_GT(row.height, 40);

    // The offset is 0.3 of the way down the row, and that share must come back whatever the row's
    // pixel height is.
    const auto position = captureEditorViewPosition(
        {.controller = controller.get(), .layout = &layout, .scrollOffset = row.top + 0.3 * row.height});
    ASSERT_TRUE(position);
    EXPECT_EQ(position->top, captureEditorTextAnchor(*controller, controller->lineStarts()[1]));
    EXPECT_NEAR(position->intraRowFraction, 0.3, 1e-9);
    EXPECT_EQ(position->base, captureEditorTextAnchor(*controller, 2));
    EXPECT_EQ(position->extent, captureEditorTextAnchor(*controller, 9));
    EXPECT_EQ(position->affinity, EditorTextAffinity::downstream);
}

TEST(EditorViewPositionCapture, APendingRowScrollNamesWhereTheViewIsGoing)
{
    auto controller = storedColumn();
    EditorViewportLayout layout;
    configureFor(layout, *controller, 400, {.fontSize = 14.0});
    // Index 5 is the sixth row, "satır 3", identified here by its local key and not by its stored
    // id.
    const int fifth = controller->rows()[5].localKey();
    // Scroll offset 0 alone would name the title row; the pending row and its fraction take
    // precedence over it.
    const auto position = captureEditorViewPosition({.controller = controller.get(),
                                                     .layout = &layout,
                                                     .scrollOffset = 0.0,
                                                     .pendingTopRowKey = fifth,
                                                     .pendingIntraRowFraction = 0.25});
    ASSERT_TRUE(position);
    EXPECT_EQ(position->top, captureEditorTextAnchor(*controller, controller->lineStarts()[5]));
    EXPECT_DOUBLE_EQ(position->intraRowFraction, 0.25);
}

TEST(EditorViewPositionCapture, ThePagesGiveTheTextAtTheTopEdge)
{
    auto controller = storedColumn();
    EditorPagedViewportLayout layout;
    configureFor(layout, *controller, 900, EditorPagedViewportLayout::documentTextStyle());
    const EditorRowLayout row = layout.layoutRow(1);
    // The second line is read below, so the row has to wrap at the page's text width too.
    ASSERT_GT(row.painter->lineMetrics().size(), 1);
    // Half way down the long row's second line.
    const EditorLineMetrics &second = row.painter->lineMetrics()[1];
    // The baseline lies inside the second line, not on its edge, so rounding can't move the result
    // to a neighbouring line.
    const double y = row.textTop + second.baseline;

    const auto position =
        captureEditorViewPosition({.controller = controller.get(), .layout = &layout, .scrollOffset = y});
    ASSERT_TRUE(position);
    ASSERT_TRUE(position->top);
    // The anchor snaps to the first character of the line crossing the edge. The offset already
    // carries the place, so the fraction stays 0.
    EXPECT_EQ(position->top->offset(), second.startOffset);
    EXPECT_DOUBLE_EQ(position->intraRowFraction, 0.0);
}

TEST(EditorViewPositionCapture, NothingBeforeTheViewCanSay)
{
    auto controller = storedColumn();
    EditorViewportLayout layout;
    configureFor(layout, *controller, 400, {.fontSize = 14.0});
    EXPECT_EQ(captureEditorViewPosition({.controller = controller.get(), .layout = nullptr, .scrollOffset = 0.0}),
              std::nullopt);
    // An unset scroll offset differs from 0.0, which is a real place at the top and gives a
    // position below.
    EXPECT_EQ(captureEditorViewPosition({.controller = controller.get(), .layout = &layout}), std::nullopt);

    // A fresh, never-saved row anchors nothing, yet the position stands.
    auto fresh = editor_test::controllerOf({u"yeni"_s});
    EditorViewportLayout freshLayout;
    configureFor(freshLayout, *fresh, 400, {.fontSize = 14.0});
    const auto position = captureEditorViewPosition({.controller = fresh.get(), .layout = &freshLayout,
                                                     .scrollOffset = 0.0});
    // The position itself must exist even though its anchors are empty, so a caller has to check
    // each anchor separately.
    ASSERT_TRUE(position);
    EXPECT_EQ(position->top, std::nullopt);
    EXPECT_EQ(position->extent, std::nullopt);
}
