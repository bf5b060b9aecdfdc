// The PDF export of the layout benchmarks' document at 10, 50 and 100 A4 pages (19, 96 and 193
// sections of a heading, two paragraphs, three bullet items and a three-column table): the
// whole export as the dialog's PDF action runs it (the columns projected onto the editor's
// pages, the glyphs checked, every page drawn and the file serialised), and the projection
// alone, each with its rows projected and its text shaped on the calling thread only (helpers 0)
// and beside it on three or seven threads of a worker pool (helpers 3, 7; pin the benchmark to
// that many cores and one more). BM_PdfExportFromWindow runs the export as the dialog starts
// it, the work on a worker pool with a helper per other core, to the bytes handed back on the
// UI thread; "ui_call_ms" is what the call held the UI thread (the rest runs on the workers). CPU time is
// the process's, every thread's. Time over pages shows whether the cost is linear.
#include "editor_layout_bench_support.h"

#include "core/utils/worker_pool.h"
#include "editor/pdf/creator_document_pdf_export.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

QList<CreatorDocumentExportColumn> benchColumns(int sections)
{
    return {CreatorDocumentExportColumn(0, bench::editorBenchDocumentBlocks(sections))};
}

// 19, 96 and 193 sections make about 10, 50 and 100 pages, projected alone and with three or seven helpers.
void sectionsAndHelpers(benchmark::internal::Benchmark *family)
{
    family->ArgsProduct({{19, 96, 193}, {0, 3, 7}})
        ->ArgNames({"sections", "helpers"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(3);
}

void reportPages(benchmark::State &state, qsizetype pages, qsizetype bytes = 0)
{
    state.counters["pages"] = static_cast<double>(pages);
    if (bytes > 0)
        state.counters["kib"] = static_cast<double>(bytes) / 1024.0;
}

void BM_PdfExport(benchmark::State &state)
{
    const QList<CreatorDocumentExportColumn> columns = benchColumns(static_cast<int>(state.range(0)));
    const int helpers = static_cast<int>(state.range(1));
    const EditorDocumentFontAssets assets = loadEditorDocumentFontAssets();
    WorkerPool workers;
    qsizetype pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const CreatorDocumentPdfLayout layout = projectCreatorDocumentPdfLayout(columns, &workers, helpers);
        const QByteArray pdf =
            renderCreatorDocumentPdf(layout, assets, EditorPageGeometry::a4(), QString(), &workers, helpers);
        pages = layout.pages().size();
        bytes = pdf.size();
    }
    reportPages(state, pages, bytes);
}
BENCHMARK(BM_PdfExport)->Apply(sectionsAndHelpers);

void BM_PdfProjection(benchmark::State &state)
{
    const QList<CreatorDocumentExportColumn> columns = benchColumns(static_cast<int>(state.range(0)));
    const int helpers = static_cast<int>(state.range(1));
    WorkerPool workers;
    qsizetype pages = 0;
    for (auto _ : state)
        pages = projectCreatorDocumentPdfLayout(columns, &workers, helpers).pages().size();
    reportPages(state, pages);
}
BENCHMARK(BM_PdfProjection)->Apply(sectionsAndHelpers);

void BM_PdfExportFromWindow(benchmark::State &state)
{
    const QList<CreatorDocumentExportColumn> columns = benchColumns(static_cast<int>(state.range(0)));
    WorkerPool workers;
    qint64 callNs = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        bool answered = false;
        QElapsedTimer call;
        call.start();
        exportCreatorDocumentPdf(columns, workers, nullptr, [&](QByteArray pdf, std::exception_ptr failure) {
            answered = true;
            bytes = failure ? 0 : pdf.size();
        });
        callNs += call.nsecsElapsed();
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (bytes == 0)
        state.SkipWithError("the export failed");
    state.counters["ui_call_ms"] = double(callNs) / 1e6 / double(state.iterations());
    state.counters["kib"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_PdfExportFromWindow)
    ->Arg(19)
    ->Arg(96)
    ->Arg(193)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runEditorLayoutBenchmarks(argc, argv);
}
