/*
 * Drives table cells through the whole editor view with clicks, finger taps, keys and input method
 * events, both in the continuous panel and on A4 pages. TablesView puts its own callback in front
 * of the view's table callback: an accepted edit goes on to the document, while a refused one
 * leaves the document as it was and stays in the cell as a pending draft. Tests then read the
 * document, the surface and the session's draft store to see where the text ended up. The helpers
 * look the surface and the table up afresh on each call, so they follow the view across edits and
 * mode changes.
 */
#include "editor/cells/editor_cell_editable.h"
#include "editor/editor_screenshots.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/creator_editor_orphan_draft_tray.h"
#include "editor/view/editor_touch_gestures.h"
#include "editor/view/editor_view_fixture.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <QFrame>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// A column with a table, in a view whose owner refuses table edits while told to.
struct TablesView {
    // Read at the moment of each change, so a test can set or clear it between two keystrokes.
    std::optional<QString> refusal;
    QList<bool> compositionReports;
    // Declared last and so destroyed first, while the members its callbacks write to are still
    // alive.
    std::unique_ptr<ViewFixture> fixture;

    explicit TablesView(const QList<CreatorIdeaDocumentBlock> &blocks)
    {
        // The callbacks hold `this`, so a TablesView has to stay where it was built.
        fixture = std::make_unique<ViewFixture>(blocks, [this](CreatorEditorViewportConfiguration &configuration) {
            configuration.onTableCompositionChanged = [this](bool composing) { compositionReports.append(composing); };
            // The original callback is copied before it is replaced; reading it from the
            // configuration inside the new one would make the callback call itself.
            const auto apply = configuration.onTableChanged;
            configuration.onTableChanged = [this, apply](int key, const DocumentTable &source,
                                                         const DocumentTable &candidate) -> std::optional<QString> {
                // A refusal returns its reason before the original callback runs, so the document
                // stays unchanged.
                if (refusal)
                    return refusal;
                return apply(key, source, candidate);
            };
        });
    }

    CreatorEditorViewport &view() { return *fixture->view; }
    EditorDocumentController &controller() { return fixture->controller(); }
    // The key of the first table in the column, or -1 when there is none.
    int tableRowKey()
    {
        for (const EditorRow &row : controller().rows())
            if (row.table())
                return row.key();
        return -1;
    }
    // Returns the document's current table, so tests ask again after an edit instead of keeping
    // the reference. Without a table there is nothing to refer to, hence the exception.
    const DocumentTable &table()
    {
        for (const EditorRow &row : controller().rows())
            if (row.table())
                return *row.table();
        throw StateError(u"no table"_s);
    }
    void toPaper()
    {
        fixture->setPaperMode(true);
        // The switch may take several rounds of events. A failed assertion leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(fixture->pumpUntil([this] { return view().isPaperMode(); }));
    }
    // Hidden surfaces are skipped, and null means that no table is shown on a page. With several
    // visible tables the first one found is returned.
    EditorPagedTableSurface *surface()
    {
        for (EditorPagedTableSurface *surface : view().viewport()->findChildren<EditorPagedTableSurface *>())
            if (surface->isVisible())
                return surface;
        return nullptr;
    }
    // Where the visible surface shows a cell, in its own coordinates.
    QRectF areaOf(const QString &cellId)
    {
        // Needs a visible surface. A cell split over two pages has an area on each, and the first
        // in the list is used.
        for (const EditorPagedTableCellArea &area : surface()->cellAreas())
            if (area.cellId == cellId)
                return area.rect;
        ADD_FAILURE() << "no area for " << cellId.toStdString();
        return QRectF();
    }
    void clickCell(const QString &cellId)
    {
        const QRectF area = areaOf(cellId);
        // A missing cell has already failed the test in areaOf(), so no click is sent to a
        // meaningless point.
        if (area.isNull())
            return;
        // Right of the cell's text: the caret lands at its end.
        QTest::mouseClick(surface(), Qt::LeftButton, {}, (area.topRight() + QPointF(-20, 12)).toPoint());
        fixture->pump();
    }
    void typeInSurface(const QString &text)
    {
        // The keys go to the surface and not to a cell, so a cell has to be active beforehand,
        // usually through clickCell().
        QTest::keyClicks(surface(), text);
        fixture->pump();
    }
};

