// A keystroke in the editor view, from the key event to the repainted viewport: three document
// columns side by side in one window, each an editor view of the layout benchmarks' document
// (headings, paragraphs, bullet items and three-column tables) of about 50, 110, 220 and 440 A4
// pages (the argument; "pages_per_column" gives the count the view laid out), in the continuous
// and in the A4 mode. Each iteration sends one key press to the middle column, a character or a
// Backspace in turn, in the second paragraph of the middle section or in the first cell of the
// second row of that section's table, and then runs the frame it causes and the repaint: the time a
// user waits for the keystroke to show. The background work the frame schedules (warming the
// rows around the window) runs outside the timing. The counters give the median and the slowest
// keystroke and how many took longer than 8 ms, on the wall and in the UI thread's CPU time, and
// the paints of the viewport inside the timing. Compare the medians across the sizes: a
// keystroke's cost is meant to follow what it changed, not the document's length.
#include "editor_layout_bench_support.h"
#include "editor_view_bench_support.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/in_memory_document_editing_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvel;

namespace {

constexpr int kColumns = 3;
// The document has seven rows a section; the keys go to the section in its middle.
constexpr int kRowsPerSection = 7;

// The layout benchmarks' document fills 100 pages with 193 sections.
int sectionsForPages(int pages) { return (pages * 193 + 50) / 100; }

// Counts the viewport's paints, so the figures show the repaint is inside the timing.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The three columns of one window, shown, with the caret in the middle column.
class ThreeColumns {
public:
    ThreeColumns(bool paperMode, int sections) : _section(sections / 2)
    {
        auto *layout = new QHBoxLayout(&_window);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < kColumns; ++c) {
            _sessions.push_back(std::make_unique<InMemoryDocumentEditingSession>(
                std::make_unique<EditorDocumentController>(bench::editorBenchDocumentBlocks(sections))));
            _sessions.back()->viewportMemory().paperMode = paperMode;
            CreatorEditorViewportConfiguration base;
            base.richText = true;
            base.foldingEnabled = true;
            auto *view = new CreatorEditorViewport(creatorEditorViewportConfigurationFor(*_sessions.back(), base));
            layout->addWidget(view);
            _views.push_back(view);
        }
        _window.resize(kColumns * 900, 800);
        _window.show();
        QElapsedTimer waiting;
        waiting.start();
        while (paperMode && !std::all_of(_views.begin(), _views.end(), [](auto *v) { return v->isPaperMode(); }) &&
               waiting.elapsed() < 120000)
            QApplication::processEvents();
        bench::drainEditorFrames();
    }

    // The caret in the middle of the second paragraph of the middle section, scrolled into view;
    // the widget that takes the keys.
    QWidget *placeCaretInText()
    {
        EditorDocumentController &controller = this->controller();
        const int row = _section * kRowsPerSection + 2;
        view().setFocus();
        view().scrollToRow(row, true);
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[row] + 40));
        bench::drainEditorFrames();
        return &view();
    }
    QWidget *placeCaretInCell()
    {
        return bench::clickIntoTableCell(view(), _section * kRowsPerSection + kRowsPerSection - 1,
                                         QStringLiteral("s%1").arg(_section), 1, QStringLiteral("s%1r1c0").arg(_section));
    }

    CreatorEditorViewport &view() { return *_views[1]; }
    EditorDocumentController &controller() { return _sessions[1]->document(); }
    bool allPaged() const
    {
        return std::all_of(_views.begin(), _views.end(), [](auto *v) { return v->isPaperMode(); });
    }

private:
    const int _section;
    std::vector<std::unique_ptr<InMemoryDocumentEditingSession>> _sessions;
    QWidget _window;
    std::vector<CreatorEditorViewport *> _views;
};

void BM_ViewKeystroke(benchmark::State &state, bool paperMode, bool inCell)
{
    ThreeColumns columns(paperMode, sectionsForPages(static_cast<int>(state.range(0))));
    if (paperMode && !columns.allPaged()) {
        state.SkipWithError("The A4 pages were not ready.");
        return;
    }
    CreatorEditorViewport &view = columns.view();
    QWidget *keys = inCell ? columns.placeCaretInCell() : columns.placeCaretInText();
    if (!keys) {
        state.SkipWithError("The cell was not in view.");
        return;
    }
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    int timedPaints = 0;
    std::vector<bench::EditorKeystrokeTime> keystrokes;
    bool typeNext = true;
    for (auto _ : state) {
        const bench::EditorKeystrokeClock clock;
        QKeyEvent press(QEvent::KeyPress, typeNext ? (inCell ? Qt::Key_A : Qt::Key_unknown) : Qt::Key_Backspace,
                        Qt::NoModifier, typeNext ? QStringLiteral("a") : QString());
        QApplication::sendEvent(keys, &press);
        const int paintsBefore = counter.paints;
        bench::runEditorFrame();
        keystrokes.push_back(clock.elapsed());
        timedPaints += counter.paints - paintsBefore;
        typeNext = !typeNext;
        state.PauseTiming();
        bench::drainEditorFrames();
        state.ResumeTiming();
    }
    state.counters["pages_per_column"] =
        paperMode ? static_cast<double>(dynamic_cast<const EditorPagedViewportLayout &>(view.layout())
                                            .pagePlan()
                                            ->pages()
                                            .size())
                  : 0;
    state.counters["paints_per_keystroke"] = static_cast<double>(timedPaints) / keystrokes.size();
    bench::reportEditorKeystrokes(state, keystrokes);
    state.counters["rows_per_column"] = static_cast<double>(columns.controller().rows().size());
}
BENCHMARK_CAPTURE(BM_ViewKeystroke, continuous_text, false, false)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(110)->Arg(220)->Arg(440);
BENCHMARK_CAPTURE(BM_ViewKeystroke, paper_text, true, false)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(110)->Arg(220)->Arg(440);
BENCHMARK_CAPTURE(BM_ViewKeystroke, continuous_cell, false, true)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(110)->Arg(220)->Arg(440);
BENCHMARK_CAPTURE(BM_ViewKeystroke, paper_cell, true, true)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(110)->Arg(220)->Arg(440);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
