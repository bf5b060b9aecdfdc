/*
 * Drives an editable table panel as a user would, with clicks, keys, input-method events and menu
 * items, and checks what reaches the document. The panel is configured from a document, offers
 * edits through a change callback and is configured again to show the outcome. When the document
 * refuses an edit, or a composition is still open as the panel goes away, the text lives on as a
 * draft in a store outside the panel. The usual order is to tap a cell so that its editor opens,
 * type, let events settle and rebuild before reading the panel.
 */
#include "editor/cells/editor_cell_editable.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"
#include "accessible_table_cells.h"
#include "table_document_fixture.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::table_view_test;

namespace {

// A continuous table panel over a document's table block, configured again from the document
// after each change the way the editor view does.
struct ViewportFixture {
    // The order of these members matters. Configurations hold raw pointers into the document, so
    // it is declared first and destroyed last. The window comes before the panel, so the panel is
    // deleted by its unique_ptr while its parent still exists and is not deleted a second time by
    // the window.
    TableBlockDocument document;
    QWidget window;
    std::unique_ptr<EditorTableViewport> viewport;
    bool editable = true;
    EditorTextStyle style = defaultEditorTextStyle();

    explicit ViewportFixture(const DocumentTable &table, int width = 700) : document(table)
    {
        window.resize(width, 400);
        viewport = std::make_unique<EditorTableViewport>(configuration(), &window);
        viewport->setGeometry(0, 0, width, static_cast<int>(viewport->sizeHint().height()));
        showActive(window);
        settle();
    }

    EditorTableViewportConfiguration configuration()
    {
        // Read afresh from the document on each call, so a row added or a text changed since the
        // last call shows in the table, the height and the source rows alike. With `editable`
        // false the callback is empty.
        return {.table = document.tableHandle(),
                .rowKey = document.rowKey(),
                .height = EditorTableViewportMetrics::panelHeightFor(document.table(), 1.0, style),
                .onTableChanged = editable ? document.onTableChanged() : EditorTableChangeCallback(),
                .controller = document.controller.get(),
                .row = document.row(),
                .sourceRows = document.controller->rows(),
                .pendingTableDrafts = document.drafts.get(),
                .clipboard = &document.clipboard.clipboard,
                .textStyle = style,
                .showMessage = document.shown.sink()};
    }
    void rebuild()
    {
        // The new configuration goes in before sizeHint() is read, because an added row changes
        // the height and the old hint would leave the panel too short.
        viewport->setConfiguration(configuration());
        viewport->resize(viewport->width(), viewport->sizeHint().height());
        settle();
    }

    template <class Widget = QWidget> Widget *find(const QString &key) const
    {
        // Gives null when no child of that type has the name. The helpers below use the result
        // without a check, so they need a key that exists.
        return viewport->findChild<Widget *>(key);
    }
    QString header() const { return find<QLabel>(u"creator-table-size-%1"_s.arg(document.rowKey()))->text(); }
    QToolButton *button(const char16_t *prefix) const
    {
        // Object names end in the row key: with key 7 the prefix creator-table-add-row- becomes
        // creator-table-add-row-7.
        return find<QToolButton>(QString::fromUtf16(prefix) + QString::number(document.rowKey()));
    }
    void tapCell(int row, int column)
    {
        EditorTableGrid *grid = viewport->grid();
        // cellRect() is in the grid's own coordinates, which is what mouseClick() expects for its
        // widget, so no mapping is needed. The centre of the cell also decides where the caret
        // lands.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(row, column).center().toPoint());
        settle();
    }
    EditorCellEditable *editor() const { return viewport->cellEditor(); }
    void type(const QString &text)
    {
        // Needs an open editor, so a cell has to be tapped first. The closing rebuild gives the
        // panel the document's answer: the new table, or the old one after a refusal.
        QTest::keyClicks(editor(), text);
        settle();
        rebuild();
    }
    // Chooses a menu item the way a pointer does: the menu opens, then the item runs.
    void choose(QToolButton *menuButton, const QString &value)
    {
        QMenu *menu = menuButton->menu();
        // Emitting the signal by hand runs whatever is connected to it without opening a popup. It
        // comes before the lookup, so items made or changed on opening are ready when findChild()
        // searches for them.
        menu->aboutToShow();
        menu->findChild<QAction *>(value)->trigger();
        settle();
    }
};

DocumentTable twoByThree()
{
    return cellGrid({{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s, u"f"_s}});
}

} // namespace

TEST(EditorTableViewport, NamesItsSizeInTheHeaderAndToAccessibility)
{
    ViewportFixture f(twoByThree());
    EXPECT_EQ(f.header(), u"2 × 3"_s);
    EXPECT_EQ(f.viewport->accessibleName(), u"Tablo, 2 satır, 3 sütun"_s);
}