QString tableCellText(const DocumentTable &table, int row, int column)
{
    return table.rows()[row].cells()[column].text();
}

CreatorIdeaDocumentBlock smallTableBlock(const QString &id = u"t"_s, int rows = 2, int columns = 3)
{
    // Each text names its row and column from zero: row 1, column 2 of block "t" reads h12 and has
    // the id t-x1-2. All texts are three letters long with single digits, so a caret at the end is
    // at offset 3.
    return pdf_test::tableBlock(id, rows, columns, false, [](const QString &cell, int r, int c) {
        return DocumentTableCell(cell, u"h%1%2"_s.arg(r).arg(c));
    });
}

// A finger's tap, pressed and lifted without moving, at a point of `widget`.
void fingerTap(QWidget *widget, QPoint point)
{
    // Created once and shared by all taps in the run.
    static QPointingDevice *const finger = QTest::createTouchDevice();
    // Each sequence sends its event when the temporary is destroyed at the end of the statement,
    // so press and release arrive as two separate events.
    QTest::touchEvent(widget, finger).press(0, point, widget);
    QTest::touchEvent(widget, finger).release(0, point, widget);
    // Past the double-tap window, so the next tap is a tap of its own.
    QTest::qWait(EditorTouchGestures::kDoubleTapMilliseconds + 100);
}

} // namespace

TEST(CreatorEditorTables, TheContinuousViewEditsATableInItsPanel)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(), pdf_test::paragraph(u"Son"_s)});
    // The table and its header widgets carry the row's key in their object names, which tells them
    // apart when a column holds several tables.
    auto *table = f.view().viewport()->findChild<EditorTableViewport *>(u"creator-table-%1"_s.arg(f.tableRowKey()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), u"Tablo, 2 satır, 3 sütun"_s);
    EXPECT_EQ(table->findChild<QLabel *>(u"creator-table-size-%1"_s.arg(f.tableRowKey()))->text(), u"2 × 3"_s);

    EditorTableGrid *grid = table->grid();
    // The centre of the cell lies right of its three letters, so the caret lands at the end and
    // "!" turns h12 into h12!. It is also the last cell of the 2 × 3 table, which the Tab below
    // depends on.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 2).center().toPoint());
    f.fixture->pump();
    ASSERT_NE(table->cellEditor(), nullptr);
    QTest::keyClicks(table->cellEditor(), u"!"_s);
    f.fixture->pump();
    EXPECT_EQ(tableCellText(f.table(), 1, 2), u"h12!"_s);
    QTest::keyClick(table->cellEditor(), Qt::Key_Tab);
    f.fixture->pump();
    EXPECT_EQ(f.table().rows().size(), 3) << "Tab in the last cell appends a row";
    // The id of the new row's first cell is read from the document, since the test did not choose
    // it.
    EXPECT_EQ(table->activeCellId(), f.table().rows()[2].cells()[0].id());
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-continuous-table"_s));
}

