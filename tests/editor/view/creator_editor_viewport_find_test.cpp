/*
 * Runs find and replace from the keyboard and the buttons over a document whose matches lie both
 * in paragraphs and in a table cell. A query typed into the find field sets the count; replacing
 * everything first opens a confirmation, and the rows change once its confirm button is clicked.
 * The tests read the results from the labels, the controller's rows and the exported blocks, then
 * undo them from the editor.
 */
#include "editor/editor_screenshots.h"
#include "editor/find/editor_find_field.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editing_view_fixture.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// "elma bir" / a table whose first cell is "elma iki" / "son elma": three matches of
// "elma", the second in the cell.
QList<CreatorIdeaDocumentBlock> threeMatches()
{
    // The order of the blocks matters: it makes the cell the second match, and the helpers below
    // read the table at row index 1.
    return {pdf_test::paragraph(u"elma bir"_s),
            pdf_test::tableBlock(u"t"_s, 1, 2, false,
                                 [](const QString &id, int, int c) {
                                     // The second cell holds "armut", which does not match the
                                     // query but is the word used as the replacement later.
                                     return DocumentTableCell(id, c == 0 ? u"elma iki"_s : u"armut"_s);
                                 }),
            pdf_test::paragraph(u"son elma"_s)};
}

// Adds lookups by object name to the editing view. Each call searches the widgets or rows again,
// so a result reflects the state after the latest pump.
struct FindView : EditingView {
    FindView() : EditingView(threeMatches()) {}

    QString count() { return child<QLabel>("creator-find-count")->text(); }
    QString status() { return child<QLabel>("creator-replace-status")->text(); }
    QStringList texts()
    {
        // Takes the three places where "elma" stands, in document order, with the first cell
        // standing for the whole table.
        const EditorRowList &rows = controller().rows();
        return {rows[0].title(), rows[1].table()->rows()[0].cells()[0].text(), rows[2].title()};
    }
    // Null while no dialog is open, so tests assert on it before they read its labels.
    QDialog *confirmation() { return view->window()->findChild<QDialog *>(u"creator-replace-confirmation"_s); }
    QString confirmationText()
    {
        QStringList texts;
        for (const QLabel *label : confirmation()->findChildren<QLabel *>())
            texts.append(label->text());
        // The separator keeps labels apart: an expected text without a bar has to lie within a
        // single label to be found.
        return texts.join(u'|');
    }
    void replaceAll()
    {
        // The click returns while the confirmation is still open, which lets the test inspect it
        // and press its button afterwards.
        QTest::mouseClick(child<QWidget>("creator-replace-all"), Qt::LeftButton);
        pump();
    }
};

} // namespace

TEST(CreatorEditorViewportFind, CountsMatchesInRowsAndCellsAndEnterStepsThroughThem)
{
    FindView f;
    f.press(Qt::Key_F, Qt::ControlModifier);
    auto *const query = f.child<EditorFindField>("creator-find-query");
    ASSERT_TRUE(query && query->hasFocus());
    EXPECT_EQ(query->placeholderText(), u"Metin içinde ara"_s);
    f.type(u"elma"_s);
    // The first match becomes current as soon as the query is typed, before Enter is pressed.
    EXPECT_EQ(f.count(), u"1/3"_s);
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.count(), u"2/3"_s);
    // Position alone would not show that cells are searched; the cell id proves that the second
    // step landed in the table.
    EXPECT_EQ(f.view->currentFindMatch()->cellId, u"t-x0-0"_s);
    f.press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.count(), u"1/3"_s);
    EXPECT_TRUE(editor_test::savePicture(f.view->grab().toImage(), u"editor-find-matches"_s));

    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.child<QWidget>("creator-find-region")->isVisible());
    EXPECT_TRUE(f.view->hasFocus());
}

