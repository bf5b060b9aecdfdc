/*
 * Drives a paged table surface with simulated clicks, keys and input method events and checks it
 * against the document it edits. Typing makes a candidate table that is offered to the document:
 * an accepted one changes the document, a refused one stays in the surface and is kept as a draft
 * in the document's store. The fixture holds both sides, and rebuild() brings the surface up to
 * the document's present state, so it follows a change the surface has to take in. Page breaks,
 * swapped sources, input leases and the clipboard are tested on the same setup.
 */
#include "editor/tables/editor_paged_table_surface.h"
#include "accessible_table_cells.h"
#include "paged_table_fixture.h"

#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::table_view_test;

namespace {

// Ids follow the position: r0c0 is bir, r0c1 iki, r1c0 üç and r1c1 dört.
DocumentTable smallTable() { return cellGrid({{u"bir"_s, u"iki"_s}, {u"üç"_s, u"dört"_s}}); }

// Labels come first and button tooltips after them, whatever their order on screen, so expected
// lists must be written that way.
QStringList barTexts(const QFrame &bar)
{
    QStringList texts;
    for (const QLabel *label : bar.findChildren<QLabel *>())
        texts.append(label->text());
    for (const QToolButton *button : bar.findChildren<QToolButton *>())
        texts.append(button->toolTip());
    return texts;
}

} // namespace

TEST(EditorPagedTableSurface, TypingIntoACellIsOfferedAndTakenByTheDocument)
{
    PagedTableFixture f(smallTable());
    // The offset lands behind the short text, so the caret is at its end and typing appends: iki
    // becomes iki!.
    f.click(u"r0c1"_s, {60, 12});
    EXPECT_EQ(f.surface->activeCellId(), u"r0c1"_s);
    EXPECT_TRUE(f.surface->hasFocus());
    f.type(u"!"_s);
    EXPECT_EQ(f.cell(0, 1), u"iki!"_s);
    EXPECT_EQ(f.surface->latestTable(), f.document.table());
    EXPECT_FALSE(f.surface->hasUnacceptedChanges());
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
}

TEST(EditorPagedTableSurface, ARefusedEditBecomesADraftWithTheBarAndKeepsItsCell)
{
    PagedTableFixture f(smallTable());
    f.click(u"r0c0"_s, {60, 12});
    f.document.refusal = u"Belge kilitli."_s;
    f.type(u"xy"_s);

    EXPECT_EQ(f.surface->editingValue().text, u"birxy"_s);
    EXPECT_EQ(f.cell(0, 0), u"bir"_s);
    EXPECT_TRUE(f.surface->showsDraftActions());
    EXPECT_TRUE(f.surface->editRejected());
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    EXPECT_EQ(f.document.drafts->entries().first()->value().text, u"birxy"_s);
    // The second keystroke offered the same source again with the longer candidate.
    ASSERT_EQ(f.document.offers.size(), 2);
    // The source is still the untouched table, since the refusal of birx changed nothing.
    EXPECT_EQ(f.document.offers[1].first, f.document.table());
    EXPECT_EQ(cellText(f.document.offers[1].second, 0, 0), u"birxy"_s);

    QFrame *bar = f.surface->pendingDraftBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(barTexts(*bar), (QStringList{u"Değişiklik bekliyor"_s, u"Kopyala"_s, u"Yeniden dene"_s, u"Vazgeç"_s}));
    EXPECT_EQ(bar->toolTip(), u"Belge kilitli."_s) << "the document's reason reaches the user";
    EXPECT_TRUE(saveScreenshot(f.canvas, u"paged-table-pending-draft"_s));

    f.click(u"r1c1"_s);
    EXPECT_EQ(f.surface->activeCellId(), u"r0c0"_s) << "the cell with the pending draft stays active";

    // Copy takes the pending text, not the document's; discard then drops the draft and brings
    // back bir.
    bar->findChild<QToolButton *>(u"creator-paged-table-pending-draft-copy"_s)->click();
    EXPECT_EQ(f.document.clipboard.native.storedText, u"birxy"_s);
    bar->findChild<QToolButton *>(u"creator-paged-table-pending-draft-discard"_s)->click();
    settle();
    EXPECT_EQ(f.surface->editingValue().text, u"bir"_s);
    EXPECT_FALSE(f.surface->showsDraftActions());
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    // The bar is hidden, not destroyed, so the pointer taken earlier may still be read.
    EXPECT_FALSE(bar->isVisible());
}