TEST(CreatorEditorTables, AFingerTapInAContinuousCellEditsItWithTheCaretWhereItLanded)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(), pdf_test::paragraph(u"Son"_s)});
    auto *table = f.view().viewport()->findChild<EditorTableViewport *>(u"creator-table-%1"_s.arg(f.tableRowKey()));
    ASSERT_NE(table, nullptr);
    EditorTableGrid *grid = table->grid();

    // One unit right of the text's left edge is nearer to offset 0 than to offset 1, so the caret
    // has to stand before the first letter.
    fingerTap(grid, (grid->cellTextRect(1, 1).topLeft() + QPointF(1, 6)).toPoint());
    f.fixture->pump();
    EXPECT_EQ(table->activeCellId(), u"t-x1-1"_s);
    ASSERT_NE(table->cellEditor(), nullptr);
    EXPECT_EQ(table->cellEditor()->configuration().controller->value().selection.extentOffset, 0);

    // A tap in the cell being edited moves its caret, as a click there does.
    fingerTap(table->cellEditor(), QPoint(table->cellEditor()->width() - 2, 6));
    f.fixture->pump();
    EXPECT_EQ(table->activeCellId(), u"t-x1-1"_s);
    // The tap near the editor's right edge lies beyond h11, which puts the caret after its third
    // letter.
    EXPECT_EQ(table->cellEditor()->configuration().controller->value().selection.extentOffset, 3);
}

TEST(CreatorEditorTables, AFingerTapOnAHeaderButtonRunsItAsAClickDoes)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(), pdf_test::paragraph(u"Son"_s)});
    auto *addRow = f.view().viewport()->findChild<QToolButton *>(u"creator-table-add-row-%1"_s.arg(f.tableRowKey()));
    ASSERT_NE(addRow, nullptr);
    fingerTap(addRow, addRow->rect().center());
    f.fixture->pump();
    // Exactly three rows also shows that the tap ran the button once; a second run would have made
    // four.
    EXPECT_EQ(f.table().rows().size(), 3);
}

TEST(CreatorEditorTables, AFingerTapInAPagedCellMakesItTheActiveCellWithTheCaretWhereItLanded)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(), pdf_test::paragraph(u"Son"_s)});
    f.toPaper();
    // Placed before the taps, so the last check can tell whether a tap in a cell moved the
    // document's own caret.
    f.controller().setSelection(EditorTextSelection::collapsed(2));
    f.fixture->pump();
    ASSERT_NE(f.surface(), nullptr);

    // Left of the text, then right of another cell's text.
    fingerTap(f.surface(), (f.areaOf(u"t-x1-1"_s).topLeft() + QPointF(8, 12)).toPoint());
    f.fixture->pump();
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x1-1"_s);
    EXPECT_EQ(f.surface()->editingValue().selection.extentOffset, 0);
    fingerTap(f.surface(), (f.areaOf(u"t-x0-2"_s).topRight() + QPointF(-20, 12)).toPoint());
    f.fixture->pump();
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x0-2"_s);
    // The cell holds h02, so a tap right of its text gives offset 3.
    EXPECT_EQ(f.surface()->editingValue().selection.extentOffset, 3);
    EXPECT_EQ(f.controller().value().selection, EditorTextSelection::collapsed(2)) << "the document's caret stays";
}

// On an A4 page a table starts where the paragraph above it starts; it keeps the printable
// body width it was measured at, which the PDF prints from the margin.
TEST(CreatorEditorTables, AnA4TableStartsWhereTheTextAboveItStarts)
{
    TablesView f({pdf_test::paragraph(u"Tablonun üstündeki paragraf, tablonun sol kenarıyla aynı yerden başlar."_s),
                  smallTableBlock(u"t"_s, 3, 3), pdf_test::paragraph(u"Son"_s)});
    f.toPaper();
    ASSERT_NE(f.surface(), nullptr);
    // The view hands out its layout as const and by its base type, while the row and page queries
    // need the paged one. The reference cast throws if the view is not in paper mode.
    auto &layout = dynamic_cast<EditorPagedViewportLayout &>(const_cast<EditorCanvasLayout &>(f.view().layout()));
    const double textLeft = layout.layoutRow(0).textLeft;
    // Cell areas are in the surface's coordinates and textLeft is in the canvas's, so the
    // comparison counts on both having the same x origin.
    const QRectF first = f.areaOf(u"t-x0-0"_s);
    const QRectF last = f.areaOf(u"t-x0-2"_s);
    EXPECT_NEAR(first.left(), textLeft, 0.5);
    EXPECT_NEAR(last.right() - first.left(), layout.geometry().bodyWidth(), 0.5);
    // The table is as wide as the page body but starts at the text, so its right edge is held only
    // to the page's edge and not to the right margin.
    EXPECT_LE(last.right(), layout.pageOriginX() + layout.geometry().pageWidth());
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-paged-table-under-paragraph"_s));
}

