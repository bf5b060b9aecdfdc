// A note opening in its page on a real file, for notes of 50, 200 and 800 blocks: from the
// page's construction in a shown window until its first column's editor is on screen. The time
// is the wall time of the whole opening, the CPU time the window's thread's share of it;
// "longest_ui_task_ms" is the longest task the window's event loop ran meanwhile (the store's
// reads, when they run there, are part of one).
#include "planner_bench_file.h"
#include "ui_task_recorder.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/note_document_page.h"
#include "page_bench_support.h"

using namespace orvel;

namespace {

struct NoteFile {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("note-page"));
    std::shared_ptr<SqliteNotesStore> store = std::make_shared<SqliteNotesStore>(*database);
    NotesStoreSession binding = store->bind();

    // Each run of the benchmark writes a note of its own.
    NoteDocument note(int blocks)
    {
        const QString prefix = QStringLiteral("p%1").arg(++_notes);
        QList<TextDocumentBlock> list;
        for (int i = 0; i < blocks; ++i)
            list.push_back(TextDocumentBlock(prefix + QStringLiteral("-b%1").arg(i), 0,
                                             QStringLiteral("Satır %1: yapılacaklar ve fikirler").arg(i),
                                             TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1)));
        return store->createDocument(
            binding, TextDocumentContent({TextDocumentColumn(prefix + QStringLiteral("-col"), 1.0, list)}),
            std::nullopt, QStringLiteral("Uzun"));
    }

private:
    int _notes = 0;
};

void BM_NoteDocumentPageOpening(benchmark::State &state)
{
    static NoteFile file;
    const NoteDocument note = file.note(int(state.range(0)));
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    frame.resize(1200, 800);
    frame.show();
    QCoreApplication::processEvents();
    bench::UiTaskCounters tasks;
    for (auto _ : state) {
        NoteDocumentPage *page = nullptr;
        bench::UiTaskRecordingApplication::instance().runTask([&] {
            page = new NoteDocumentPage({.store = file.store, .binding = file.binding, .noteId = note.summary.id(),
                                         .bindingReady = true});
            column->addWidget(page);
        });
        if (!bench::waitFor([&] { return page->session() && page->paneEditor(0); }))
            state.SkipWithError("the note never opened");
        tasks.endIteration();
        state.PauseTiming();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        bench::UiTaskRecordingApplication::instance().takeLongestNs();
        state.ResumeTiming();
    }
    tasks.report(state);
}
BENCHMARK(BM_NoteDocumentPageOpening)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenPageBenchmarks<bench::UiTaskRecordingApplication>(argc, argv);
}
