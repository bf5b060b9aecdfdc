/*
 * Checks captureViewPosition, which describes the top of the view as a text anchor plus a fraction
 * of the row. One case captures while a row scroll is still waiting for layout and again after the
 * frame; the other asks a view that has had no layout.
 */
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/positions/editor_position_resolution.h"
#include "editor/view/editor_view_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Stored rows, so every row anchors.
QList<CreatorIdeaDocumentBlock> storedRows(int count)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.append(pdf_test::paragraph(u"Satır %1: kaydedilmiş bir paragraf"_s.arg(i)));
        // Ids run from 1 to count without repeats, so each row can be told from the others.
        blocks.last().id = i + 1;
    }
    return blocks;
}

} // namespace

TEST(CreatorEditorViewportPosition, ACaptureNamesTheRowAViewIsScrollingTo)
{
    ViewFixture f(storedRows(80), {}, QSize(600, 300));
    // An edit leaves the layout behind the document until the next frame, so the row
    // scroll waits for that build.
    EditorEditingValue edited = f.controller().value();
    // The extra character moves the start of every later row by one, so the expected anchor is
    // taken from lineStarts after the edit.
    edited.text.prepend(u"!"_s);
    edited.selection = EditorTextSelection::collapsed(1);
    f.controller().applyEditingValue(edited);
    f.view->scrollToRow(5, true, 0.25);
    // Nothing may pump before this capture: a frame would settle the scroll. The answer has to be
    // the requested target, hence the exact 0.25.
    const std::optional<EditorViewPosition> position = f.view->captureViewPosition();
    ASSERT_TRUE(position);
    EXPECT_EQ(position->top, captureEditorTextAnchor(f.controller(), f.controller().lineStarts()[5]));
    EXPECT_DOUBLE_EQ(position->intraRowFraction, 0.25);

    f.pump();
    const std::optional<EditorViewPosition> settled = f.view->captureViewPosition();
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->top, position->top);
    // This capture comes after the scroll has been carried out, so the fraction is compared with a
    // tolerance.
    EXPECT_NEAR(settled->intraRowFraction, 0.25, 0.05);
}

TEST(CreatorEditorViewportPosition, NothingBeforeTheFirstLayout)
{
    EditorDocumentController controller(storedRows(3));
    EditorViewportMemory memory;
    // The view receives plain pointers, so the controller and the memory are declared first and
    // outlive it. It is neither shown nor pumped.
    CreatorEditorViewport view({.controller = &controller, .viewportMemory = &memory});
    EXPECT_EQ(view.captureViewPosition(), std::nullopt);
}
