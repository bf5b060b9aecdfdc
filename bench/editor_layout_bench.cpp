// The layout engine's frame-budgeted paths. The preparation slices: a job of 20,000
// steps whose costs vary from 20 to 1,500 µs of real work runs through the scheduler
// frame after frame on the real clock; the counters give the longest slice and by how
// much any slice went over the 3,000 µs budget beyond its own last step (never above 0
// when the scheduler keeps its rule). Pagination: the page plan of a 100-page document
// of 1,400 blocks with several break offsets each, cut from scratch. The whole document:
// a 100-page document of headings, paragraphs, list items and three-column tables laid
// out from scratch in the document font (every paragraph shaped and cut into visual
// lines, every table measured cell by cell) and paginated. One edited paragraph: the
// paragraph a keystroke changes laid out again, which is what a keystroke costs whatever
// the document's length.
#include "editor_layout_bench_support.h"

#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line_preparation.h"
#include "editor/preparation/editor_preparation_scheduler.h"
#include "editor/tables/editor_table_layout_preparation.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using namespace orvel;

namespace {

// Busy work for about `microseconds` on the real clock.
void spin(const QElapsedTimer &clock, qint64 microseconds)
{
    const qint64 until = clock.nsecsElapsed() / 1000 + microseconds;
    while (clock.nsecsElapsed() / 1000 < until) {
    }
}

void BM_PreparationFrameSlices(benchmark::State &state)
{
    QElapsedTimer clock;
    clock.start();
    qint64 longestSlice = 0;
    qint64 worstExcess = std::numeric_limits<qint64>::min();
    qint64 frames = 0;
    qint64 framesOverBudgetBeyondLastStep = 0;
    for (auto _ : state) {
        std::vector<std::function<void()>> requested;
        qint64 lastStep = 0;
        EditorPreparationScheduler scheduler(
            [&](std::function<void()> frame) { requested.push_back(std::move(frame)); },
            [&] { return clock.nsecsElapsed() / 1000; },
            [&](qint64 elapsed, int) {
                longestSlice = std::max(longestSlice, elapsed);
                const qint64 excess = elapsed - EditorPreparationScheduler::frameBudgetMicroseconds - lastStep;
                worstExcess = std::max(worstExcess, excess);
                framesOverBudgetBeyondLastStep += excess > 0 ? 1 : 0;
                ++frames;
            });
        quint32 seed = 12345;
        int remaining = 20000;
        scheduler.schedule({.isCurrent = [] { return true; },
                            .step =
                                [&] {
                                    seed = seed * 1664525u + 1013904223u;
                                    // Mostly short steps, now and then a long one.
                                    const qint64 cost = (seed >> 8) % 16 == 0 ? 1500 : 20 + (seed >> 8) % 180;
                                    const qint64 before = clock.nsecsElapsed() / 1000;
                                    spin(clock, cost);
                                    lastStep = clock.nsecsElapsed() / 1000 - before;
                                    return --remaining == 0;
                                },
                            .onComplete = [] {},
                            .onCancel = [] {},
                            .onError = [](std::exception_ptr error) { std::rethrow_exception(error); }});
        while (!requested.empty()) {
            std::function<void()> frame = std::move(requested.back());
            requested.pop_back();
            frame();
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["longest_slice_us"] = static_cast<double>(longestSlice);
    state.counters["excess_beyond_last_step_us"] = static_cast<double>(worstExcess);
    // Frames in which time outside the steps (the process being preempted between two
    // steps, on a loaded machine) still pushed the slice past budget plus its last step.
    state.counters["frames_over_budget_beyond_last_step"] = static_cast<double>(framesOverBudgetBeyondLastStep);
}
BENCHMARK(BM_PreparationFrameSlices)->Unit(benchmark::kMillisecond)->Iterations(1);

QList<EditorFlowBlock> hundredPageBlocks()
{
    QList<EditorFlowBlock> blocks;
    for (int key = 0; key < 1400; ++key) {
        // A paragraph of one to six lines of 20 px, breakable after every line.
        const int lines = 1 + key % 6;
        QList<double> offsets;
        for (int line = 1; line <= lines; ++line)
            offsets.append(20.0 * line);
        blocks.append(EditorFlowBlock(key, 20.0 * lines, offsets));
    }
    return blocks;
}

void BM_PaginateHundredPages(benchmark::State &state)
{
    const QList<EditorFlowBlock> blocks = hundredPageBlocks();
    qsizetype pages = 0;
    for (auto _ : state) {
        const EditorPagePlan plan = EditorPagePlan::paginate(blocks, EditorPageGeometry::a4());
        pages = plan.pages().size();
        benchmark::DoNotOptimize(plan.canvasHeight());
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PaginateHundredPages)->Unit(benchmark::kMicrosecond);

// A block of the benchmark document as the pages measure it: the list items carry their
// bullet in the text.
struct DocumentBlock {
    QString text;
    EditorTextStyle style;
    std::optional<DocumentTable> table;
};

QList<DocumentBlock> hundredPageDocument(int sections)
{
    const EditorTextStyle body = defaultEditorTextStyle();
    EditorTextStyle heading = body;
    heading.fontSize = 22;
    heading.fontWeight = 700;
    QList<DocumentBlock> blocks;
    for (const bench::EditorBenchBlock &block : bench::editorBenchDocument(sections)) {
        switch (block.kind) {
        case bench::EditorBenchBlock::Kind::heading:
            blocks.append({block.text, heading, std::nullopt});
            break;
        case bench::EditorBenchBlock::Kind::paragraph:
            blocks.append({block.text, body, std::nullopt});
            break;
        case bench::EditorBenchBlock::Kind::listItem:
            blocks.append({QStringLiteral("• ") + block.text, body, std::nullopt});
            break;
        case bench::EditorBenchBlock::Kind::table:
            blocks.append({{}, body, block.table});
            break;
        }
    }
    return blocks;
}

void BM_LayOutHundredPageDocument(benchmark::State &state)
{
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    const QList<DocumentBlock> document = hundredPageDocument(static_cast<int>(state.range(0)));
    qsizetype pages = 0;
    for (auto _ : state) {
        QList<EditorFlowBlock> flow;
        int key = 0;
        for (const DocumentBlock &block : document) {
            if (block.table) {
                EditorTableLayoutPreparation table(-(++key), block.style, *block.table, 1.0, a4.bodyWidth());
                while (!table.step()) {
                }
                flow.append(table.result()->flowBlock());
                continue;
            }
            EditorTextParagraph paragraph(EditorTextSpan{.text = block.text, .style = block.style});
            paragraph.layout(a4.bodyWidth());
            flow.append(EditorMeasuredTextBlock::fromVisualLines(++key, measureEditorVisualLines(paragraph), 4, 0, 4)
                            .flowBlock());
        }
        const EditorPagePlan plan = EditorPagePlan::paginate(flow, a4);
        pages = plan.pages().size();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["blocks"] = static_cast<double>(document.size());
}
// 193 sections fill 100 A4 pages.
BENCHMARK(BM_LayOutHundredPageDocument)->Arg(193)->Unit(benchmark::kMillisecond);

void BM_RelayOutOneEditedParagraph(benchmark::State &state)
{
    EditorTextSpan span{.text = hundredPageDocument(1).at(1).text, .style = defaultEditorTextStyle()};
    for (auto _ : state) {
        span.text.insert(40, u'a');
        EditorTextParagraph paragraph(span);
        paragraph.layout(EditorPageGeometry::a4().bodyWidth());
        benchmark::DoNotOptimize(measureEditorVisualLines(paragraph).last().bottom);
        span.text.remove(40, 1);
    }
}
BENCHMARK(BM_RelayOutOneEditedParagraph)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runEditorLayoutBenchmarks(argc, argv); }
