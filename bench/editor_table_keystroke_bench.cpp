// A keystroke in a table cell, from the key event to the repainted view: one document column
// of a paragraph and a table of 200 rows and 3 columns, shown as A4 pages (about 8 of them,
// the table split over each break) and, for comparison, as the continuous strip. The cell
// edited is in row 100, scrolled into view. Each iteration sends one key press to the cell, a
// character or a Backspace in turn, then runs the frame it causes and the repaint: the table
// change offered to the document, the document's change, the view's new layout of the pages
// and the surface that draws the table. The counters give the median and the slowest
// keystroke and how many took longer than 8 ms.
#include "editor_layout_bench_support.h"
#include "editor_view_bench_support.h"

#include "editor/cells/editor_cell_editable.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/in_memory_document_editing_session.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kTableRows = 200;
constexpr int kTableColumns = 3;
constexpr int kEditedRow = 100;


QList<CreatorIdeaDocumentBlock> tableDocument()
{
    QStringList columns;
    for (int c = 0; c < kTableColumns; ++c)
        columns.append(u"c%1"_s.arg(c));
    QList<DocumentTableRow> rows;
    for (int r = 0; r < kTableRows; ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < kTableColumns; ++c)
            cells.append(DocumentTableCell(u"x%1-%2"_s.arg(r).arg(c), u"Satır %1, sütun %2"_s.arg(r + 1).arg(c + 1)));
        rows.append(DocumentTableRow(u"r%1"_s.arg(r), cells));
    }
    return {{.title = u"Aylık bütçe tablosu"_s}, {.table = DocumentTable(u"t"_s, columns, rows, true)}};
}

// The view of the document, shown, with the caret in the first cell of row 100.
class TableColumn {
public:
    explicit TableColumn(bool paperMode)
        : _session(std::make_unique<EditorDocumentController>(tableDocument()))
    {
        _session.viewportMemory().paperMode = paperMode;
        _view = std::make_unique<CreatorEditorViewport>(creatorEditorViewportConfigurationFor(_session, {}));
        _view->resize(900, 800);
        _view->show();
        QElapsedTimer waiting;
        waiting.start();
        while (paperMode && !_view->isPaperMode() && waiting.elapsed() < 120000)
            QApplication::processEvents();
        bench::drainEditorFrames();
    }

    CreatorEditorViewport &view() { return *_view; }
    EditorDocumentController &controller() { return _session.document(); }

    // Clicks into the cell and answers the widget that then takes its keys.
    QWidget *editCell()
    {
        return bench::clickIntoTableCell(*_view, 1, u"t"_s, kEditedRow, u"x%1-0"_s.arg(kEditedRow));
    }

private:
    InMemoryDocumentEditingSession _session;
    std::unique_ptr<CreatorEditorViewport> _view;
};

void BM_TableCellKeystroke(benchmark::State &state, bool paperMode)
{
    TableColumn column(paperMode);
    if (paperMode && !column.view().isPaperMode()) {
        state.SkipWithError("The A4 pages were not ready.");
        return;
    }
    QWidget *cell = column.editCell();
    if (!cell) {
        state.SkipWithError("The cell was not in view.");
        return;
    }
    const QString before = column.controller().rows()[1].table()->rows()[kEditedRow].cells()[0].text();
    std::vector<bench::EditorKeystrokeTime> keystrokes;
    bool typeNext = true;
    for (auto _ : state) {
        const bench::EditorKeystrokeClock clock;
        QKeyEvent press(QEvent::KeyPress, typeNext ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        typeNext ? u"a"_s : QString());
        QApplication::sendEvent(cell, &press);
        bench::runEditorFrame();
        keystrokes.push_back(clock.elapsed());
        typeNext = !typeNext;
        state.PauseTiming();
        bench::drainEditorFrames();
        state.ResumeTiming();
    }
    const QString after = column.controller().rows()[1].table()->rows()[kEditedRow].cells()[0].text();
    if (after != before && after != before + u'a')
        state.SkipWithError("The keystrokes did not reach the document.");
    state.counters["pages"] = paperMode ? static_cast<double>(dynamic_cast<const EditorPagedViewportLayout &>(
                                                                  column.view().layout())
                                                                  .pagePlan()
                                                                  ->pages()
                                                                  .size())
                                        : 0;
    bench::reportEditorKeystrokes(state, keystrokes);
}
BENCHMARK_CAPTURE(BM_TableCellKeystroke, continuous, false)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_TableCellKeystroke, paper, true)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