// Typing in a cell on an A4 page repaints that cell's band; the table's other rows stay as drawn.
TEST(CreatorEditorTables, TypingInAPagedCellRepaintsItsBandOnly)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(u"t"_s, 3, 3), pdf_test::paragraph(u"Son"_s)});
    f.toPaper();
    f.clickCell(u"t-x1-1"_s);
    ASSERT_EQ(f.surface()->activeCellId(), u"t-x1-1"_s);
    // Starts after the click has been pumped, so the repaint for activating the cell is not
    // counted.
    PaintRecorder recorder;
    recorder.watch(f.surface());

    f.typeInSurface(u"x"_s);
    EXPECT_EQ(tableCellText(f.table(), 1, 1), u"h11x"_s);
    const QList<QRect> painted = recorder.rects.value(f.surface());
    ASSERT_FALSE(painted.isEmpty());
    // At least one rectangle has to cover the edited cell; without this, a surface that painted
    // elsewhere would pass the checks on its neighbours.
    EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [&](const QRect &rect) {
        return rect.contains(f.areaOf(u"t-x1-1"_s).center().toPoint());
    }));
    // The neighbours are in the same column, so only the height of the band decides. Their centres
    // are tested because the band may touch a shared border.
    for (const QRect &rect : painted) {
        EXPECT_FALSE(rect.contains(f.areaOf(u"t-x0-1"_s).center().toPoint())) << "the row above";
        EXPECT_FALSE(rect.contains(f.areaOf(u"t-x2-1"_s).center().toPoint())) << "the row below";
    }
}

TEST(CreatorEditorTables, APendingDraftInA4HoldsItsCellAndTheModeSwitch)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(), pdf_test::paragraph(u"Son"_s)});
    f.toPaper();
    f.clickCell(u"t-x0-0"_s);
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x0-0"_s);
    // Set after the click, so the cell becomes active normally and only the typing is refused.
    f.refusal = u"Belge şu an kilitli."_s;
    f.typeInSurface(u"yeni"_s);
    // The surface keeps the refused text as its editing value, while the document still holds h00.
    EXPECT_EQ(f.surface()->editingValue().text, u"h00yeni"_s);
    EXPECT_EQ(tableCellText(f.table(), 0, 0), u"h00"_s);

    QFrame *bar = f.surface()->pendingDraftBar();
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel *>()->text(), u"Değişiklik bekliyor"_s);
    QStringList actions;
    // Collected in child order, so the comparison below checks the order of the buttons as well as
    // their names.
    for (const QToolButton *button : bar->findChildren<QToolButton *>())
        actions.append(button->toolTip());
    EXPECT_EQ(actions, (QStringList{u"Kopyala"_s, u"Yeniden dene"_s, u"Vazgeç"_s}));
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-paged-table-pending-draft"_s));

    f.clickCell(u"t-x1-1"_s);
    // The click on another cell must not move the active cell, since the pending text belongs to
    // this one.
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x0-0"_s);

    f.fixture->setPaperMode(false);
    EXPECT_TRUE(f.view().isPaperMode()) << "the mode switch waits for the draft";
    EXPECT_TRUE(
        f.fixture->messages.contains(u"Tablo değişikliği henüz çözümlenmedi. Görünüm değişikliği bekletildi."_s))
        << f.fixture->messages.join(u" | "_s).toStdString();
}

