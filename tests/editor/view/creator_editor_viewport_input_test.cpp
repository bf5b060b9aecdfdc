/*
 * Drives a viewport with input-method events, key presses and typing, then checks the controller's
 * text, selection and undo state and the view's answers to input-method queries. Each test builds
 * a ViewFixture, gives it focus, places the caret through the controller and sends input to the
 * view. An edit reaches the layout with the next frame, so tests pump after editing before they
 * read geometry. Offsets run through the whole document, with one position for the line break
 * between rows.
 */
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QInputMethodEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// A preedit replaces the one before it, so successive calls pass the whole composition so far, not
// just the new letters. sendEvent delivers synchronously, which is why the event can live on the
// stack.
void sendPreedit(CreatorEditorViewport &view, const QString &preedit)
{
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(&view, &event);
}

// The default event carries an empty preedit, so the commit string takes the place of the open
// composition and ends it in one step.
void sendCommit(CreatorEditorViewport &view, const QString &commit)
{
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(&view, &event);
}

// Comparing the whole list checks the row structure as well as the words: a split or a join
// changes the number of titles.
QStringList titlesOf(const EditorDocumentController &controller)
{
    QStringList titles;
    for (const EditorRow &row : controller.rows())
        titles.append(row.title());
    return titles;
}

// The size in UTF-16 units is also the caret position after the last character. It is read afresh
// at each call, so it moves along with a growing composition.
int endOf(const EditorDocumentController &controller) { return static_cast<int>(controller.value().text.size()); }

} // namespace

TEST(CreatorEditorViewportInput, ACompositionIsOneUndoStepAndHoldsBackStructuralWorkWhileOpen)
{
    ViewFixture fixture({pdf_test::heading(u"Başlık"_s, 1), pdf_test::paragraph(u"Metin "_s), pdf_test::paragraph(u"Son"_s)});
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    // "Metin " is six characters long, so this is the end of row 1, trailing space included.
    const int caret = controller.lineStarts()[1] + 6;
    controller.setSelection(EditorTextSelection::collapsed(caret));
    fixture.pump();

    sendPreedit(*fixture.view, u"k"_s);
    sendPreedit(*fixture.view, u"kal"_s);
    fixture.pump();
    EXPECT_EQ(controller.rows()[1].title(), u"Metin kal"_s);
    // The composing text already stands in the document: "kal" takes three positions, from the old
    // caret to caret + 3.
    EXPECT_EQ(controller.value().composing, (EditorTextRange{caret, caret + 3}));
    ASSERT_TRUE(fixture.view->hasActiveComposition());
    // The input method hears of the text around the caret without its own composition.
    EXPECT_EQ(fixture.view->inputMethodQuery(Qt::ImSurroundingText).toString(), u"Metin "_s);
    // The position counts within the row's text, not the document: the caret's document offset is
    // 13, because "Başlık" and its line break take the first seven positions.
    EXPECT_EQ(fixture.view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);

    // Folding, a mode switch and formatting wait for the composition.
    const int headingKey = controller.rows()[0].key();
    auto *fold = fixture.view->viewport()->findChild<QToolButton *>(u"creator-fold-section-%1"_s.arg(headingKey));
    ASSERT_NE(fold, nullptr);
    EXPECT_FALSE(fold->isEnabled());
    // Calling the view directly goes past the disabled button, so this checks that the view itself
    // refuses to fold during a composition.
    fixture.view->toggleSection(headingKey);
    EXPECT_TRUE(fixture.session->viewportMemory().sectionFolding->collapsedKeys().isEmpty());
    fixture.setPaperMode(true);
    EXPECT_FALSE(fixture.view->effectivePaperMode());
    // Both calls go straight to the controller, so the wait for the composition has to hold there
    // too, not only in the view.
    controller.setHeadingLevel(2);
    controller.toggleTextMark(DocumentTextMark::bold);
    EXPECT_EQ(controller.rows()[1].textFormat(), DocumentTextFormat());

    // The commit replaces "kal" rather than following it, giving "Metin kalem" and not "Metin
    // kalkalem".
    sendCommit(*fixture.view, u"kalem"_s);
    fixture.pump();
    EXPECT_EQ(controller.rows()[1].title(), u"Metin kalem"_s);
    EXPECT_FALSE(fixture.view->hasActiveComposition());
    EXPECT_TRUE(fold->isEnabled());
    // The held mode switch goes through once the composition has ended.
    EXPECT_TRUE(fixture.view->effectivePaperMode());

    // Two preedits and a commit changed the row, yet one undo must bring back "Metin " and leave
    // nothing further to undo.
    controller.undo();
    EXPECT_EQ(titlesOf(controller), (QStringList{u"Başlık"_s, u"Metin "_s, u"Son"_s}));
    EXPECT_FALSE(controller.canUndo());
}

