/*
 * Drives an editor view with real key presses and checks what they leave in the document, the
 * scroll offset and the folding state. A test builds its rows, sets the selection by text offset,
 * presses a chord and then reads the controller or the view. Offsets run through the whole text,
 * with one position for the break between two rows, so a row starts one past the end of the row
 * above. Both selecting and pressing let the frames run, so the checks see settled state.
 */
#include "editor/controller/editor_test_support.h"
#include "editor/editor_screenshots.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editing_view_fixture.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

constexpr Qt::KeyboardModifiers kCtrlShiftChord = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

TEST(CreatorEditorViewportShortcuts, CtrlShift2TogglesLevelTwoOverUniformAndMixedSelections)
{
    // "Birinci" (level 2) / "İkinci" (level 2) / "Üçüncü": rows at 0, 8 and 15.
    EditingView f({pdf_test::heading(u"Birinci"_s, 2), pdf_test::heading(u"İkinci"_s, 2),
                   pdf_test::paragraph(u"Üçüncü"_s)});
    // Offsets 2 to 10 touch the first two rows, both at level 2, so the chord clears them.
    f.select(2, 10);
    f.press(Qt::Key_2, kCtrlShiftChord);
    EXPECT_EQ(editor_test::headingLevels(f.controller()), (QList<int>{0, 0, 0}));

    // Putting the level back on the first row alone makes the next selection mixed. One row
    // without the level is then enough for the chord to set it everywhere instead of clearing it.
    f.select(0, 0);
    f.press(Qt::Key_2, kCtrlShiftChord);
    f.select(2, 18); // level 2, then two paragraphs
    f.press(Qt::Key_2, kCtrlShiftChord);
    EXPECT_EQ(editor_test::headingLevels(f.controller()), (QList<int>{2, 2, 2}));
    EXPECT_TRUE(editor_test::savePicture(f.grab(), u"editor-shortcuts-headings"_s));
}

TEST(CreatorEditorViewportShortcuts, CtrlShift8RemovesABulletList)
{
    EditingView f({pdf_test::listItem(u"süt"_s, DocumentListStyle::bullet),
                   pdf_test::listItem(u"ekmek"_s, DocumentListStyle::bullet)});
    // The second item starts at 4, after "süt" and its break, so 1 to 6 reaches into both.
    f.select(1, 6);
    f.press(Qt::Key_8, kCtrlShiftChord);
    EXPECT_EQ(editor_test::listStyles(f.controller()), (QList<DocumentListStyle>{DocumentListStyle::none, DocumentListStyle::none}));
    f.press(Qt::Key_7, kCtrlShiftChord);
    EXPECT_EQ(editor_test::listStyles(f.controller()),
              (QList<DocumentListStyle>{DocumentListStyle::numbered, DocumentListStyle::numbered}));
}

TEST(CreatorEditorViewportShortcuts, PageDownScrollsNinetyPercentOfTheViewAndKeepsTheCaret)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    // The rows must be taller than 2.8 windows, or the second Page Down would stop at the end of
    // the document short of 1.8 heights.
    for (int i = 0; i < 200; ++i)
        blocks.append(pdf_test::paragraph(u"Satır %1"_s.arg(i)));
    EditingView f(blocks);
    f.select(3, 3);
    const double height = f.view->viewport()->height();
    f.press(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(f.view->verticalOffset(), 0.9 * height);
    f.press(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(f.view->verticalOffset(), 1.8 * height);
    // The caret's row is now above the window, and the view did not jump back to show it.
    EXPECT_EQ(f.controller().value().selection, EditorTextSelection::collapsed(3));
    f.press(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(f.view->verticalOffset(), 0.9 * height);
}

TEST(CreatorEditorViewportShortcuts, WithoutRichTextFormattingKeysDoNothingWhileTabIndents)
{
    // The adjustment runs after the fixture has switched rich text on, so its false wins.
    EditingView f({pdf_test::paragraph(u"kalın"_s), pdf_test::paragraph(u"iki"_s)},
                  [](CreatorEditorViewportConfiguration &c) { c.richText = false; });
    f.select(0, 5);
    f.press(Qt::Key_B, Qt::ControlModifier);
    f.press(Qt::Key_2, kCtrlShiftChord);
    f.press(Qt::Key_8, kCtrlShiftChord);
    EXPECT_EQ(f.controller().rows()[0].textFormat(), DocumentTextFormat());
    EXPECT_EQ(editor_test::titles(f.controller()), (QStringList{u"kalın"_s, u"iki"_s}));

    // The second row starts at 6, so the caret stands inside its text, after the first letter.
    f.select(7, 7);
    f.press(Qt::Key_Tab);
    EXPECT_EQ(f.controller().rows()[1].depth(), 1);
    // Tab was taken as an indent and did not move the focus to another widget.
    EXPECT_TRUE(f.view->hasFocus());
}

TEST(CreatorEditorViewportShortcuts, BackspaceAfterACollapsedSectionOpensItBeforeItDeletes)
{
    // "Başlık" (level 1) folds "gizli"; the next section's "Sonra" follows at 13.
    EditingView f({pdf_test::heading(u"Başlık"_s, 1), pdf_test::paragraph(u"gizli"_s),
                   pdf_test::heading(u"Sonra"_s, 1)});
    EditorSectionFolding &folding = *f.session->viewportMemory().sectionFolding;
    f.view->toggleSection(f.controller().rows()[0].key());
    f.pump();
    ASSERT_FALSE(folding.hiddenRowKeys().isEmpty());
    f.select(13, 13);

    // The row above the caret is hidden, so this press only unfolds it; the next one joins "Sonra"
    // to "gizli".
    f.press(Qt::Key_Backspace);
    EXPECT_TRUE(folding.hiddenRowKeys().isEmpty());
    EXPECT_EQ(editor_test::titles(f.controller()), (QStringList{u"Başlık"_s, u"gizli"_s, u"Sonra"_s}));
    f.press(Qt::Key_Backspace);
    EXPECT_EQ(editor_test::titles(f.controller()), (QStringList{u"Başlık"_s, u"gizliSonra"_s}));
}