TEST(EditorTableViewport, TellsAssistiveTechnologyOfEachCellAndPressingOneEditsIt)
{
    ViewportFixture f(announcedTable());
    QList<QAccessibleInterface *> cells = accessibleCellNodes(f.viewport->grid());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.viewport->grid())->role(), QAccessible::Table);
    EXPECT_EQ(announcedCells(cells), kAnnouncedTableCells);
    ASSERT_EQ(cells.size(), 6);
    // The nodes run row by row over two columns, so index 4 is row 2, column 0 (2 * 2 + 0).
    // Accessibility rectangles are in screen coordinates while cellRect() is local to the grid,
    // hence the mapToGlobal() in the expected value.
    const QRect cell = cells[4]->rect();
    EXPECT_EQ(cell, QRect(f.viewport->grid()->mapToGlobal(f.viewport->grid()->cellRect(2, 0).toAlignedRect().topLeft()),
                          f.viewport->grid()->cellRect(2, 0).toAlignedRect().size()));

    pressCell(cells[4]);
    settle();
    EXPECT_EQ(f.viewport->activeCellId(), u"r2c0"_s);
    ASSERT_NE(f.editor(), nullptr);
    // The caret stands where a tap at the cell's centre puts it: inside the text, not at an end.
    const EditorTextSelection caret = f.editor()->configuration().controller->value().selection;
    EXPECT_TRUE(caret.isCollapsed());
    EXPECT_GT(caret.extentOffset, 0);
    EXPECT_LT(caret.extentOffset, cellText(f.document.table(), 2, 0).size());
    // The nodes are fetched again after the press, so the state read is that of the table as it is
    // now. The neighbour in the same row must stay unselected.
    EXPECT_TRUE(accessibleCellNodes(f.viewport->grid())[4]->state().selected);
    EXPECT_FALSE(accessibleCellNodes(f.viewport->grid())[5]->state().selected);
}

TEST(EditorTableViewport, AOneRowPanelIsAHeaderAndOneRowTall)
{
    // Single-spaced 14 px text: a line is under the row's minimum of 36.
    const DocumentTextFormat single(0, {}, DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::none,
                                                                              DocumentAlignment::start, 1.0, 0, 0)));
    ViewportFixture f(DocumentTable(u"t"_s, {u"c0"_s, u"c1"_s},
                                    {DocumentTableRow(u"r0"_s, {DocumentTableCell(u"x0"_s, u"kısa"_s, single),
                                                                DocumentTableCell(u"x1"_s, u"metin"_s, single)})}));
    EXPECT_EQ(f.viewport->height(), 72); // 36 of header and 36 of row at the default scale
    EXPECT_EQ(f.viewport->grid()->height(), 36);
    EXPECT_DOUBLE_EQ(f.viewport->grid()->rowHeight(0), 36);
}

TEST(EditorTableViewport, TabInTheLastCellAppendsARowAndEditsItsFirstCell)
{
    ViewportFixture f(twoByThree());
    f.tapCell(1, 2);
    ASSERT_NE(f.editor(), nullptr);
    EXPECT_EQ(f.editor()->objectName(), u"creator-table-cell-editor-r1c2"_s);
    QTest::keyClick(f.editor(), Qt::Key_Tab);
    settle();
    // Tab has already added the row to the document; the rebuild brings the panel's table and
    // height into line with it before the header is read.
    f.rebuild();
    EXPECT_EQ(f.header(), u"3 × 3"_s);
    ASSERT_EQ(f.document.table().rows().size(), 3);
    // The id of the new row's cell is not known beforehand, so it is read back from the document
    // instead of being written as a literal.
    const QString firstOfNewRow = f.document.table().rows()[2].cells()[0].id();
    EXPECT_EQ(f.viewport->activeCellId(), firstOfNewRow);
    ASSERT_NE(f.editor(), nullptr);
    EXPECT_TRUE(f.editor()->hasFocus());
    f.type(u"yeni"_s);
    EXPECT_EQ(cellText(f.document.table(), 2, 0), u"yeni"_s);
}

TEST(EditorTableViewport, TheAddRowTooltipNamesTheSelectedRow)
{
    ViewportFixture f(twoByThree());
    EXPECT_EQ(f.button(u"creator-table-add-row-")->toolTip(), u"Satır ekle"_s);
    f.tapCell(1, 1);
    // Tooltips count from 1, so row index 1 and column index 1 are both named as the second.
    // Before the tap no cell is selected and the text names no position.
    EXPECT_EQ(f.button(u"creator-table-add-row-")->toolTip(), u"Satır ekle, 2. satırdan sonra"_s);
    EXPECT_EQ(f.button(u"creator-table-add-column-")->toolTip(), u"Sütun ekle, 2. sütundan sonra"_s);
}

