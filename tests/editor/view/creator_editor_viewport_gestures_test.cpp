#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Where a document offset's caret stands in the viewport.
QPoint pointAt(ViewFixture &fixture, int offset)
{
    // The view hands out its layout as const, while the caret and row queries used here are called
    // on a mutable one, hence the cast.
    auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
    const QRectF caret = layout.getCaretRect({offset});
    // The caret rectangle is in document coordinates; taking off the scroll offsets gives the
    // point on the canvas.
    return QPointF(caret.center().x() - fixture.view->horizontalOffset(),
                   caret.center().y() - fixture.view->verticalOffset())
        .toPoint();
}

QPoint todoBox(ViewFixture &fixture, int rowIndex, QPoint shift = {})
{
    const EditorRowLayout row = const_cast<EditorCanvasLayout &>(fixture.view->layout()).layoutRow(rowIndex);
    return row.checkboxRect->center().toPoint() + shift;
}

} // namespace

TEST(CreatorEditorViewportGestures, AClickPlacesTheCaretAndShiftClickExtendsFromItsBase)
{
    ViewFixture fixture({pdf_test::paragraph(u"Birinci satır"_s), pdf_test::paragraph(u"İkinci satır"_s)});
    QWidget *canvas = fixture.view->viewport();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, pointAt(fixture, 3));
    EXPECT_TRUE(fixture.view->hasFocus());
    EXPECT_EQ(fixture.controller().value().selection, EditorTextSelection::collapsed(3));

    // The first row has 13 characters and a newline, so the second starts at 14 and offset 18 lies
    // four characters into it. The base stays where the plain click put it.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pointAt(fixture, 18));
    EXPECT_EQ(fixture.controller().value().selection.baseOffset, 3);
    EXPECT_EQ(fixture.controller().value().selection.extentOffset, 18);
}

