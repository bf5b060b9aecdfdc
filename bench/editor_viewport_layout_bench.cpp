// The continuous strip over the 100-page document of the layout benchmark (headings,
// paragraphs, list items and three-column tables), at the width of a wide editor. The
// whole strip: configured and every row laid out (paragraphs shaped, table panels
// measured). One keystroke: a character typed into a paragraph on screen, the row list and
// line starts rebuilt as the controller installs them, the layout configured again and the
// screen measured; the counter says how many rows were laid out again per keystroke. One
// screen of scrolling: the next 900 px measured, cold (rows met for the first time) and
// warm (rows cached). A frame is 16 ms.
#include "editor_layout_bench_support.h"

#include "domain/document/document_text_format.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

namespace {

constexpr double kStripWidth = 800;
constexpr double kScreenHeight = 900;

EditorLayoutConfiguration hundredPageStrip()
{
    using Kind = bench::EditorBenchBlock::Kind;
    const DocumentTextFormat bullet(0, {},
                                    DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::bullet,
                                                                         DocumentAlignment::start, std::nullopt, 0, 0)));
    EditorRowList rows;
    QList<int> starts;
    int start = 0;
    for (const bench::EditorBenchBlock &block : bench::editorBenchDocument(212)) {
        EditorRowFields fields{.localKey = static_cast<int>(rows.size()) + 1, .title = block.text};
        if (block.kind == Kind::heading)
            fields.textFormat = DocumentTextFormat(1);
        else if (block.kind == Kind::listItem)
            fields.textFormat = bullet;
        fields.table = block.table;
        rows.append(EditorRow(fields));
        starts.append(start);
        start += static_cast<int>(block.text.size()) + 1;
    }
    return {.rows = std::make_shared<const EditorRowList>(rows),
            .lineStarts = std::make_shared<const QList<int>>(starts),
            .baseStyle = defaultEditorTextStyle(),
            .width = kStripWidth};
}

void layOutEveryRow(EditorViewportLayout &layout)
{
    layout.withDeferredPrefixUpdates([&] {
        for (int i = 0; i < layout.rows().size(); ++i)
            layout.layoutRow(i);
    });
}

void BM_ContinuousConfigure(benchmark::State &state)
{
    const EditorLayoutConfiguration strip = hundredPageStrip();
    for (auto _ : state) {
        EditorViewportLayout layout(0);
        layout.configure(strip);
        benchmark::DoNotOptimize(layout.totalHeight());
    }
    state.counters["rows"] = static_cast<double>(strip.rows->size());
}
BENCHMARK(BM_ContinuousConfigure)->Unit(benchmark::kMicrosecond);

void BM_ContinuousFullLayout(benchmark::State &state)
{
    const EditorLayoutConfiguration strip = hundredPageStrip();
    double height = 0;
    for (auto _ : state) {
        EditorViewportLayout layout(0);
        layout.configure(strip);
        layOutEveryRow(layout);
        height = layout.totalHeight();
    }
    state.counters["rows"] = static_cast<double>(strip.rows->size());
    state.counters["strip_px"] = height;
}
BENCHMARK(BM_ContinuousFullLayout)->Unit(benchmark::kMillisecond);

void BM_ContinuousKeystroke(benchmark::State &state)
{
    EditorLayoutConfiguration strip = hundredPageStrip();
    EditorViewportLayout layout(0);
    layout.configure(strip);
    // The view sits in the middle of the document; the row typed into is a paragraph on screen.
    const double top = layout.totalHeight() / 2;
    layout.measureRange(top, kScreenHeight);
    int typed = layout.indexAtY(top + kScreenHeight / 2);
    while (strip.rows->at(typed).table() || strip.rows->at(typed).title().size() < 40)
        ++typed;
    layout.measureRange(top, kScreenHeight);

    const int builtBefore = layout.paragraphsBuilt();
    bool inserted = false;
    for (auto _ : state) {
        // What the controller installs: new row and line start lists, one row replaced.
        EditorRowList rows = *strip.rows;
        QString title = rows[typed].title();
        inserted ? title.remove(30, 1) : title.insert(30, u'a');
        rows[typed] = rows[typed].copyWith({.title = title});
        QList<int> starts = *strip.lineStarts;
        for (qsizetype i = typed + 1; i < starts.size(); ++i)
            starts[i] += inserted ? -1 : 1;
        inserted = !inserted;
        strip.rows = std::make_shared<const EditorRowList>(std::move(rows));
        strip.lineStarts = std::make_shared<const QList<int>>(std::move(starts));

        layout.configure(strip);
        benchmark::DoNotOptimize(layout.measureRange(top, kScreenHeight).size());
    }
    state.counters["rows_laid_out_again_per_keystroke"] =
        static_cast<double>(layout.paragraphsBuilt() - builtBefore) / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(strip.rows->size());
}
BENCHMARK(BM_ContinuousKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ContinuousScrollOneScreenCold(benchmark::State &state)
{
    const EditorLayoutConfiguration strip = hundredPageStrip();
    std::unique_ptr<EditorViewportLayout> layout;
    double top = 0;
    int built = 0;
    for (auto _ : state) {
        if (!layout || top >= layout->totalHeight()) {
            state.PauseTiming();
            if (layout)
                built += layout->paragraphsBuilt();
            layout = std::make_unique<EditorViewportLayout>(0);
            layout->configure(strip);
            top = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(layout->measureRange(top, kScreenHeight).size());
        top += kScreenHeight;
    }
    built += layout->paragraphsBuilt();
    state.counters["rows_laid_out_per_screen"] =
        static_cast<double>(built) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContinuousScrollOneScreenCold)->Unit(benchmark::kMicrosecond);

void BM_ContinuousScrollOneScreenWarm(benchmark::State &state)
{
    const EditorLayoutConfiguration strip = hundredPageStrip();
    EditorViewportLayout layout(0);
    layout.configure(strip);
    const double top = layout.totalHeight() / 2;
    layout.measureRange(top, 2 * kScreenHeight);
    const int builtBefore = layout.paragraphsBuilt();
    bool down = false;
    for (auto _ : state) {
        down = !down;
        benchmark::DoNotOptimize(layout.measureRange(down ? top + kScreenHeight : top, kScreenHeight).size());
    }
    state.counters["rows_laid_out_per_screen"] =
        static_cast<double>(layout.paragraphsBuilt() - builtBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContinuousScrollOneScreenWarm)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runEditorLayoutBenchmarks(argc, argv); }
