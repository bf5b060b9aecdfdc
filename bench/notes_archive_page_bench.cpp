// The notes archive opening at its root on files of 1,000, 10,000 and 30,000 notes: from the
// page's construction in a shown window until its first 50 rows are listed. The time is the
// wall time of the whole opening, the CPU time the window's thread's share of it;
// "longest_ui_task_ms" is the longest task the window's event loop ran meanwhile (the read
// of the level, when it runs there, is one).
#include "planner_bench_file.h"
#include "ui_task_recorder.h"
#include "core/utils/worker_pool.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/archive/notes_archive_page.h"
#include "page_bench_support.h"

#include <QListWidget>
#include <map>

using namespace orvel;

namespace {

struct ArchiveFile {
    std::unique_ptr<AppDatabase> database;
    std::shared_ptr<SqliteNotesStore> store;
    NotesStoreSession binding;

    explicit ArchiveFile(int notes)
        : database(bench::openPlannerFile(QStringLiteral("archive-%1").arg(notes))),
          store(std::make_shared<SqliteNotesStore>(*database)), binding(store->bind())
    {
        for (int note = 0; note < notes; ++note) {
            const QString prefix = QStringLiteral("a%1").arg(note);
            const QList<TextDocumentBlock> blocks{
                TextDocumentBlock(prefix + QStringLiteral("-b"), 0, QStringLiteral("Not %1 üzerine birkaç satır").arg(note),
                                  TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1))};
            store->createDocument(binding, TextDocumentContent({TextDocumentColumn(prefix + QStringLiteral("-col"), 1.0, blocks)}),
                                  std::nullopt, QStringLiteral("Not %1").arg(note));
        }
    }
};

ArchiveFile &archiveFile(int notes)
{
    static std::map<int, std::unique_ptr<ArchiveFile>> files;
    auto &file = files[notes];
    if (!file)
        file = std::make_unique<ArchiveFile>(notes);
    return *file;
}

void BM_NotesArchiveOpening(benchmark::State &state)
{
    ArchiveFile &file = archiveFile(int(state.range(0)));
    WorkerPool workers;
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    frame.resize(1100, 760);
    frame.show();
    QCoreApplication::processEvents();
    bench::UiTaskCounters tasks;
    for (auto _ : state) {
        NotesArchivePage *page = nullptr;
        bench::UiTaskRecordingApplication::instance().runTask([&] {
            page = new NotesArchivePage(file.store, file.binding, {}, 0, workers);
            column->addWidget(page);
        });
        auto *list = page->findChild<QListWidget *>(QStringLiteral("notes-archive-list"));
        if (!bench::waitFor([&] { return list->count() >= NotesArchivePage::kPageSize; }))
            state.SkipWithError("the archive never listed its notes");
        tasks.endIteration();
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        bench::UiTaskRecordingApplication::instance().takeLongestNs();
        state.ResumeTiming();
    }
    tasks.report(state);
}
BENCHMARK(BM_NotesArchiveOpening)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenPageBenchmarks<bench::UiTaskRecordingApplication>(argc, argv);
}
