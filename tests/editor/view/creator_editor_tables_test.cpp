#include "editor/cells/editor_cell_editable.h"
#include "editor/editor_screenshots.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/creator_editor_orphan_draft_tray.h"
#include "editor/view/editor_view_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// A column with a table, in a view whose owner refuses table edits while told to.
struct TablesView {
    std::optional<QString> refusal;
    std::unique_ptr<ViewFixture> fixture;

    explicit TablesView(const QList<CreatorIdeaDocumentBlock> &blocks)
    {
        fixture = std::make_unique<ViewFixture>(blocks, [this](CreatorEditorViewportConfiguration &configuration) {
            const auto apply = configuration.onTableChanged;
            configuration.onTableChanged = [this, apply](int key, const DocumentTable &source,
                                                         const DocumentTable &candidate) -> std::optional<QString> {
                if (refusal)
                    return refusal;
                return apply(key, source, candidate);
            };
        });
    }

    CreatorEditorViewport &view() { return *fixture->view; }
    EditorDocumentController &controller() { return fixture->controller(); }
    int tableRowKey()
    {
        for (const EditorRow &row : controller().rows())
            if (row.table())
                return row.key();
        return -1;
    }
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
        ASSERT_TRUE(fixture->pumpUntil([this] { return view().isPaperMode() && surface(); }));
    }
    EditorPagedTableSurface *surface()
    {
        for (EditorPagedTableSurface *surface : view().viewport()->findChildren<EditorPagedTableSurface *>())
            if (surface->isVisible())
                return surface;
        return nullptr;
    }
    void clickCell(const QString &cellId)
    {
        for (const EditorPagedTableCellArea &area : surface()->cellAreas()) {
            if (area.cellId == cellId) {
                // Right of the cell's text: the caret lands at its end.
                QTest::mouseClick(surface(), Qt::LeftButton, {}, (area.rect.topRight() + QPointF(-20, 12)).toPoint());
                fixture->pump();
                return;
            }
        }
        ADD_FAILURE() << "no area for " << cellId.toStdString();
    }
    void typeInSurface(const QString &text)
    {
        QTest::keyClicks(surface(), text);
        fixture->pump();
    }
};

QString tableCellText(const DocumentTable &table, int row, int column) { return table.rows()[row].cells()[column].text(); }

CreatorIdeaDocumentBlock smallTable(const QString &id = u"t"_s, int rows = 2, int columns = 3)
{
    return pdf_test::tableBlock(id, rows, columns, false, [](const QString &cell, int r, int c) {
        return DocumentTableCell(cell, u"h%1%2"_s.arg(r).arg(c));
    });
}

} // namespace

TEST(CreatorEditorTables, TheContinuousViewEditsATableInItsPanel)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTable(), pdf_test::paragraph(u"Son"_s)});
    auto *table = f.view().viewport()->findChild<EditorTableViewport *>(u"creator-table-%1"_s.arg(f.tableRowKey()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), u"Tablo, 2 satır, 3 sütun"_s);
    EXPECT_EQ(table->findChild<QLabel *>(u"creator-table-size-%1"_s.arg(f.tableRowKey()))->text(), u"2 × 3"_s);

    EditorTableGrid *grid = table->grid();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 2).center().toPoint());
    f.fixture->pump();
    ASSERT_NE(table->cellEditor(), nullptr);
    QTest::keyClicks(table->cellEditor(), u"!"_s);
    f.fixture->pump();
    EXPECT_EQ(tableCellText(f.table(), 1, 2), u"h12!"_s);
    QTest::keyClick(table->cellEditor(), Qt::Key_Tab);
    f.fixture->pump();
    EXPECT_EQ(f.table().rows().size(), 3) << "Tab in the last cell appends a row";
    EXPECT_EQ(table->activeCellId(), f.table().rows()[2].cells()[0].id());
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-continuous-table"_s));
}

TEST(CreatorEditorTables, APendingDraftInA4HoldsItsCellAndTheModeSwitch)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s), smallTable(), pdf_test::paragraph(u"Son"_s)});
    f.toPaper();
    f.clickCell(u"t-x0-0"_s);
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x0-0"_s);
    f.refusal = u"Belge şu an kilitli."_s;
    f.typeInSurface(u"yeni"_s);
    EXPECT_EQ(f.surface()->editingValue().text, u"h00yeni"_s);
    EXPECT_EQ(tableCellText(f.table(), 0, 0), u"h00"_s);

    QFrame *bar = f.surface()->pendingDraftBar();
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel *>()->text(), u"Değişiklik bekliyor"_s);
    QStringList actions;
    for (const QToolButton *button : bar->findChildren<QToolButton *>())
        actions.append(button->toolTip());
    EXPECT_EQ(actions, (QStringList{u"Kopyala"_s, u"Yeniden dene"_s, u"Vazgeç"_s}));
    EXPECT_TRUE(editor_test::savePicture(f.fixture->grab(), u"view-paged-table-pending-draft"_s));

    f.clickCell(u"t-x1-1"_s);
    EXPECT_EQ(f.surface()->activeCellId(), u"t-x0-0"_s);

    f.fixture->setPaperMode(false);
    EXPECT_TRUE(f.view().isPaperMode()) << "the mode switch waits for the draft";
    EXPECT_TRUE(f.fixture->messages.contains(u"Tablo değişikliği henüz çözümlenmedi. Görünüm değişikliği bekletildi."_s))
        << f.fixture->messages.join(u" | "_s).toStdString();
}

TEST(CreatorEditorTables, UndoingATableUnderAPendingCellKeepsItsText)
{
    TablesView f({pdf_test::paragraph(u"Giriş"_s)});
    f.controller().insertTable(*smallTable(u"u"_s).table);
    f.fixture->pump();
    f.toPaper();
    f.clickCell(u"u-x1-2"_s);
    f.refusal = u"Olmaz."_s;
    f.typeInSurface(u"gizli"_s);
    ASSERT_TRUE(f.view().hasUnacceptedTableInput());

    f.refusal.reset();
    f.controller().undo();
    f.fixture->pump();
    ASSERT_FALSE(std::any_of(f.controller().rows().cbegin(), f.controller().rows().cend(),
                             [](const EditorRow &row) { return row.table().has_value(); }));
    EXPECT_TRUE(f.fixture->messages.contains(u"Tablo kaynağı değişti. Bekleyen hücre metni korunuyor; kopyalayıp "
                                             u"silmeden önce kaynağı geri yükleyin."_s))
        << f.fixture->messages.join(u" | "_s).toStdString();
    EXPECT_TRUE(f.view().hasUnacceptedTableInput());
    const QList<EditorPendingTableDraftHandle> drafts = f.fixture->session->pendingTableDrafts().entries();
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first()->value().text, u"h12gizli"_s);
    auto *tray = f.view().viewport()->findChild<CreatorEditorOrphanDraftTray *>();
    ASSERT_NE(tray, nullptr) << f.view().isPaperMode() << " children " << f.view().viewport()->children().size();
    ASSERT_TRUE(tray->isVisible()) << tray->geometry().x() << " " << tray->geometry().y() << " " << tray->width();
    const auto *text = tray->findChild<QLabel *>(u"creator-paged-table-orphan-text-%1"_s.arg(drafts.first()->sourceRow().key()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"h12gizli"_s);
}
