/*
 * Checks what outlives a viewport and what a new one picks up when it is made. The editing session
 * owns the document controller and the viewport memory, so views can be destroyed and rebuilt on
 * the same state. The cases cover find and folding state across views, a view created while input
 * is suspended, and font metric changes that are gathered into one layout pass.
 */
#include "editor/folding/editor_section_folding.h"
#include "editor/layout/editor_font_metrics_epoch.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

TEST(CreatorEditorViewportLifecycle, TheMemoryKeepsTheFindStateAndTheTextAcrossViews)
{
    InMemoryDocumentEditingSession session(std::make_unique<EditorDocumentController>(QList<CreatorIdeaDocumentBlock>{
        pdf_test::heading(u"Başlık"_s, 1), pdf_test::paragraph(u"Gizli"_s), pdf_test::paragraph(u"Son"_s)}));
    // A reference into the session, so the checks below read the same memory the views work on,
    // after the first view is gone as well.
    EditorViewportMemory &memory = session.viewportMemory();
    memory.findOpen = true;
    memory.findQuery = u"giz"_s;
    memory.replaceText = u"açık"_s;
    memory.findCaseSensitive = true;
    memory.findMatchIndex = 2;
    CreatorEditorViewportConfiguration base;
    base.foldingEnabled = true;
    auto view = std::make_unique<CreatorEditorViewport>(creatorEditorViewportConfigurationFor(session, base));
    // Folds the heading's section, which hides "Gizli", before the view goes away.
    view->toggleSection(session.document().rows()[0].key());
    view.reset();
    EXPECT_EQ(memory.lastText, session.document().value().text);
    EXPECT_TRUE(memory.findOpen);
    EXPECT_EQ(memory.findQuery, u"giz"_s);
    EXPECT_EQ(memory.replaceText, u"açık"_s);
    EXPECT_TRUE(memory.findCaseSensitive);
    EXPECT_EQ(memory.findMatchIndex, 2);

    // An edit inside the folded section while no view was open opens it in the next view.
    EditorDocumentController &controller = session.document();
    // Without a section still folded here, the last expectation would pass without showing
    // anything.
    ASSERT_FALSE(memory.sectionFolding->collapsedKeys().isEmpty());
    // "Gizli" has five letters, so the insertion goes to the end of the hidden row. The controller
    // is edited directly because no view exists at this point.
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[1] + 5));
    controller.replaceSelection(u" satır"_s);
    view = std::make_unique<CreatorEditorViewport>(creatorEditorViewportConfigurationFor(session, base));
    EXPECT_TRUE(memory.sectionFolding->collapsedKeys().isEmpty());
}

TEST(CreatorEditorViewportLifecycle, AViewMadeDuringATransitionStartsFrozen)
{
    InMemoryDocumentEditingSession session(std::make_unique<EditorDocumentController>(
        QList<CreatorIdeaDocumentBlock>{pdf_test::paragraph(u"Metin"_s)}));
    // The lease must be taken before the view is constructed, since the state at construction is
    // what is being tested.
    const std::shared_ptr<EditorInputLease> lease = session.document().suspendInput();
    CreatorEditorViewport view(creatorEditorViewportConfigurationFor(session, {}));
    view.show();
    view.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(view.hasFocus());
    // Frozen for the controller it was made on, even once that one's lease ends.
    lease->release();
    // Asking for the keyboard after the release must not thaw the view: it takes no focus and
    // reports input methods as disabled.
    view.requestKeyboard();
    QApplication::processEvents();
    EXPECT_FALSE(view.hasFocus());
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(CreatorEditorViewportLifecycle, FontMetricsChangesBeforeAFrameLayTheRowsOutOnce)
{
    ViewFixture fixture({pdf_test::paragraph(u"Bir"_s), pdf_test::paragraph(u"İki"_s), pdf_test::paragraph(u"Üç"_s)});
    // The cast throws if the view is not using the continuous layout. The reference is read again
    // after the frame, so the test relies on the layout object staying in place.
    const auto &layout = dynamic_cast<const EditorViewportLayout &>(fixture.view->layout());
    const int built = layout.paragraphsBuilt();
    editorDocumentFontMetricsEpochListenable().advance();
    editorDocumentFontMetricsEpochListenable().advance();
    fixture.pump();
    // The counter is cumulative, so the difference counts new work: three rows built once give 3,
    // while one pass for each advance would give 6.
    EXPECT_EQ(layout.paragraphsBuilt() - built, 3);
}