TEST(EditorTableViewport, ARefusedEditStaysAsADraftUntilDiscarded)
{
    ViewportFixture f(twoByThree());
    f.tapCell(0, 0);
    // Set after the tap and before the typing, so the cell opens normally and just the edits are
    // refused.
    f.document.refusal = u"Belge salt okunur."_s;
    f.type(u"xy"_s);

    // The typed text stays on screen and in the session's store.
    EXPECT_EQ(f.editor()->configuration().controller->value().text, u"axy"_s);
    EXPECT_EQ(cellText(f.viewport->displayTable(), 0, 0), u"axy"_s);
    EXPECT_EQ(cellText(f.document.table(), 0, 0), u"a"_s);
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    EXPECT_EQ(f.document.drafts->entries().first()->value().text, u"axy"_s);
    // Every keystroke offers the same source with the newer candidate.
    ASSERT_EQ(f.document.offers.size(), 2);
    EXPECT_EQ(f.document.offers[1].first, f.document.table());

    QLabel *error = f.find<QLabel>(u"creator-table-edit-error"_s);
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(error->toolTip().startsWith(u"Hücre değişikliği uygulanamadı."_s)) << error->toolTip().toStdString();
    EXPECT_TRUE(error->toolTip().contains(u"Belge salt okunur."_s)) << "the document's reason reaches the user";
    QToolButton *pending = f.button(u"creator-table-pending-");
    ASSERT_TRUE(pending->isVisible());
    QStringList items;
    for (const QAction *action : pending->menu()->actions())
        items.append(action->text());
    EXPECT_EQ(items, (QStringList{u"Bekleyen hücreyi kopyala"_s, u"Hücre değişikliğini yeniden dene"_s,
                                  u"Hücre değişikliğinden vazgeç"_s}));
    EXPECT_FALSE(f.button(u"creator-table-add-row-")->isEnabled());

    EXPECT_TRUE(saveScreenshot(f.window, u"continuous-table-pending-draft"_s));
    // Another cell cannot take over while the edit is pending.
    f.tapCell(1, 1);
    EXPECT_EQ(f.viewport->activeCellId(), u"r0c0"_s);

    f.choose(pending, u"copy"_s);
    EXPECT_EQ(f.document.clipboard.native.storedText, u"axy"_s);
    // The refusal is still in force, so the retry is a third offer after those of the two
    // keystrokes and leaves the document's text at a.
    f.choose(pending, u"retry"_s);
    EXPECT_EQ(f.document.offers.size(), 3);
    EXPECT_EQ(cellText(f.document.table(), 0, 0), u"a"_s);

    f.choose(pending, u"discard"_s);
    EXPECT_EQ(f.editor()->configuration().controller->value().text, u"a"_s);
    EXPECT_EQ(cellText(f.viewport->displayTable(), 0, 0), u"a"_s);
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    EXPECT_FALSE(error->isVisible());
}

TEST(EditorTableViewport, ARetryTheDocumentNowAcceptsClearsTheDraft)
{
    ViewportFixture f(twoByThree());
    f.tapCell(0, 1);
    f.document.refusal = u"Şimdi olmaz."_s;
    f.type(u"!"_s);
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    QLabel *notice = f.find<QLabel>(u"creator-table-edit-error"_s);
    ASSERT_TRUE(notice->isVisible());
    // From here on the document accepts edits, but the draft does not go in by itself. The retry
    // offers it again, and the rebuild then hands the accepted table back to the panel.
    f.document.refusal.reset();
    f.choose(f.button(u"creator-table-pending-"), u"retry"_s);
    f.rebuild();
    EXPECT_EQ(cellText(f.document.table(), 0, 1), u"b!"_s);
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    EXPECT_FALSE(f.viewport->hasUnacceptedChanges());
    EXPECT_FALSE(f.button(u"creator-table-pending-")->isVisible());
    EXPECT_FALSE(notice->isVisible()) << "the refusal notice goes with the draft";
}

