/*
 * Stands in for the editor view around one paged table. Each rebuild measures the table as the
 * document now holds it, paginates it below the spacer and hands the surface a whole new
 * configuration. Clicks and keys go to the surface as widget events, come back through the
 * document's change callback, and show in the layout only after the next rebuild.
 */
#pragma once

#include "editor/layout/editor_page_plan.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_layout_preparation.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "table_document_fixture.h"

#include <QWidget>
#include <memory>

namespace orvel::table_view_test {

// A table block on A4 pages below a text block of `spacerHeight`, painted by a paged table
// surface over a canvas widget. The fixture plays the editor view: it measures and paginates
// again after every change of the document and hands the surface the new projection, and it
// keeps the drafts the surface publishes in the document's store.
struct PagedTableFixture {
    // The spacer stands only in the page plan, not in the document, so its key has to differ from
    // the table row's key.
    static constexpr int kSpacerKey = -100;
    static constexpr double kPageOriginX = 40;

    TableBlockDocument document;
    double spacerHeight;
    QWidget canvas;
    // Declared after its parent canvas and so destroyed before it; in the other order the canvas
    // would delete the surface first and this pointer would delete it again.
    std::unique_ptr<EditorPagedTableSurface> surface;
    // The draft last published, or null when none is pending. It is kept because the notice that a
    // draft has ended carries only a null handle.
    EditorPendingTableDraftHandle published;
    // A change to the visible range reaches the surface only with the next rebuild().
    double visibleTop = 0;
    double visibleHeight = 2400;

    explicit PagedTableFixture(const DocumentTable &table, double spacerHeight = 100)
        : document(table), spacerHeight(spacerHeight)
    {
        canvas.resize(880, 900);
        surface = std::make_unique<EditorPagedTableSurface>(configuration(), &canvas);
        surface->move(0, 0);
        showActive(canvas);
        settle();
    }

    std::shared_ptr<const EditorMeasuredTableLayout> measured() const
    {
        EditorTableLayoutPreparation preparation(document.rowKey(), EditorPagedViewportLayout::documentTextStyle(),
                                                 document.table(), 1.0, bodyWidth());
        // The result is read only once step() reports that the preparation is finished.
        while (!preparation.step()) {
        }
        return std::make_shared<const EditorMeasuredTableLayout>(*preparation.result());
    }
    static double bodyWidth()
    {
        const EditorPageGeometry &a4 = EditorPageGeometry::a4();
        return a4.pageWidth() - a4.marginLeft() - a4.marginRight();
    }

    EditorPagedTableSurfaceConfiguration configuration()
    {
        const std::shared_ptr<const EditorMeasuredTableLayout> table = measured();
        // The spacer comes first, so a larger spacerHeight pushes the table down towards a page
        // break.
        auto plan = std::make_shared<const EditorPagePlan>(EditorPagePlan::paginate(
            {EditorFlowBlock(kSpacerKey, spacerHeight, {spacerHeight}), table->flowBlock()}, EditorPageGeometry::a4()));
        // Looking the draft up again on each rebuild gives the surface back the pending text it
        // published earlier.
        const EditorPendingTableDraftHandle draft = document.drafts->forRow(document.rowKey(), document.table().id());
        return {.tableLayout = table,
                .pagePlan = plan,
                .pageOriginX = kPageOriginX,
                .visibleTop = visibleTop,
                .visibleHeight = visibleHeight,
                .canvasWidth = 880,
                .canvasHeight = plan->canvasHeight() + 20,
                .onTableChanged = document.onTableChanged(),
                .clipboard = &document.clipboard.clipboard,
                .row = document.row(),
                .sourceRows = document.controller->rows(),
                .restoreDraft = draft,
                .onPendingDraftChanged =
                    [this](const EditorPendingTableDraftHandle &next) {
                        if (next) {
                            document.drafts->retain(next);
                            published = next;
                        } else if (published) {
                            // Removal uses the id of the table the draft was made from, and a null
                            // notice with nothing published does nothing.
                            document.drafts->remove(document.rowKey(), published->sourceTable().id(), published);
                            published = nullptr;
                        }
                    },
                .sourceController = document.controller.get(),
                .controller = document.controller.get(),
                .showMessage = document.shown.sink()};
    }
    void rebuild()
    {
        surface->setConfiguration(configuration());
        settle();
    }

    EditorPagedTableCellArea area(const QString &cellId) const
    {
        // The first area with this id wins; a missing cell fails the test but still returns an
        // empty area.
        for (const EditorPagedTableCellArea &area : surface->cellAreas()) {
            if (area.cellId == cellId)
                return area;
        }
        ADD_FAILURE() << "no area for " << cellId.toStdString();
        return {};
    }
    void click(const QString &cellId, QPointF offset = {8, 12})
    {
        QTest::mouseClick(surface.get(), Qt::LeftButton, {}, (area(cellId).rect.topLeft() + offset).toPoint());
        settle();
    }
    void type(const QString &text)
    {
        QTest::keyClicks(surface.get(), text);
        // The typing settles first, so the rebuild measures the document with the change in it.
        settle();
        rebuild();
    }
    QString cell(int row, int column) const { return cellText(document.table(), row, column); }
};

} // namespace orvel::table_view_test
