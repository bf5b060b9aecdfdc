// A keystroke in the editor view, from the key event to the repainted viewport: three document
// columns side by side in one window, each an editor view of the 100-page document of the layout
// benchmarks (headings, paragraphs, bullet items and three-column tables), in the continuous and
// in the A4 mode. Each iteration sends one key press to the middle column, a character or a
// Backspace in turn in the second paragraph of section 100, and then runs the frame it causes
// and the repaint: the time a user waits for the keystroke to show. The background work the
// frame schedules (warming the rows around the window) runs outside the timing. The counters
// give the median and the slowest keystroke, how many took longer than 8 ms, and the paints of
// the viewport inside the timing.
#include "editor_layout_bench_support.h"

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

void drainEvents()
{
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
}

// The three columns of one window, shown, with the caret in the middle column.
class ThreeColumns {
public:
    explicit ThreeColumns(bool paperMode)
    {
        auto *layout = new QHBoxLayout(&_window);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < kColumns; ++c) {
            _sessions.push_back(std::make_unique<InMemoryDocumentEditingSession>(
                std::make_unique<EditorDocumentController>(bench::editorBenchDocumentBlocks(212))));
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
        drainEvents();
        // The caret in the middle of the second paragraph of section 100, scrolled into view.
        EditorDocumentController &controller = this->controller();
        const int row = 100 * 7 + 2;
        view().setFocus();
        view().scrollToRow(row, true);
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[row] + 40));
        drainEvents();
    }

    CreatorEditorViewport &view() { return *_views[1]; }
    EditorDocumentController &controller() { return _sessions[1]->document(); }
    bool allPaged() const
    {
        return std::all_of(_views.begin(), _views.end(), [](auto *v) { return v->isPaperMode(); });
    }

private:
    std::vector<std::unique_ptr<InMemoryDocumentEditingSession>> _sessions;
    QWidget _window;
    std::vector<CreatorEditorViewport *> _views;
};

void BM_ViewKeystroke(benchmark::State &state, bool paperMode)
{
    ThreeColumns columns(paperMode);
    if (paperMode && !columns.allPaged()) {
        state.SkipWithError("The A4 pages were not ready.");
        return;
    }
    CreatorEditorViewport &view = columns.view();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    int timedPaints = 0;
    std::vector<double> keystrokes;
    bool typeNext = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, typeNext ? Qt::Key_unknown : Qt::Key_Backspace, Qt::NoModifier,
                        typeNext ? QStringLiteral("a") : QString());
        QApplication::sendEvent(&view, &press);
        const int paintsBefore = counter.paints;
        bench::runEditorFrame();
        keystrokes.push_back(clock.nsecsElapsed() / 1e6);
        timedPaints += counter.paints - paintsBefore;
        typeNext = !typeNext;
        state.PauseTiming();
        drainEvents();
        state.ResumeTiming();
    }
    state.counters["pages_per_column"] =
        paperMode ? static_cast<double>(dynamic_cast<const EditorPagedViewportLayout &>(view.layout())
                                            .pagePlan()
                                            ->pages()
                                            .size())
                  : 0;
    state.counters["paints_per_keystroke"] = static_cast<double>(timedPaints) / keystrokes.size();
    bench::reportEditorKeystrokes(state, std::move(keystrokes));
    state.counters["rows_per_column"] = static_cast<double>(columns.controller().rows().size());
}
BENCHMARK_CAPTURE(BM_ViewKeystroke, continuous, false)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_ViewKeystroke, paper, true)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
