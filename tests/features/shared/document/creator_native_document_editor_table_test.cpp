/*
 * Drives the table dialog of a hosted document editor as a user would: a menu action opens it,
 * keys go into a cell, and its save button hands the table to the document. One test inserts a
 * table and then edits that same table; the other moves the caret while the dialog is open and
 * checks that saving is refused. The dialog is looked up by name after each menu action, and its
 * cells are found through object names that carry the cell id.
 */
#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "features/shared/document/creator_editor_toolbar.h"
#include "features/shared/document/tables/table_cell_text_controller.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;

struct TablePage : HostedEditorPage {
    using HostedEditorPage::HostedEditorPage;

    // Opens the table menu and chooses `value`, as a user does.
    void tableAction(const QString &value)
    {
        // The cast is unchecked, so the widget of this name has to be a CreatorEditorToolbar.
        auto *toolbar = static_cast<CreatorEditorToolbar *>(editor->findChild<QWidget *>(u"creator-editor-toolbar"_s));
        QMenu *menu = toolbar->tableMenu();
        // The menu is not shown. Its show and hide signals are sent by hand around the trigger,
        // and the actions are read only after aboutToShow so that whatever its handlers set up is
        // in place.
        Q_EMIT menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->objectName() == u"creator-table-menu-"_s + value)
                action->trigger();
        Q_EMIT menu->aboutToHide();
        QApplication::processEvents();
    }
    // Types into the cell of the open table editor.
    void typeInCell(QDialog *tableEditor, const QString &cellId, const QString &text)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        auto *cell = tableEditor->findChild<TableCellTextController *>(u"creator-table-editor-cell-"_s + cellId);
        ASSERT_TRUE(cell);
        // The mouse goes to the viewport and the keys to the widget itself, as in a Qt scroll
        // area.
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClicks(cell, text);
        QApplication::processEvents();
    }
    // A refused save leaves the dialog visible, so isVisible tells the two outcomes apart.
    void save(QDialog *tableEditor)
    {
        QTest::mouseClick(tableEditor->findChild<QPushButton *>(u"creator-table-editor-save"_s), Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST(CreatorNativeDocumentEditorTables, TablesAreInsertedAndEditedThroughTheTableEditor)
{
    TablePage f({ideaTask(1, u"giriş"_s)});
    // Offset 5 is the end of "giriş", the only row.
    f.controller().setSelection(EditorTextSelection::collapsed(5));
    f.tableAction(u"insert"_s);
    QDialog *tableEditor = f.dialog(u"creator-table-editor-dialog"_s);
    ASSERT_TRUE(tableEditor);
    EXPECT_FALSE(f.editor->flush()) << "no save while the table editor is open";
    EXPECT_TRUE(f.editor->hasPendingChanges());
    EXPECT_FALSE(f.editor->findChild<QToolButton *>(u"creator-table-menu"_s)->isEnabled());

    const EditorRowList before = f.controller().rows();
    // Opening the dialog has not touched the document: the table goes in on save.
    ASSERT_EQ(before.size(), 1);
    // The id is cut out of the object name because the new table is not in the document yet. It is
    // used again for the second dialog, so the stored table has to keep its cell ids.
    const QString firstCell = tableEditor->findChildren<TableCellTextController *>().front()->objectName().mid(
        QStringLiteral("creator-table-editor-cell-").size());
    f.typeInCell(tableEditor, firstCell, u"a"_s);
    EXPECT_TRUE(testing::saveScreenshotWith(f.page.page, *tableEditor, u"creator_editor_table_being_edited"_s));
    f.save(tableEditor);
    EXPECT_FALSE(tableEditor->isVisible());
    // Searches the current rows at each call, since edits and saves change them. Without a table
    // it answers the row count, so the ASSERT_LT has to come before the index is used.
    const auto tableRowIndex = [&] {
        const EditorRowList &rows = f.controller().rows();
        return int(std::find_if(rows.begin(), rows.end(), [](const EditorRow &row) { return row.table().has_value(); }) -
                   rows.begin());
    };
    ASSERT_LT(tableRowIndex(), f.controller().rows().size());
    const EditorRow inserted = f.controller().rows()[tableRowIndex()];
    const Json stored = inserted.table()->toJson();
    EXPECT_EQ(stored["version"], 1);
    EXPECT_EQ(stored["rows"].size(), 2u);
    EXPECT_EQ(stored["columns"].size(), 2u);
    EXPECT_EQ(inserted.table()->rows()[0].cells()[0].text(), u"a"_s);
    EXPECT_TRUE(f.editor->flush()) << "the editor is free again";

    // Editing the table of the caret row replaces it in place (the save gave the rows new
    // objects, so the row is looked up again).
    const int rowKey = inserted.localKey();
    // The edit action needs the caret in the table's row, so the row index is turned into a text
    // offset first.
    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[tableRowIndex()]));
    f.tableAction(u"edit"_s);
    tableEditor = f.dialog(u"creator-table-editor-dialog"_s);
    ASSERT_TRUE(tableEditor);
    f.typeInCell(tableEditor, firstCell, u"b"_s); // the click puts the caret before the "a"
    f.save(tableEditor);
    // Finding the old local key again shows that the row was kept and its table exchanged.
    const auto edited = std::find_if(f.controller().rows().begin(), f.controller().rows().end(),
                                     [rowKey](const EditorRow &row) { return row.localKey() == rowKey; });
    ASSERT_NE(edited, f.controller().rows().end());
    EXPECT_EQ(edited->table()->rows()[0].cells()[0].text(), u"ba"_s);
}

TEST(CreatorNativeDocumentEditorTables, AChangedDocumentKeepsTheDraftInTheOpenTableEditor)
{
    TablePage f({ideaTask(1, u"giriş"_s), ideaTask(2, u"sonra"_s)});
    f.controller().setSelection(EditorTextSelection::collapsed(5));
    f.tableAction(u"insert"_s);
    QDialog *tableEditor = f.dialog(u"creator-table-editor-dialog"_s);
    ASSERT_TRUE(tableEditor);
    const QString firstCell = tableEditor->findChildren<TableCellTextController *>().front()->objectName().mid(
        QStringLiteral("creator-table-editor-cell-").size());
    f.typeInCell(tableEditor, firstCell, u"taslak"_s);
    // Going from offset 5 to 0 changes no text, yet it is enough for the save to be refused.
    f.controller().setSelection(EditorTextSelection::collapsed(0)); // the target moved meanwhile
    f.save(tableEditor);
    EXPECT_TRUE(tableEditor->isVisible());
    EXPECT_EQ(tableEditor->findChild<QLabel *>(u"creator-table-editor-error"_s)->text(),
              u"Belge veya seçim değişti; tablo uygulanmadı. Taslağınız bu pencerede korunuyor."_s);
    for (const EditorRow &row : f.controller().rows())
        EXPECT_FALSE(row.table().has_value());
    // Closing without a save also frees the table menu.
    tableEditor->reject();
    QApplication::processEvents();
    EXPECT_TRUE(f.editor->findChild<QToolButton *>(u"creator-table-menu"_s)->isEnabled());
}

} // namespace
} // namespace orvel