TEST(CreatorEditorTables, UndoingATableUnderAPendingCellKeepsItsText)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s)});
    // Inserted through the controller and not given as a starting block, so that there is an edit
    // for undo() to take back.
    f.controller().insertTable(*smallTableBlock(u"u"_s).table);
    f.fixture->pump();
    f.toPaper();
    f.clickCell(u"u-x1-2"_s);
    f.refusal = u"Olmaz."_s;
    f.typeInSurface(u"gizli"_s);
    ASSERT_TRUE(f.view().hasUnacceptedTableInput());

    // Cleared before the undo, so a refusal cannot be what keeps the text. The refused letters
    // never reached the document, so the undo takes back the insertion of the table.
    f.refusal.reset();
    f.controller().undo();
    f.fixture->pump();
    ASSERT_FALSE(std::any_of(f.controller().rows().cbegin(), f.controller().rows().cend(),
                             [](const EditorRow &row) { return row.table().has_value(); }));
    EXPECT_TRUE(f.fixture->messages.contains(u"Tablo kaynağı değişti. Bekleyen hücre metni korunuyor; kopyalayıp "
                                             u"silmeden önce kaynağı geri yükleyin."_s))
        << f.fixture->messages.join(u" | "_s).toStdString();
    // The table is gone, yet the view still has to report the input as unaccepted, or its text
    // could be dropped unnoticed.
    EXPECT_TRUE(f.view().hasUnacceptedTableInput());
    // The store belongs to the session and not to a table widget, which is why the draft outlives
    // the table it was typed in.
    const QList<EditorPendingTableDraftHandle> drafts = f.fixture->session->pendingTableDrafts().entries();
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first()->value().text, u"h12gizli"_s);
    auto *tray = f.view().viewport()->findChild<CreatorEditorOrphanDraftTray *>();
    ASSERT_NE(tray, nullptr) << f.view().isPaperMode() << " children " << f.view().viewport()->children().size();
    ASSERT_TRUE(tray->isVisible()) << tray->geometry().x() << " " << tray->geometry().y() << " " << tray->width();
    // The label is named after the draft's source row, because the document no longer has that row
    // to ask for a key.
    const auto *text =
        tray->findChild<QLabel *>(u"creator-paged-table-orphan-text-%1"_s.arg(drafts.first()->sourceRow().key()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"h12gizli"_s);
}

TEST(CreatorEditorTables, ASuspensionOneTableRefusesLeavesNothingFrozen)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock(u"a"_s), pdf_test::paragraph(u"Orta"_s),
                  smallTableBlock(u"b"_s)});
    QList<EditorTableViewport *> tables = f.view().viewport()->findChildren<EditorTableViewport *>();
    ASSERT_EQ(tables.size(), 2);
    // The second table stands for another document's controller, frozen by that one's transition.
    EditorDocumentController other({pdf_test::paragraph(u"Başka"_s)});
    // Held to the end of the test, so the other controller's input stays suspended throughout.
    auto otherLease = other.suspendInput();
    EditorTableViewportConfiguration elsewhere = tables[1]->configuration();
    elsewhere.controller = &other;
    tables[1]->setConfiguration(elsewhere);

    // The controller's own input is suspended before the view is asked to freeze its tables for
    // it.
    auto lease = f.controller().suspendInput();
    // The first table can freeze, but the second now belongs to `other` and refuses. The view has
    // to answer false and undo the freeze it had already made.
    EXPECT_FALSE(f.view().suspendInputForTransition(f.controller()));
    EXPECT_FALSE(tables[0]->isFrozenFor(f.controller())) << "the table that froze is thawed again";
    // Released before the resume, so a lease still held cannot be the reason for its false answer.
    lease->release();
    EXPECT_FALSE(f.view().resumeInputAfterTransition(f.controller())) << "nothing is left to resume";

    f.fixture->focus();
    // With the caret at offset 0, a view that takes input turns "Giriş" into "YGiriş".
    f.controller().setSelection(EditorTextSelection::collapsed(0));
    QTest::keyClicks(f.fixture->view.get(), u"Y"_s);
    f.fixture->pump();
    EXPECT_EQ(f.controller().rows().first().title(), u"YGiriş"_s) << "the view takes input again";
}

