// A keystroke in the creator's column editor with everything around its view: the formatting
// toolbar, the word-count and headings bar and the save status over each editor view, three
// columns side by side, each of the layout benchmarks' document of about 50, 220 and 440 A4 pages
// (the argument), in the continuous and in the A4 mode. As in the view's own keystroke benchmark,
// each iteration sends one key press to the middle column, a character or a Backspace in turn,
// in the second paragraph of the middle section, and runs the frame it causes and the repaint;
// the toolbar and the bar follow every keystroke, so their cost is inside the timing. The
// counters give the median and the slowest keystroke and how many took longer than 8 ms, on the
// wall and in the UI thread's CPU time.
#include "editor_layout_bench_support.h"
#include "editor_view_bench_support.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/in_memory_document_editing_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/document/creator_native_document_editor.h"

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
constexpr int kRowsPerSection = 7;

int sectionsForPages(int pages) { return (pages * 193 + 50) / 100; }

class ThreeEditors {
public:
    ThreeEditors(bool paperMode, int sections) : _section(sections / 2)
    {
        auto *layout = new QHBoxLayout(&_window);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < kColumns; ++c) {
            _sessions.push_back(std::make_unique<InMemoryDocumentEditingSession>(
                std::make_unique<EditorDocumentController>(bench::editorBenchDocumentBlocks(sections))));
            _sessions.back()->viewportMemory().paperMode = paperMode;
            CreatorNativeDocumentEditorParameters parameters;
            parameters.notePane = _sessions.back().get();
            parameters.label = QStringLiteral("Sütun %1").arg(c + 1);
            auto *editor = new CreatorNativeDocumentEditor(parameters);
            layout->addWidget(editor);
            _editors.push_back(editor);
        }
        _window.resize(kColumns * 900, 860);
        _window.show();
        QElapsedTimer waiting;
        waiting.start();
        while (paperMode && !allPaged() && waiting.elapsed() < 120000)
            QApplication::processEvents();
        bench::drainEditorFrames();
    }

    QWidget *placeCaretInText()
    {
        EditorDocumentController &controller = _sessions[1]->document();
        const int row = _section * kRowsPerSection + 2;
        view().setFocus();
        view().scrollToRow(row, true);
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[row] + 40));
        bench::drainEditorFrames();
        return &view();
    }
    CreatorEditorViewport &view() { return *_editors[1]->surface(); }
    bool allPaged() const
    {
        return std::all_of(_editors.begin(), _editors.end(), [](auto *e) { return e->surface()->isPaperMode(); });
    }

private:
    const int _section;
    std::vector<std::unique_ptr<InMemoryDocumentEditingSession>> _sessions;
    QWidget _window;
    std::vector<CreatorNativeDocumentEditor *> _editors;
};

void BM_EditorKeystroke(benchmark::State &state, bool paperMode)
{
    ThreeEditors editors(paperMode, sectionsForPages(static_cast<int>(state.range(0))));
    if (paperMode && !editors.allPaged()) {
        state.SkipWithError("The A4 pages were not ready.");
        return;
    }
    QWidget *keys = editors.placeCaretInText();
    std::vector<bench::EditorKeystrokeTime> keystrokes;
    bool typeNext = true;
    for (auto _ : state) {
        const bench::EditorKeystrokeClock clock;
        QKeyEvent press(QEvent::KeyPress, typeNext ? Qt::Key_unknown : Qt::Key_Backspace, Qt::NoModifier,
                        typeNext ? QStringLiteral("a") : QString());
        QApplication::sendEvent(keys, &press);
        bench::runEditorFrame();
        keystrokes.push_back(clock.elapsed());
        typeNext = !typeNext;
        state.PauseTiming();
        bench::drainEditorFrames();
        state.ResumeTiming();
    }
    bench::reportEditorKeystrokes(state, keystrokes);
}
BENCHMARK_CAPTURE(BM_EditorKeystroke, continuous_text, false)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(220)->Arg(440);
BENCHMARK_CAPTURE(BM_EditorKeystroke, paper_text, true)
    ->Unit(benchmark::kMillisecond)->Iterations(200)->Arg(50)->Arg(220)->Arg(440);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