TEST(EditorPagedTableSurface, RetryOffersThePendingCandidateAgain)
{
    PagedTableFixture f(smallTable());
    f.click(u"r1c0"_s, {60, 12});
    f.document.refusal = u"Sonra."_s;
    f.type(u"!"_s);
    QFrame *bar = f.surface->pendingDraftBar();
    ASSERT_TRUE(bar->isVisible());
    // The refusal must be lifted before the retry, which offers üç! once more and would otherwise
    // be turned down again.
    f.document.refusal.reset();
    bar->findChild<QToolButton *>(u"creator-paged-table-pending-draft-retry"_s)->click();
    f.rebuild();
    EXPECT_EQ(f.cell(1, 0), u"üç!"_s);
    EXPECT_FALSE(f.surface->showsDraftActions());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(f.surface->editRejected()) << "the refused cell's outline goes with the draft";
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    EXPECT_TRUE(f.surface->flushActiveCell());
}

TEST(EditorPagedTableSurface, TellsAssistiveTechnologyOfEachCellAndPressingOneActivatesIt)
{
    PagedTableFixture f(announcedTable());
    QList<QAccessibleInterface *> cells = accessibleCellNodes(f.surface.get());
    // The long cell takes two lines, so its row is two bands: each band's cells are nodes again.
    EXPECT_EQ(announcedCells(cells), kAnnouncedTableCells + kAnnouncedTableCells.mid(4));
    ASSERT_EQ(cells.size(), 8);
    // The area has fractional widget coordinates, while accessibility reports whole pixels on the
    // screen, so it is rounded outwards and its corner mapped. Node 4 is the first band of r2c0.
    const QRect area = f.area(u"r2c0"_s).rect.toAlignedRect();
    EXPECT_EQ(cells[4]->rect(), QRect(f.surface->mapToGlobal(area.topLeft()), area.size()));
    for (QAccessibleInterface *cell : cells)
        EXPECT_FALSE(cell->state().selected) << "no cell is active yet";

    // An accessible press carries no position, so the caret's place is the surface's choice; the
    // long text lets the bounds below tell the centre from either end.
    pressCell(cells[4]);
    settle();
    EXPECT_EQ(f.surface->activeCellId(), u"r2c0"_s);
    const EditorTextSelection caret = f.surface->editingValue().selection;
    EXPECT_TRUE(caret.isCollapsed());
    EXPECT_GT(caret.extentOffset, 0) << "at the cell's centre, inside its text";
    EXPECT_LT(caret.extentOffset, f.cell(2, 0).size());
    cells = accessibleCellNodes(f.surface.get());
    ASSERT_EQ(cells.size(), 8);
    // The four nodes of the first two rows are followed by r2c0, r2c1, r2c0, r2c1 at 4 to 7, which
    // puts the active cell at 4 and 6.
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i]->state().selected, i == 4 || i == 6) << "only the active cell's bands are selected: " << i;

    // The active cell is named by the text being typed, before the document has it.
    f.document.refusal = u"Sonra."_s;
    // The refusal keeps the two texts apart; an accepted keystroke would make them equal and hide
    // which one the name is read from.
    f.type(u"!"_s);
    const QString name = accessibleCellNodes(f.surface.get())[4]->text(QAccessible::Name);
    EXPECT_EQ(name, f.surface->editingValue().text);
    EXPECT_NE(name, f.cell(2, 0));
}

TEST(EditorPagedTableSurface, TabMovesAlongTheCellsAndAppendsARowAfterTheLast)
{
    PagedTableFixture f(smallTable());
    f.click(u"r1c0"_s);
    QTest::keyClick(f.surface.get(), Qt::Key_Tab);
    EXPECT_EQ(f.surface->activeCellId(), u"r1c1"_s);
    QTest::keyClick(f.surface.get(), Qt::Key_Tab);
    f.rebuild();
    ASSERT_EQ(f.document.table().rows().size(), 3);
    // The appended row brings its own ids, so the cell's id is read from the document and not
    // assumed.
    const QString first = f.document.table().rows()[2].cells()[0].id();
    EXPECT_EQ(f.surface->activeCellId(), first);
    f.type(u"son"_s);
    EXPECT_EQ(f.cell(2, 0), u"son"_s);
}

