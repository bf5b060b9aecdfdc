#include "editor/folding/editor_section_folding.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QInputMethodEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// A heading over one row, and a second heading over two.
QList<CreatorIdeaDocumentBlock> twoSections()
{
    return {pdf_test::heading(u"Giriş"_s, 1), pdf_test::paragraph(u"Gizli satır"_s),
            pdf_test::heading(u"Ayrıntı"_s, 1), pdf_test::paragraph(u"Bir"_s), pdf_test::paragraph(u"İki"_s)};
}

QToolButton *foldButton(ViewFixture &fixture, int rowIndex)
{
    const int key = fixture.controller().rows()[rowIndex].key();
    return fixture.view->viewport()->findChild<QToolButton *>(u"creator-fold-section-%1"_s.arg(key));
}

bool isCollapsed(ViewFixture &fixture, int rowIndex)
{
    return fixture.session->viewportMemory().sectionFolding->collapsedKeys().contains(
        fixture.controller().rows()[rowIndex].key());
}

} // namespace

TEST(CreatorEditorViewportFolding, AFoldButtonFoldsItsSectionAndSaysHowManyRowsItHides)
{
    ViewFixture fixture(twoSections());
    QToolButton *first = foldButton(fixture, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), u"Başlık altındaki bölümü daralt"_s);
    EXPECT_EQ(foldButton(fixture, 1), nullptr);

    QTest::mouseClick(first, Qt::LeftButton);
    fixture.pump();
    EXPECT_TRUE(isCollapsed(fixture, 0));
    EXPECT_EQ(first->toolTip(), u"Bölümü aç · 1 satır gizli"_s);
    QTest::mouseClick(foldButton(fixture, 2), Qt::LeftButton);
    fixture.pump();
    EXPECT_EQ(foldButton(fixture, 2)->toolTip(), u"Bölümü aç · 2 satır gizli"_s);
    // The hidden rows take no room: the second heading follows the first.
    const EditorCanvasLayout &layout = fixture.view->layout();
    EXPECT_DOUBLE_EQ(layout.rowTop(1), layout.rowTop(2));
    EXPECT_FALSE(layout.isRowVisible(1));
    EXPECT_FALSE(layout.isRowVisible(4));
}

TEST(CreatorEditorViewportFolding, FoldingOverTheCaretMovesItToTheEndOfTheHeading)
{
    struct Case {
        const char *name;
        EditorTextSelection selection;
        bool moves;
    };
    // "Giriş\nGizli satır\nAyrıntı\n...": the first section hides offsets 6 to 17.
    const Case cases[] = {
        {"a caret in the hidden row", EditorTextSelection::collapsed(8), true},
        {"a selection from the heading into the hidden row", EditorTextSelection::range(2, 10), true},
        {"a selection in the next section", EditorTextSelection::range(20, 22), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture fixture(twoSections());
        fixture.controller().setSelection(c.selection);
        fixture.view->toggleSection(fixture.controller().rows()[0].key());
        fixture.pump();
        EXPECT_TRUE(isCollapsed(fixture, 0));
        EXPECT_EQ(fixture.controller().value().selection,
                  c.moves ? EditorTextSelection::collapsed(5) : c.selection);
    }
}

TEST(CreatorEditorViewportFolding, TypingIntoHiddenTextIsAppliedAndOpensItsSection)
{
    ViewFixture fixture(twoSections());
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    EditorSectionFolding &folding = *fixture.session->viewportMemory().sectionFolding;
    const int headingKey = controller.rows()[0].key();

    // A key press where the caret stood when the section was folded from elsewhere.
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[1] + 5));
    folding.toggle(headingKey);
    fixture.pump();
    ASSERT_TRUE(isCollapsed(fixture, 0));
    fixture.type(u"x"_s);
    fixture.pump();
    EXPECT_EQ(controller.rows()[1].title(), u"Gizlix satır"_s);
    EXPECT_FALSE(isCollapsed(fixture, 0));
    EXPECT_TRUE(fixture.view->layout().isRowVisible(1));

    // An input method that replaces the last word of the hidden row with a whole word, from
    // the start of the next heading.
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[2]));
    folding.toggle(headingKey);
    fixture.pump();
    ASSERT_TRUE(isCollapsed(fixture, 0));
    QInputMethodEvent commit;
    commit.setCommitString(u"satırlar\n"_s, -6, 6);
    QApplication::sendEvent(fixture.view.get(), &commit);
    fixture.pump();
    EXPECT_EQ(controller.rows()[1].title(), u"Gizlix satırlar"_s);
    EXPECT_EQ(controller.rows()[2].title(), u"Ayrıntı"_s);
    EXPECT_FALSE(isCollapsed(fixture, 0));

    // Typing into the heading of a folded section changes nothing hidden: it stays folded.
    fixture.view->toggleSection(headingKey);
    controller.setSelection(EditorTextSelection::collapsed(5));
    fixture.type(u"!"_s);
    EXPECT_EQ(controller.rows()[0].title(), u"Giriş!"_s);
    EXPECT_TRUE(isCollapsed(fixture, 0));
}

// The canvas takes every finger for its own gestures; a finger's tap on a fold button still folds.
TEST(CreatorEditorViewportFolding, AFingerTapOnAFoldButtonFoldsItsSection)
{
    ViewFixture fixture(twoSections());
    QToolButton *first = foldButton(fixture, 0);
    ASSERT_NE(first, nullptr);
    static QPointingDevice *const finger = QTest::createTouchDevice();
    const QPoint centre = first->rect().center();
    QTest::touchEvent(first, finger).press(0, centre, first);
    QTest::touchEvent(first, finger).release(0, centre, first);
    fixture.pump();
    EXPECT_TRUE(isCollapsed(fixture, 0));
}