TEST(CreatorEditorViewportInput, TypesEntersAndDeletesThroughTheKeyboard)
{
    ViewFixture fixture({pdf_test::paragraph(u"Bir"_s), pdf_test::paragraph(u"İki"_s)});
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    // Offset 3 is the end of "Bir", so typing continues the first row and Return opens a new one
    // before "İki".
    controller.setSelection(EditorTextSelection::collapsed(3));

    fixture.type(u" ve"_s);
    QTest::keyClick(fixture.view.get(), Qt::Key_Return);
    fixture.type(u"yarım"_s);
    QTest::keyClick(fixture.view.get(), Qt::Key_Backspace);
    EXPECT_EQ(titlesOf(controller), (QStringList{u"Bir ve"_s, u"yarı"_s, u"İki"_s}));

    // Right at the end of a row steps over the line break; Delete joins the next row.
    QTest::keyClick(fixture.view.get(), Qt::Key_Right);
    // Rows start at 0, 7 and 12 here: "Bir ve" takes six positions and "yarı" four, with a line
    // break after each. Right therefore moves from 11 to 12.
    EXPECT_EQ(controller.value().selection, EditorTextSelection::collapsed(controller.lineStarts()[2]));
    // Left goes back over the break to 11, so that Delete removes the break and not a letter of
    // "İki".
    QTest::keyClick(fixture.view.get(), Qt::Key_Left);
    QTest::keyClick(fixture.view.get(), Qt::Key_Delete);
    EXPECT_EQ(titlesOf(controller), (QStringList{u"Bir ve"_s, u"yarıİki"_s}));

    // Shift+Left extends by one grapheme cluster; Up goes to the row above.
    QTest::keyClick(fixture.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    // The base stays where the selection began and only the extent moves, from 11 to 10.
    EXPECT_EQ(controller.value().selection.baseOffset, 11);
    EXPECT_EQ(controller.value().selection.extentOffset, 10);
    fixture.pump();
    QTest::keyClick(fixture.view.get(), Qt::Key_Up);
    EXPECT_LT(controller.value().selection.extentOffset, controller.lineStarts()[1]);
    // A shortcut chord types nothing.
    QTest::keyClick(fixture.view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(titlesOf(controller), (QStringList{u"Bir ve"_s, u"yarıİki"_s}));
}

TEST(CreatorEditorViewportInput, TellsTheInputMethodWhereTheCaretAndTheCompositionStand)
{
    ViewFixture fixture({pdf_test::paragraph(u"Kısa satır"_s)});
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    controller.setSelection(EditorTextSelection::collapsed(endOf(controller)));
    fixture.pump();
    const QRectF caret = fixture.view->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // getCaretRect is not callable through the const reference that layout() returns, hence the
    // cast. The reference is used again after the composition has changed the text.
    const auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
    EXPECT_EQ(caret, const_cast<EditorCanvasLayout &>(layout).getCaretRect({endOf(controller)}));

    sendPreedit(*fixture.view, u"yazılıyor"_s);
    fixture.pump();
    // While composing, the candidate window goes under the whole composing text.
    const QRectF composing = fixture.view->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // The rectangle begins where the caret stood before composing, and a width above 40 px tells
    // it apart from a thin caret.
    EXPECT_NEAR(composing.left(), caret.left(), 1);
    EXPECT_GT(composing.width(), 40);
    // The anchor rectangle, by contrast, follows the caret to the end of the composing text, since
    // endOf now counts it.
    EXPECT_EQ(fixture.view->inputMethodQuery(Qt::ImAnchorRectangle).toRectF().left(),
              const_cast<EditorCanvasLayout &>(layout).getCaretRect({endOf(controller)}).left());
}

TEST(CreatorEditorViewportInput, KeepsTheCaretTwentyPixelsInsideTheView)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 1; i <= 80; ++i)
        blocks.append(pdf_test::paragraph(u"Satır %1"_s.arg(i)));
    ViewFixture fixture(blocks, {}, QSize(600, 300));
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
    const double height = fixture.view->viewport()->height();

    // The last row whose caret stands at least 20 px above the bottom edge: no scroll.
    int inside = 0;
    // Later rows stand lower, so the last assignment keeps the lowest row that still fits. The
    // view is unscrolled, which lets layout positions be compared with the viewport height
    // directly.
    for (int row = 0; row < controller.rows().size(); ++row)
        if (layout.getCaretRect({controller.lineStarts()[row]}).bottom() <= height - 20)
            inside = row;
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[inside]));
    fixture.pump();
    EXPECT_EQ(fixture.view->verticalOffset(), 0);

    // Typing in the row below it scrolls, so that 20 px remain below the caret.
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[inside + 1]));
    fixture.type(u"x"_s);
    fixture.pump();
    const QRectF caret = layout.getCaretRect({controller.value().selection.extentOffset});
    // Subtracting the scroll offset turns the layout position into a view position. The caret must
    // land on the 20 px line itself, so the view scrolls no further than it has to.
    EXPECT_NEAR(caret.bottom() - fixture.view->verticalOffset(), height - 20, 0.5);
}

TEST(CreatorEditorViewportInput, ARefusedEditShowsTheDocumentsWordsAndChangesNothing)
{
    CreatorIdeaDocumentBlock table = pdf_test::tableBlock(
        u"t"_s, 1, 1, false, [](const QString &id, int, int) { return DocumentTableCell(id, u"hücre"_s); });
    table.title = u"cap"_s;
    ViewFixture fixture({pdf_test::paragraph(u"aa"_s), table, pdf_test::paragraph(u"cc"_s)});
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    const QString before = controller.value().text;
    // Typing over a selection from a paragraph into a table's caption would cut into the table.
    controller.setSelection(EditorTextSelection::range(1, 5));
    fixture.type(u"x"_s);
    EXPECT_EQ(controller.value().text, before);
    // Comparing the whole list also requires that the refusal is reported exactly once.
    EXPECT_EQ(fixture.messages, QStringList{u"Tablo bloğu bu şekilde değiştirilemez."_s});
}
