#include "editor/tables/editor_paged_table_surface.h"
#include "paged_table_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::table_view_test;

namespace {

DocumentTable smallTable() { return cellGrid({{u"bir"_s, u"iki"_s}, {u"üç"_s, u"dört"_s}}); }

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

    bar->findChild<QToolButton *>(u"creator-paged-table-pending-draft-copy"_s)->click();
    EXPECT_EQ(f.document.clipboard.native.storedText, u"birxy"_s);
    bar->findChild<QToolButton *>(u"creator-paged-table-pending-draft-discard"_s)->click();
    settle();
    EXPECT_EQ(f.surface->editingValue().text, u"bir"_s);
    EXPECT_FALSE(f.surface->showsDraftActions());
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    EXPECT_FALSE(bar->isVisible());
}

TEST(EditorPagedTableSurface, RetryOffersThePendingCandidateAgain)
{
    PagedTableFixture f(smallTable());
    f.click(u"r1c0"_s, {60, 12});
    f.document.refusal = u"Sonra."_s;
    f.type(u"!"_s);
    f.document.refusal.reset();
    f.surface->pendingDraftBar()->findChild<QToolButton *>(u"creator-paged-table-pending-draft-retry"_s)->click();
    f.rebuild();
    EXPECT_EQ(f.cell(1, 0), u"üç!"_s);
    EXPECT_FALSE(f.surface->showsDraftActions());
    EXPECT_TRUE(f.document.drafts->entries().isEmpty());
    EXPECT_TRUE(f.surface->flushActiveCell());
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
    const double body = a4.pageHeight() - a4.marginTop() - a4.marginBottom();
    PagedTableFixture f(cellGrid({{lines, u"kısa"_s}}), body - 60);
    const QList<EditorPagedTableCellArea> areas = f.surface->cellAreas();
    QStringList keys;
    for (const EditorPagedTableCellArea &area : areas)
        keys.append(area.key);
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
    EXPECT_EQ(onFirst, 2);
    EXPECT_EQ(onSecond, 4);
    f.canvas.resize(880, 1400);
    EXPECT_TRUE(saveScreenshot(f.canvas, u"paged-table-split-selection"_s, QRect(0, 950, 880, 400)));
}