TEST(CreatorEditorViewportFind, AMultiLineQueryFindsNothingAndSaysWhy)
{
    FindView f;
    f.press(Qt::Key_H, Qt::ControlModifier);
    QApplication::clipboard()->setText(u"elma\nbir"_s);
    f.press(Qt::Key_V, Qt::ControlModifier);
    // The first row reads "elma bir", so turning the pasted newline into a space would have given
    // one match instead of none.
    EXPECT_EQ(f.count(), u"0/0"_s);
    EXPECT_EQ(f.status(), u"Arama ve yeni metin tek satır olmalı."_s);
    EXPECT_FALSE(f.child<QPushButton>("creator-replace-all")->isEnabled());
    EXPECT_FALSE(f.child<QPushButton>("creator-replace-current")->isEnabled());
}

TEST(CreatorEditorViewportFind, ReplaceAllAsksThenReplacesEveryMatchAsOneUndoStep)
{
    FindView f;
    f.press(Qt::Key_H, Qt::ControlModifier);
    f.type(u"elma"_s);
    // Typing goes to the focused field, and up to here that is the query.
    f.child<QWidget>("creator-replace-text")->setFocus();
    f.type(u"armut"_s);
    f.replaceAll();
    ASSERT_NE(f.confirmation(), nullptr);
    EXPECT_EQ(f.confirmation()->windowTitle(), u"Bu sütunda tümünü değiştir?"_s);
    EXPECT_TRUE(f.confirmationText().contains(u"Metin: 3 eşleşme.\n\nAranan: elma\nYerine: armut\n\n"
                                              u"Diğer sütunlar etkilenmez. İşlem tek seferde geri alınabilir."_s));
    EXPECT_TRUE(editor_test::savePicture(f.confirmation()->grab().toImage(), u"editor-find-replace-all-dialog"_s));

    QTest::mouseClick(f.confirmation()->findChild<QPushButton *>(u"creator-replace-all-confirm"_s), Qt::LeftButton);
    f.pump();
    EXPECT_EQ(f.status(), u"3 sonuç değiştirildi."_s);
    EXPECT_EQ(f.texts(), (QStringList{u"armut bir"_s, u"armut iki"_s, u"son armut"_s}));
    // Flushing has to succeed before the export is compared, and the export must carry the new
    // text for the cell as well as for the paragraphs.
    EXPECT_TRUE(f.session->flush());
    const QList<CreatorIdeaDocumentBlock> saved = f.controller().exportBlocks();
    EXPECT_EQ(saved[0].title, u"armut bir"_s);
    EXPECT_EQ(saved[1].table->rows()[0].cells()[0].text(), u"armut iki"_s);
    EXPECT_EQ(saved[2].title, u"son armut"_s);
    EXPECT_TRUE(editor_test::savePicture(f.view->grab().toImage(), u"editor-find-replaced"_s));

    // The focus was last with the find controls, and the undo shortcut has to reach the editor.
    // One press must bring back all three places.
    f.focusEditorAgain();
    f.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.texts(), (QStringList{u"elma bir"_s, u"elma iki"_s, u"son elma"_s}));
}

TEST(CreatorEditorViewportFind, AnEmptyReplacementIsNamedInTheConfirmation)
{
    FindView f;
    f.press(Qt::Key_H, Qt::ControlModifier);
    // The trailing space is part of the query. It matches in "elma bir" and "elma iki" but not in
    // "son elma", where nothing follows the word, hence two replacements. The replacement field is
    // left empty.
    f.type(u"elma "_s);
    f.replaceAll();
    ASSERT_NE(f.confirmation(), nullptr);
    EXPECT_TRUE(f.confirmationText().contains(u"Yerine: (eşleşen metni kaldır)"_s));
    QTest::mouseClick(f.confirmation()->findChild<QPushButton *>(u"creator-replace-all-confirm"_s), Qt::LeftButton);
    f.pump();
    EXPECT_EQ(f.texts(), (QStringList{u"bir"_s, u"iki"_s, u"son elma"_s}));
    EXPECT_EQ(f.status(), u"2 sonuç değiştirildi."_s);
}