TEST(EditorPagedTableSurface, ASelectionOverAPageBreakHasBoxesOnBothPages)
{
    // The spacer leaves room for two lines of the cell on the first page.
    const QString lines = QStringList{u"satır 1"_s, u"satır 2"_s, u"satır 3"_s, u"satır 4"_s, u"satır 5"_s,
                                      u"satır 6"_s}.join(u'\n');
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    // The body is the page without its margins, so a spacer of body - 60 leaves 60 units before
    // the break.
    const double body = a4.pageHeight() - a4.marginTop() - a4.marginBottom();
    PagedTableFixture f(cellGrid({{lines, u"kısa"_s}}), body - 60);
    const QList<EditorPagedTableCellArea> areas = f.surface->cellAreas();
    QStringList keys;
    for (const EditorPagedTableCellArea &area : areas)
        keys.append(area.key);
    // Two cells cut in two give at least four areas. The first piece keeps the plain key and the
    // continuation adds page and band, so the keys stay distinct.
    ASSERT_GE(keys.size(), 4);
    EXPECT_EQ(keys.first(), u"creator-paged-table-cell-r0c0"_s);
    EXPECT_TRUE(keys.contains(u"creator-paged-table-cell-r0c0-page-1-band-2"_s)) << keys.join(u", "_s).toStdString();

    f.click(u"r0c0"_s);
    QTest::keyClick(f.surface.get(), Qt::Key_A, Qt::ControlModifier);
    settle();
    const QList<QRectF> boxes = f.surface->selectionWorldBoxes(f.surface->editingValue().selection);
    const QRectF page1 = a4.canvasPageRectAt(0);
    const QRectF page2 = a4.canvasPageRectAt(1);
    int onFirst = 0;
    int onSecond = 0;
    for (const QRectF &box : boxes) {
        onFirst += page1.contains(box.center()) ? 1 : 0;
        onSecond += page2.contains(box.center()) ? 1 : 0;
        EXPECT_TRUE(page1.contains(box.center()) || page2.contains(box.center())) << "no box in the page gap";
    }
    // The whole cell is selected and a line has one box, so 2 + 4 accounts for the six lines.
    EXPECT_EQ(onFirst, 2);
    EXPECT_EQ(onSecond, 4);
    f.canvas.resize(880, 1400);
    EXPECT_TRUE(saveScreenshot(f.canvas, u"paged-table-split-selection"_s, QRect(0, 950, 880, 400)));
}

TEST(EditorPagedTableSurface, FollowsTheDocumentUnlessItsOwnTextIsUnaccepted)
{
    PagedTableFixture f(smallTable());
    f.click(u"r0c1"_s, {60, 12});
    f.type(u"!"_s);
    // iki! was accepted, so the surface holds nothing back and takes the undone text; its caret
    // goes from 4 to 3, the new end.
    f.document.controller->undo();
    f.rebuild();
    EXPECT_EQ(f.surface->editingValue().text, u"iki"_s) << "an undo the cell did not hold back is followed";
    EXPECT_EQ(f.surface->editingValue().selection.extentOffset, 3);
    EXPECT_FALSE(f.surface->hasUnacceptedChanges());

    // A composition in the cell that the document then changes stays as a draft.
    QInputMethodEvent compose(u"ş"_s, {});
    QCoreApplication::sendEvent(f.surface.get(), &compose);
    f.rebuild();
    ASSERT_TRUE(f.surface->isComposing());
    ASSERT_EQ(f.cell(0, 1), u"ikiş"_s);
    // Changes the same cell through the controller, past the surface. The composed text now
    // disagrees with the document and has to survive as a draft.
    f.document.controller->updateTable(f.document.rowKey(),
                                       f.document.table().updateCell(u"r0c1"_s, {.text = u"başka"_s}));
    f.rebuild();
    EXPECT_EQ(f.surface->editingValue().text, u"ikiş"_s);
    EXPECT_TRUE(f.surface->showsDraftActions());
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    EXPECT_EQ(f.document.drafts->entries().first()->candidate(), f.surface->retainedTableCandidate()->second);
}

TEST(EditorPagedTableSurface, ADraftLeftBehindBySwappingTheSourceComesBack)
{
    PagedTableFixture f(smallTable());
    f.click(u"r1c1"_s, {60, 12});
    f.document.refusal = u"Hayır."_s;
    f.type(u"?"_s);
    ASSERT_EQ(f.document.drafts->entries().size(), 1);

    // Another document column takes the surface: the draft stays with the old owner.
    TableBlockDocument other(cellGrid({{u"x"_s}}));
    // Row, rows and both controllers have to change together, as they describe one source. The two
    // draft hooks are cleared so that the first document's store neither supplies a draft here nor
    // hears of one.
    EditorPagedTableSurfaceConfiguration elsewhere = f.configuration();
    elsewhere.row = other.row();
    elsewhere.sourceRows = other.controller->rows();
    elsewhere.sourceController = other.controller.get();
    elsewhere.controller = other.controller.get();
    elsewhere.restoreDraft = nullptr;
    elsewhere.onPendingDraftChanged = nullptr;
    f.surface->setConfiguration(elsewhere);
    settle();
    EXPECT_FALSE(f.surface->activeCellId());
    EXPECT_EQ(f.document.drafts->entries().size(), 1);

    f.rebuild(); // back to the first document, whose store hands the draft back
    EXPECT_EQ(f.surface->activeCellId(), u"r1c1"_s);
    EXPECT_EQ(f.surface->editingValue().text, u"dört?"_s);
    EXPECT_TRUE(f.surface->showsDraftActions());
    EXPECT_TRUE(f.surface->hasUnacceptedChanges());
}