TEST(CreatorEditorTables, AResumeThawsEveryTableEvenWhenOneRefuses)
{
    TablesView f({smallTableBlock(u"a"_s), pdf_test::paragraph(u"Orta"_s), smallTableBlock(u"b"_s)});
    QList<EditorTableViewport *> tables = f.view().viewport()->findChildren<EditorTableViewport *>();
    ASSERT_EQ(tables.size(), 2);
    auto lease = f.controller().suspendInput();
    ASSERT_TRUE(f.view().suspendInputForTransition(f.controller()));
    // Both tables have to be frozen before the second is given another controller, or the later
    // refusal would have nothing to show.
    ASSERT_TRUE(tables[0]->isFrozenFor(f.controller()) && tables[1]->isFrozenFor(f.controller()));
    EditorDocumentController other({pdf_test::paragraph(u"Başka"_s)});
    EditorTableViewportConfiguration elsewhere = tables[1]->configuration();
    elsewhere.controller = &other;
    tables[1]->setConfiguration(elsewhere); // still frozen, for the first controller

    EXPECT_FALSE(f.view().resumeInputAfterTransition(f.controller())) << "the lease is still held";
    lease->release();
    // False has two causes in this test: a lease still held, or a table that refused. In the
    // second case the rest is thawed all the same, so the answer alone does not tell whether the
    // view is still frozen.
    EXPECT_FALSE(f.view().resumeInputAfterTransition(f.controller())) << "one table refused";
    EXPECT_FALSE(tables[0]->isFrozenFor(f.controller()));
    f.fixture->focus();
    QTest::keyClicks(f.fixture->view.get(), u"Z"_s);
    f.fixture->pump();
    // Looks for the letter anywhere in the text, because the test does not place the caret.
    EXPECT_TRUE(f.controller().value().text.contains(u'Z')) << "the view was thawed with the others";
}

TEST(CreatorEditorTables, AControllerSwapKeepsARefusedCellEditAsItsDraft)
{
    // The session swapped to outlives the view that shows it.
    InMemoryDocumentEditingSession next(std::make_unique<EditorDocumentController>(
        QList<CreatorIdeaDocumentBlock>{pdf_test::paragraph(u"Yeni belge"_s)}));
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock()});
    f.toPaper();
    f.clickCell(u"t-x1-0"_s);
    f.refusal = u"Hayır."_s;
    f.typeInSurface(u"abc"_s);

    // The new configuration is built from the view's present one, with the next session in place
    // of the old.
    f.view().setConfiguration(creatorEditorViewportConfigurationFor(next, f.view().configuration()));
    f.fixture->pump();
    EXPECT_TRUE(f.fixture->messages.contains(u"Tablodaki son değişiklik yeni belgeye taşınmadı."_s))
        << f.fixture->messages.join(u" | "_s).toStdString();
    // The fixture's session is still the old one, so the draft is looked for in the document it
    // was typed into.
    const QList<EditorPendingTableDraftHandle> kept = f.fixture->session->pendingTableDrafts().entries();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first()->value().text, u"h10abc"_s);
    // The kept draft belongs to the old session and must not count as open input of the document
    // now shown.
    EXPECT_FALSE(f.view().hasUnacceptedTableInput());
    // The new document has only a paragraph, so no table surface may remain visible.
    EXPECT_EQ(f.surface(), nullptr);
}

