// The A4 paged layout over the 100-page document of the layout benchmarks (headings,
// paragraphs, bullet items and three-column tables), in the document font. The preparation: a fresh layout measured step by step through the scheduler on the
// real clock, frame after frame; the counters give the whole time, the frames, the longest
// slice, the slices that went over the 3,000 µs budget by more than their own last step,
// and the frames over 16 ms. The whole pass at once: what the PDF export and an open A4
// view pay for a configure. Re-entry: a new layout on the document's measurement cache for
// unchanged input. A keystroke: one character typed into a paragraph of the open A4 view
// and the layout configured again for the new rows, as the editor view does.
#include "editor_layout_bench_support.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/preparation/editor_preparation_scheduler.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace orvel;

namespace {

// The benchmark document as the controller's blocks.
QList<CreatorIdeaDocumentBlock> hundredPageBlocks()
{
    return bench::editorBenchDocumentBlocks(193);
}

EditorLayoutConfiguration configurationOf(const EditorDocumentController &controller)
{
    return EditorLayoutConfiguration{.rows = controller.rowList(),
                                     .lineStarts = controller.lineStartList(),
                                     .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                                     .textScale = 1.0,
                                     .width = 1200};
}

qint64 nowMicroseconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1000;
}

void BM_PagedPreparationHundredPages(benchmark::State &state)
{
    const EditorDocumentController controller(hundredPageBlocks());
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> slices;
    qint64 overBudgetBeyondLastStep = 0;
    qint64 overFrame = 0;
    qint64 steps = 0;
    qsizetype pages = 0;
    for (auto _ : state) {
        slices.clear();
        overBudgetBeyondLastStep = 0;
        overFrame = 0;
        steps = 0;
        std::vector<std::function<void()>> requested;
        qint64 lastStep = 0;
        EditorPreparationScheduler scheduler(
            [&](std::function<void()> frame) { requested.push_back(std::move(frame)); },
            [&] { return nowMicroseconds(clock); },
            [&](qint64 elapsed, int frameSteps) {
                slices.push_back(elapsed);
                steps += frameSteps;
                overBudgetBeyondLastStep +=
                    elapsed > EditorPreparationScheduler::frameBudgetMicroseconds + lastStep ? 1 : 0;
                overFrame += elapsed > 16000 ? 1 : 0;
            });
        auto layout = std::make_unique<EditorPagedViewportLayout>();
        layout->setMeasurementContext(&controller, controller.revision());
        auto preparation = EditorPagedViewportLayout::beginPreparation(std::move(layout), configurationOf(controller));
        std::unique_ptr<EditorPagedViewportLayout> prepared;
        scheduler.schedule({.isCurrent = [] { return true; },
                            .step =
                                [&] {
                                    const qint64 before = nowMicroseconds(clock);
                                    const bool done = preparation->step();
                                    lastStep = nowMicroseconds(clock) - before;
                                    return done;
                                },
                            .onComplete = [&] { prepared = preparation->takeResult(); },
                            .onCancel = [] {},
                            .onError = [](std::exception_ptr error) { std::rethrow_exception(error); }});
        while (!requested.empty()) {
            std::function<void()> frame = std::move(requested.back());
            requested.pop_back();
            frame();
        }
        pages = prepared->pagePlan()->pages().size();
    }
    std::vector<qint64> sorted = slices;
    std::sort(sorted.begin(), sorted.end());
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["frames"] = static_cast<double>(slices.size());
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["median_slice_us"] = static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["longest_slice_us"] = static_cast<double>(sorted.back());
    state.counters["slices_over_budget_beyond_last_step"] = static_cast<double>(overBudgetBeyondLastStep);
    state.counters["slices_over_16ms"] = static_cast<double>(overFrame);
}
BENCHMARK(BM_PagedPreparationHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PagedConfigureHundredPages(benchmark::State &state)
{
    const EditorDocumentController controller(hundredPageBlocks());
    qsizetype pages = 0;
    for (auto _ : state) {
        EditorPagedViewportLayout layout;
        layout.configure(configurationOf(controller));
        pages = layout.pagePlan()->pages().size();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["rows"] = static_cast<double>(controller.rows().size());
}
BENCHMARK(BM_PagedConfigureHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PagedReentryFromSnapshot(benchmark::State &state)
{
    const EditorDocumentController controller(hundredPageBlocks());
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    EditorPagedViewportLayout first(EditorPageGeometry::a4(), cache);
    first.setMeasurementContext(&controller, controller.revision());
    first.configure(configurationOf(controller));
    int paragraphs = 0;
    for (auto _ : state) {
        EditorPagedViewportLayout layout(EditorPageGeometry::a4(), cache);
        layout.setMeasurementContext(&controller, controller.revision());
        layout.configure(configurationOf(controller));
        paragraphs = layout.sourceLayout().paragraphsBuilt();
    }
    state.counters["paragraphs_built"] = paragraphs;
}
BENCHMARK(BM_PagedReentryFromSnapshot)->Unit(benchmark::kMillisecond);

// A character typed, then taken back with a Backspace on the next iteration, so the paragraph
// stays as long as it was; the edit is timed with the layout's pass that follows it.
void BM_PagedKeystroke(benchmark::State &state)
{
    EditorDocumentController controller(hundredPageBlocks());
    auto cache = std::make_shared<EditorPagedLayoutMeasurementCache>();
    EditorPagedViewportLayout layout(EditorPageGeometry::a4(), cache);
    layout.setMeasurementContext(&controller, controller.revision());
    layout.configure(configurationOf(controller));
    // The caret in the middle of the second paragraph of section 100.
    const int row = 100 * 7 + 2;
    const int offset = controller.lineStarts()[row] + 40;
    const qsizetype length = controller.value().text.size();
    bool typing = true;
    int paragraphs = 0;
    for (auto _ : state) {
        const int builtBefore = layout.sourceLayout().paragraphsBuilt();
        if (typing) {
            controller.setSelection(EditorTextSelection::collapsed(offset));
            controller.replaceSelection(QStringLiteral("a"));
        } else {
            controller.setSelection(EditorTextSelection::range(offset, offset + 1));
            controller.replaceSelection(QString());
        }
        typing = !typing;
        layout.setMeasurementContext(&controller, controller.revision());
        layout.configure(configurationOf(controller));
        paragraphs = layout.sourceLayout().paragraphsBuilt() - builtBefore;
    }
    if (controller.value().text.size() - length > 1)
        state.SkipWithError("the paragraph grew over the run");
    state.counters["paragraphs_built"] = paragraphs;
    state.counters["rows"] = static_cast<double>(controller.rows().size());
}
BENCHMARK(BM_PagedKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
