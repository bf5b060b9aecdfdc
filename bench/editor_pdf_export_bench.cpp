// The PDF export of the layout benchmarks' document at 10, 50 and 100 A4 pages (19, 96 and 193
// sections of a heading, two paragraphs, three bullet items and a three-column table).
// BM_PdfExport is the whole export as the dialog's PDF action runs it: the columns projected
// onto the editor's pages, each complete page's text shaped, its glyphs checked and the page
// drawn beside the projection of the later ones, the file serialised. BM_PdfProjection is the
// projection alone. Both run on the calling thread only (helpers 0) or beside it on three or
// seven threads of a worker pool (helpers 3, 7: pin the benchmark to one core more).
// BM_PdfExportFromWindow runs the export as the dialog starts it, on a worker pool with
// creatorDocumentPdfHelpers() helpers (one per other core), to the bytes handed back on the
// UI thread; "ui_call_ms" is what the call held the UI thread. CPU time is the process's,
// every thread's. Time over pages shows whether the cost is linear. With ORVEL_BENCH_PDF_DIR set,
// BM_PdfExportFromWindow writes each size's file there (pdf-<sections>.pdf), so the files of two
// builds can be compared byte for byte (run both with QT_HASH_SEED=0).
#include "editor_layout_bench_support.h"

#include "core/utils/worker_pool.h"
#include "editor/pdf/creator_document_pdf_export.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_streamed_render.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

QList<CreatorDocumentExportColumn> benchColumns(int sections)
{
    return {CreatorDocumentExportColumn(0, bench::editorBenchDocumentBlocks(sections))};
}

// 19, 96 and 193 sections make about 10, 50 and 100 pages; no helpers, three or seven.
void sectionsAndHelpers(benchmark::internal::Benchmark *family)
{
    family->ArgsProduct({{19, 96, 193}, {0, 3, 7}})
        ->ArgNames({"sections", "helpers"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(3);
}

void BM_PdfExport(benchmark::State &state)
{
    const QList<CreatorDocumentExportColumn> columns = benchColumns(static_cast<int>(state.range(0)));
    const int helpers = static_cast<int>(state.range(1));
    const EditorDocumentFontAssets assets = loadEditorDocumentFontAssets();
    WorkerPool workers;
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = renderCreatorDocumentPdfWhileProjecting(columns, assets, QString(), &workers, helpers).size();
    state.counters["kib"] = static_cast<double>(bytes) / 1024.0;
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
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PdfProjection)->Apply(sectionsAndHelpers);

void BM_PdfExportFromWindow(benchmark::State &state)
{
    const QList<CreatorDocumentExportColumn> columns = benchColumns(static_cast<int>(state.range(0)));
    WorkerPool workers;
    qint64 callNs = 0;
    QByteArray file;
    for (auto _ : state) {
        bool answered = false;
        QElapsedTimer call;
        call.start();
        exportCreatorDocumentPdf(columns, workers, nullptr, [&](QByteArray pdf, std::exception_ptr failure) {
            answered = true;
            file = failure ? QByteArray() : std::move(pdf);
        });
        callNs += call.nsecsElapsed();
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (file.isEmpty())
        state.SkipWithError("the export failed");
    if (const QString folder = qEnvironmentVariable("ORVEL_BENCH_PDF_DIR"); !folder.isEmpty()) {
        QFile out(QDir(folder).filePath(QStringLiteral("pdf-%1.pdf").arg(state.range(0))));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            state.SkipWithError("the file could not be written");
    }
    state.counters["ui_call_ms"] = double(callNs) / 1e6 / double(state.iterations());
    state.counters["kib"] = static_cast<double>(file.size()) / 1024.0;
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