TEST(CreatorEditorTables, ATableSplitOverAPageBreakWithAPendingDraft)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    // The paragraphs fill the first page far enough for the five-line cell of row 1 to meet the
    // page break. The count depends on the line heights, so the check on the area keys below
    // confirms the split before the test relies on it.
    for (int i = 1; i <= 31; ++i)
        blocks.append(pdf_test::paragraph(u"Paragraf %1: tablonun üstündeki metin."_s.arg(i)));
    blocks.append(pdf_test::tableBlock(u"s"_s, 3, 3, true, [](const QString &cell, int r, int c) {
        return DocumentTableCell(cell,
                                 r == 1 && c == 0 ? u"bir\niki\nüç\ndört\nbeş"_s : u"hücre %1.%2"_s.arg(r).arg(c));
    }));
    TablesView f(blocks);
    f.toPaper();
    const double pageBottom = EditorPageGeometry::a4().canvasPageRectAt(0).bottom();
    // Puts the first page's bottom edge 300 units below the top of the view, so both sides of the
    // break can be in sight.
    f.fixture->view->verticalScrollBar()->setValue(static_cast<int>(pageBottom - 300));
    f.fixture->pump();
    ASSERT_NE(f.surface(), nullptr);
    QStringList keys;
    for (const EditorPagedTableCellArea &area : f.surface()->cellAreas())
        keys.append(area.key);
    ASSERT_TRUE(std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.startsWith(u"creator-paged-table-cell-s-x1-0-page-"_s);
    })) << "the cell's lines stand on two pages: " << keys.join(u", "_s).toStdString();

    f.clickCell(u"s-x1-0"_s);
    f.refusal = u"Kilitli."_s;
    f.typeInSurface(u"!"_s);
    // Selects all the text of the cell, whose lines stand on both pages, so each page should get
    // selection boxes.
    QTest::keyClick(f.surface(), Qt::Key_A, Qt::ControlModifier);
    f.fixture->pump();
    const QList<QRectF> boxes = f.surface()->selectionWorldBoxes(f.surface()->editingValue().selection);
    const auto onPage = [&](int page) {
        const QRectF rect = EditorPageGeometry::a4().canvasPageRectAt(page);
        // A box is counted by its centre, so one that touches a page's edge still belongs to one
        // page at most.
        return std::count_if(boxes.cbegin(), boxes.cend(),
                             [&](const QRectF &box) { return rect.contains(box.center()); });
    };
    EXPECT_GT(onPage(0), 0);
    EXPECT_GT(onPage(1), 0);
    // The two counts have to add up to all boxes; a box placed in the gap between the pages would
    // be missing from the sum.
    EXPECT_EQ(onPage(0) + onPage(1), boxes.size());
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-paged-table-split-pending-draft"_s));
}

TEST(CreatorEditorTables, ARevealedFindMatchSelectsItsCellOnThePage)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock()});
    f.toPaper();
    // Of the texts h00 to h12 only the last contains "12", so exactly one match is expected.
    const QList<EditorContentMatch> matches = f.controller().findContentMatches(u"12"_s, true);
    ASSERT_EQ(matches.size(), 1);
    ASSERT_TRUE(f.view().revealContentMatch(matches.first()));
    f.fixture->pump();
    ASSERT_NE(f.surface(), nullptr);
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x1-2"_s);
    // The match is selected by its offsets inside the cell: "12" in h12 runs from 1 to 3.
    EXPECT_EQ(f.surface()->editingValue().selection, EditorTextSelection::range(1, 3));
}

TEST(CreatorEditorTables, TheOwnerHearsOnceOfEachCompositionInACell)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTableBlock()});
    f.toPaper();
    f.clickCell(u"t-x0-1"_s);
    // The second preedit extends the first, so both belong to one composition and only the first
    // may be reported.
    for (const QString &preedit : {u"ğ"_s, u"ğü"_s}) {
        QInputMethodEvent compose(preedit, {});
        QCoreApplication::sendEvent(f.surface(), &compose);
    }
    f.fixture->pump();
    EXPECT_TRUE(f.view().hasActiveComposition());
    QInputMethodEvent commit;
    // A commit with an empty preedit ends the composition and puts its text into the cell.
    commit.setCommitString(u"ğü"_s);
    QCoreApplication::sendEvent(f.surface(), &commit);
    f.fixture->pump();
    // One start and one end: a report for each preedit would have given true twice.
    EXPECT_EQ(f.compositionReports, (QList<bool>{true, false}));
    // The click left the caret after h01, so the committed letters follow it.
    EXPECT_EQ(tableCellText(f.table(), 0, 1), u"h01ğü"_s);
}