TEST(EditorTableViewport, ANarrowPanelScrollsItsGridAndShowsIconButtons)
{
    QList<QStringList> rows;
    for (int r = 0; r < 12; ++r)
        rows.append({u"Satır %1"_s.arg(r + 1), u"iki satırlık\nhücre"_s, u"c"_s, u"d"_s});
    ViewportFixture f(cellGrid(rows, true), 420);
    EXPECT_EQ(f.viewport->grid()->height(), 224) << "the grid stops at 224 px";
    // The expected value takes each of the four columns as 224 wide, 896 together, and whatever
    // the grid cannot show is the scroll range: a grid 400 wide would scroll by 496.
    EXPECT_EQ(f.viewport->grid()->maxHorizontalOffset(), 4 * 224 - f.viewport->grid()->width());
    EXPECT_GT(f.viewport->grid()->maxVerticalOffset(), 0);
    QToolButton *addRow = f.button(u"creator-table-add-row-");
    EXPECT_TRUE(addRow->text().isEmpty());
    EXPECT_EQ(addRow->size(), QSize(32, 32));
    f.tapCell(2, 1);
    EXPECT_TRUE(saveScreenshot(f.window, u"continuous-table-narrow"_s));
}

TEST(EditorTableViewport, AnOutsideChangeReplacesTheEditorTextOrKeepsAComposition)
{
    ViewportFixture f(twoByThree());
    f.tapCell(0, 0);
    f.type(u"bc"_s);
    f.document.controller->undo();
    f.rebuild();
    // Compared with the document and not with a literal, so the check holds whether one undo takes
    // back a single letter or both.
    EXPECT_EQ(f.editor()->configuration().controller->value().text, cellText(f.document.table(), 0, 0));

    // Preedit text with no commit string: the letter is on screen, but the composition is still
    // open. sendEvent() delivers it at once, so no wait is needed before the rebuild.
    QInputMethodEvent compose(u"ş"_s, {});
    QCoreApplication::sendEvent(f.editor(), &compose);
    f.rebuild();
    ASSERT_TRUE(f.viewport->isComposing());
    // The same cell changes from outside during the composition. Replacing the text now would cut
    // the composition off, so the editor keeps its letter, holdsPendingSourceTable() turns true
    // and the text is stored as a draft.
    f.document.controller->updateTable(f.document.rowKey(),
                                       f.document.table().updateCell(u"r0c0"_s, {.text = u"başka"_s}));
    f.rebuild();
    EXPECT_TRUE(f.editor()->configuration().controller->value().text.endsWith(u"ş"_s));
    EXPECT_TRUE(f.viewport->holdsPendingSourceTable());
    EXPECT_EQ(f.document.drafts->entries().size(), 1);
}

TEST(EditorTableViewport, ACompositionStaysADraftWhenTheViewportGoes)
{
    ViewportFixture f(twoByThree());
    f.tapCell(1, 1);
    QInputMethodEvent compose(u"ı"_s, {});
    QCoreApplication::sendEvent(f.editor(), &compose);
    settle();
    // Destroying the panel in mid-composition must not lose the text: the cell's e and the
    // composed letter are kept together as one draft. The store belongs to the document, so it
    // outlives the panel.
    f.viewport.reset();
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    EXPECT_EQ(f.document.drafts->entries().first()->value().text, u"eı"_s);

    // The new panel gets the same store through configuration() and opens the draft's cell again
    // without a tap.
    f.viewport = std::make_unique<EditorTableViewport>(f.configuration(), &f.window);
    EXPECT_EQ(f.viewport->activeCellId(), u"r1c1"_s);
    EXPECT_EQ(f.editor()->configuration().controller->value().text, u"eı"_s);
}

TEST(EditorTableViewport, FreezesForATransitionOfItsOwnControllerOnly)
{
    ViewportFixture f(twoByThree());
    f.tapCell(0, 2);
    TableBlockDocument other(twoByThree());
    // A transition of another document must leave this panel alone: although that controller is
    // suspended, the call returns false for it.
    auto otherLease = other.controller->suspendInput();
    EXPECT_FALSE(f.viewport->suspendInputForTransition(*other.controller));
    auto lease = f.document.controller->suspendInput();
    ASSERT_TRUE(f.viewport->suspendInputForTransition(*f.document.controller));
    // Letters typed while frozen are dropped, not queued: the single key after the thaw gives c!
    // and not czz!.
    QTest::keyClicks(f.editor(), u"zz"_s);
    EXPECT_EQ(cellText(f.document.table(), 0, 2), u"c"_s);
    EXPECT_TRUE(f.viewport->flushActiveCell()) << "nothing is pending";
    // Resuming is refused while the lease is held, so the lease has to be released before the
    // panel can take input again.
    EXPECT_FALSE(f.viewport->resumeInputAfterTransition(*f.document.controller));
    lease->release();
    EXPECT_TRUE(f.viewport->resumeInputAfterTransition(*f.document.controller));
    f.editor()->requestKeyboard();
    f.type(u"!"_s);
    EXPECT_EQ(cellText(f.document.table(), 0, 2), u"c!"_s);
}