TEST(EditorPagedTableSurface, ACompositionOutlivesTheSurfaceAsAnAcceptedDraft)
{
    PagedTableFixture f(smallTable());
    f.click(u"r0c0"_s, {60, 12});
    QInputMethodEvent compose(u"ğ"_s, {});
    QCoreApplication::sendEvent(f.surface.get(), &compose);
    settle();
    // Destroying the surface in mid-composition leaves its state in the store. The draft counts as
    // accepted because birğ is already in the table, so the next surface resumes the composition
    // without a bar or an outline.
    f.surface.reset();
    ASSERT_EQ(f.document.drafts->entries().size(), 1);
    EXPECT_FALSE(f.document.drafts->hasUnacceptedChangesFor(f.document.controller.get()))
        << "the table already holds the composing text";

    f.surface = std::make_unique<EditorPagedTableSurface>(f.configuration(), &f.canvas);
    EXPECT_EQ(f.surface->activeCellId(), u"r0c0"_s);
    EXPECT_TRUE(f.surface->isComposing());
    EXPECT_FALSE(f.surface->showsDraftActions());
    EXPECT_FALSE(f.surface->editRejected());
}

TEST(EditorPagedTableSurface, FreezesForATransitionOfItsOwnControllerOnly)
{
    PagedTableFixture f(smallTable());
    f.click(u"r0c0"_s, {60, 12});
    TableBlockDocument other(cellGrid({{u"x"_s}}));
    auto otherLease = other.controller->suspendInput();
    // Freezing needs both the surface's own controller and a lease held on it. The first call
    // fails on the controller, although that one is leased, the second on the lease.
    EXPECT_FALSE(f.surface->suspendInputForTransition(*other.controller));
    EXPECT_FALSE(f.surface->suspendInputForTransition(*f.document.controller)) << "no lease is held";

    auto lease = f.document.controller->suspendInput();
    ASSERT_TRUE(f.surface->suspendInputForTransition(*f.document.controller));
    // QTest sends keys straight to the widget, focused or not, so it is the freeze that drops them
    // and not the lost focus.
    QTest::keyClicks(f.surface.get(), u"zz"_s);
    QTest::keyClick(f.surface.get(), Qt::Key_Tab);
    EXPECT_EQ(f.surface->editingValue().text, u"bir"_s);
    EXPECT_EQ(f.surface->activeCellId(), u"r0c0"_s);
    EXPECT_FALSE(f.surface->hasFocus());
    EXPECT_TRUE(f.surface->flushActiveCell()) << "nothing is pending";
    EXPECT_FALSE(f.surface->resumeInputAfterTransition(*f.document.controller)) << "the lease is still held";

    // The release comes before the resume, which refuses while the lease is held. Freezing took
    // the focus, so the cell is clicked again before typing.
    lease->release();
    EXPECT_TRUE(f.surface->resumeInputAfterTransition(*f.document.controller));
    f.click(u"r0c0"_s, {60, 12});
    f.type(u"!"_s);
    EXPECT_EQ(f.cell(0, 0), u"bir!"_s);
}

TEST(EditorPagedTableSurface, ACutTheClipboardRefusesKeepsTheTextAndSaysSo)
{
    PagedTableFixture f(smallTable());
    f.click(u"r0c0"_s, {60, 12});
    QTest::keyClick(f.surface.get(), Qt::Key_A, Qt::ControlModifier);
    // The cut has to know that the write succeeded before it removes text, or a failed write would
    // lose bir.
    f.document.clipboard.answerWrites(false);
    QTest::keyClick(f.surface.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.surface->editingValue().text, u"bir"_s);
    EXPECT_EQ(f.document.shown.messages, QStringList{u"Pano yazılamadı; kaynak metin korunuyor."_s});

    f.document.clipboard.native.removeNativeHandler();
    // There is no new Ctrl+A: the failed cut left the selection too, so this one takes the whole
    // text.
    QTest::keyClick(f.surface.get(), Qt::Key_X, Qt::ControlModifier);
    f.rebuild();
    EXPECT_EQ(f.document.clipboard.native.storedText, u"bir"_s);
    EXPECT_EQ(f.cell(0, 0), QString());
    // The cut left the cell empty, so the paste begins at a line start and both "- " markers turn
    // into bullets.
    f.document.clipboard.native.setText(u"- a\n- b"_s);
    QTest::keyClick(f.surface.get(), Qt::Key_V, Qt::ControlModifier);
    f.rebuild();
    EXPECT_EQ(f.cell(0, 0), u"• a\n• b"_s) << "pasted list lines at a line start become cell list lines";
}
