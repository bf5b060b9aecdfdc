/*
 * Drives the editor view through Qt's accessibility interfaces, as a screen reader would, and
 * checks that the controller behind it follows. The steps share one fixture and build on each
 * other: a selection in the opening text, a new value, an insertion into that value, and last a
 * lease under which the value can no longer change.
 */
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

TEST(CreatorEditorViewportAccessibility, IsOneMultiLineTextFieldWhoseValueIsTheWholeText)
{
    ViewFixture fixture({pdf_test::paragraph(u"Bir"_s), pdf_test::paragraph(u"İki"_s)});
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(fixture.view.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().multiLine);
    EXPECT_EQ(field->text(QAccessible::Value), u"Bir\nİki"_s);

    // A selection and a new value go through the view to the controller.
    QAccessibleTextInterface *text = field->textInterface();
    ASSERT_NE(text, nullptr);
    // The paragraphs are joined by a newline at offset 3, so 4 to 7 covers "İki".
    text->setSelection(0, 4, 7);
    EXPECT_EQ(fixture.controller().value().selection, EditorTextSelection::range(4, 7));
    field->setText(QAccessible::Value, u"Yeni metin"_s);
    EXPECT_EQ(fixture.controller().value().text, u"Yeni metin"_s);
    // Setting the value leaves the caret behind the last character; "Yeni metin" is 10 long.
    EXPECT_EQ(fixture.controller().value().selection, EditorTextSelection::collapsed(10));
    field->editableTextInterface()->insertText(5, u"bir "_s);
    EXPECT_EQ(fixture.controller().value().text, u"Yeni bir metin"_s);

    // Focusing the field asks for the keyboard.
    field->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    fixture.pump();
    EXPECT_TRUE(fixture.view->hasFocus());
    EXPECT_TRUE(field->state().focused);

    // A frozen view takes no new value.
    const std::shared_ptr<EditorInputLease> lease = fixture.controller().suspendInput();
    // The lease must still be held at this point, or the call would replace the text.
    field->setText(QAccessible::Value, u"Dondurulmuş"_s);
    EXPECT_EQ(fixture.controller().value().text, u"Yeni bir metin"_s);
    EXPECT_TRUE(field->state().readOnly);
}