TEST(CreatorEditorViewportGestures, ADragSelectsAndADoubleClickSelectsAWord)
{
    ViewFixture fixture({pdf_test::paragraph(u"kalem defter silgi"_s)});
    QWidget *canvas = fixture.view->viewport();
    QTest::mousePress(canvas, Qt::LeftButton, {}, pointAt(fixture, 1));
    // The move is sent while the button is down; the range then runs from the press at 1 to the
    // pointer at 10.
    QTest::mouseMove(canvas, pointAt(fixture, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, pointAt(fixture, 10));
    EXPECT_EQ(fixture.controller().value().selection.baseOffset, 1);
    EXPECT_EQ(fixture.controller().value().selection.extentOffset, 10);

    // Offset 8 lies inside "defter", which spans 6 to 12; the double click replaces the dragged
    // range with that word.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, pointAt(fixture, 8));
    EXPECT_EQ(fixture.controller().value().selection, EditorTextSelection::range(6, 12));
}

TEST(CreatorEditorViewportGestures, AClickOnATodoBoxTogglesItOnReleaseUnlessThePointerMoved)
{
    ViewFixture fixture({pdf_test::todo(u"Mikrofonu test et"_s, false), pdf_test::todo(u"Notları gönder"_s, false)});
    QWidget *canvas = fixture.view->viewport();
    // Reads the row from the controller on each call, so it sees the state after the latest click.
    const auto completed = [&](int row) { return fixture.controller().rows()[row].isCompleted(); };

    // Within the 6 px margin around the box.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, todoBox(fixture, 0, QPoint(-12, 0)));
    // The first row stays completed from here on, so the later checks for true mean that the box
    // was not toggled back.
    EXPECT_TRUE(completed(0));
    // Moving more than 3 px between press and release keeps it.
    QTest::mousePress(canvas, Qt::LeftButton, {}, todoBox(fixture, 0));
    // The shift of 4 px is just over the limit, and the release happens at the moved point, still
    // near the same box.
    QTest::mouseMove(canvas, todoBox(fixture, 0, QPoint(0, 4)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, todoBox(fixture, 0, QPoint(0, 4)));
    EXPECT_TRUE(completed(0));
    // Releasing over another row's box toggles neither.
    QTest::mousePress(canvas, Qt::LeftButton, {}, todoBox(fixture, 0));
    // Both rows are checked because a release could wrongly toggle either the pressed box or the
    // one under the pointer.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, todoBox(fixture, 1));
    EXPECT_TRUE(completed(0));
    EXPECT_FALSE(completed(1));

    // The hit margin never reaches into the text: 1 px left of it places the caret.
    const EditorRowLayout row = const_cast<EditorCanvasLayout &>(fixture.view->layout()).layoutRow(1);
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      QPointF(row.textLeft - 1, row.checkboxRect->center().y()).toPoint());
    EXPECT_FALSE(completed(1));
    // The point is left of the text, so the caret snaps to the start of the second row: 17
    // characters and a newline before it make that offset 18.
    EXPECT_EQ(fixture.controller().value().selection,
              EditorTextSelection::collapsed(fixture.controller().lineStarts()[1]));
}

TEST(CreatorEditorViewportGestures, AFingerTapsOnReleaseAndALongPressGrowsFromTheWordItHolds)
{
    ViewFixture fixture({pdf_test::paragraph(u"kalem defter silgi"_s)});
    QWidget *canvas = fixture.view->viewport();
    QPointingDevice *finger = QTest::createTouchDevice();
    EditorDocumentController &controller = fixture.controller();
    controller.setSelection(EditorTextSelection::collapsed(0));

    // A press alone must leave the caret at 0, because the finger may still turn out to scroll or
    // to hold.
    QTest::touchEvent(canvas, finger).press(0, pointAt(fixture, 3), canvas);
    EXPECT_EQ(controller.value().selection, EditorTextSelection::collapsed(0));
    QTest::touchEvent(canvas, finger).release(0, pointAt(fixture, 3), canvas);
    EXPECT_EQ(controller.value().selection, EditorTextSelection::collapsed(3));

    // Held on the second word, then dragged back into the first: the selection runs from the
    // held word's far end to the finger.
    QTest::qWait(800); // past the double-tap window
    QTest::touchEvent(canvas, finger).press(0, pointAt(fixture, 8), canvas);
    // Waiting runs the event loop so that the long press can fire while the finger is down; the
    // extra 150 ms leaves room for a late timer.
    QTest::qWait(EditorTouchGestures::kLongPressMilliseconds + 150);
    EXPECT_EQ(controller.value().selection, EditorTextSelection::range(6, 12));
    QTest::touchEvent(canvas, finger).move(0, pointAt(fixture, 2), canvas);
    // Dragging to the left of the held word makes its end, 12, the base, so the whole of "defter"
    // stays selected while the extent follows the finger to 2.
    EXPECT_EQ(controller.value().selection.baseOffset, 12);
    EXPECT_EQ(controller.value().selection.extentOffset, 2);
    QTest::touchEvent(canvas, finger).release(0, pointAt(fixture, 2), canvas);
    // Lifting the finger ends the long press and must not count as a tap, which would collapse the
    // range.
    EXPECT_EQ(controller.value().selection.extentOffset, 2);
}

TEST(CreatorEditorViewportGestures, AFingerThatMovesScrollsTheDocumentInsteadOfTapping)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    // A hundred rows in a view 300 px high leave room to scroll on from row 50 without reaching
    // the end of the document.
    for (int i = 1; i <= 100; ++i)
        blocks.append(pdf_test::paragraph(u"Satır %1"_s.arg(i)));
    ViewFixture fixture(blocks, {}, QSize(600, 300));
    QWidget *canvas = fixture.view->viewport();
    QPointingDevice *finger = QTest::createTouchDevice();
    fixture.controller().setSelection(EditorTextSelection::collapsed(0));
    fixture.view->scrollToRow(50, true);
    fixture.pump();
    const double offset = fixture.view->verticalOffset();

    QTest::touchEvent(canvas, finger).press(0, QPoint(200, 250), canvas);
    QTest::touchEvent(canvas, finger).move(0, QPoint(200, 150), canvas);
    QTest::touchEvent(canvas, finger).move(0, QPoint(200, 100), canvas);
    QTest::touchEvent(canvas, finger).release(0, QPoint(200, 100), canvas);
    fixture.pump();
    // The finger travels from y 250 to y 100, so the content follows it upwards and the offset
    // grows by the full 150 px, with nothing lost to the distance that tells a drag from a tap.
    EXPECT_NEAR(fixture.view->verticalOffset(), offset + 150, 0.5);
    // The release at the end of a scroll must not place the caret.
    EXPECT_EQ(fixture.controller().value().selection, EditorTextSelection::collapsed(0));
}

TEST(CreatorEditorViewportGestures, AViewFrozenForATransitionIgnoresTypingAndPointersAndRefusesFocus)
{
    ViewFixture fixture({pdf_test::todo(u"Kayıt"_s, false), pdf_test::paragraph(u"Metin"_s)});
    fixture.focus();
    const std::shared_ptr<EditorInputLease> lease = fixture.controller().suspendInput();
    fixture.pump();
    // The value holds the selection along with the text, so one comparison afterwards covers both
    // typing and a caret moved by a click.
    const EditorEditingValue before = fixture.controller().value();

    fixture.type(u"x"_s);
    QTest::mouseClick(fixture.view->viewport(), Qt::LeftButton, {}, todoBox(fixture, 0));
    QTest::mouseClick(fixture.view->viewport(), Qt::LeftButton, {}, pointAt(fixture, 8));
    fixture.view->requestKeyboard();
    fixture.pump();
    EXPECT_EQ(fixture.controller().value(), before);
    EXPECT_FALSE(fixture.controller().rows()[0].isCompleted());
    EXPECT_FALSE(fixture.view->hasFocus());
    // Input methods are turned away too, not just the keyboard focus.
    EXPECT_FALSE(fixture.view->inputMethodQuery(Qt::ImEnabled).toBool());

    lease->release();
    // The keyboard is asked for again after the release, since the earlier request was refused.
    // Typing then changes the value, which shows that the freeze has ended.
    fixture.view->requestKeyboard();
    fixture.pump();
    EXPECT_TRUE(fixture.view->hasFocus());
    fixture.type(u"x"_s);
    EXPECT_NE(fixture.controller().value(), before);
}
