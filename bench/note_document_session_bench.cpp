// One keystroke through an open note's session on notes of 50, 200 and 800 blocks, on a real
// file: the controller's edit, the change tracking, and the staging of the crash draft (the
// recovery capture of the opened column and the journal's check of what it staged last). The
// journal's write and the save run later on their timers, which this benchmark never fires;
// BM_NoteDraftWrite times that write, the task the journal's timer runs. Each keystroke and each
// write is one task of the window's thread: "median_ui_task_ms" and "longest_ui_task_ms" are
// the median and the longest of the run.
#include "planner_bench_file.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/session/note_document_session.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>
#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::bench::openPlannerFile;

namespace {

// Each run of the benchmark writes a note of its own into the same file.
TextDocumentContent noteContent(int blocks)
{
    static int notes = 0;
    const QString prefix = QStringLiteral("n%1").arg(++notes);
    QList<TextDocumentBlock> list;
    for (int i = 0; i < blocks; ++i)
        list.push_back(TextDocumentBlock(prefix + QStringLiteral("-b%1").arg(i), 0,
                                         QStringLiteral("Satır %1: yapılacaklar ve fikirler").arg(i),
                                         TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1)));
    return TextDocumentContent({TextDocumentColumn(prefix + QStringLiteral("-col"), 1.0, std::move(list))});
}

// The median and the longest of the timed tasks of one benchmark.
class TaskTimes {
public:
    explicit TaskTimes(const benchmark::State &state) { _ns.reserve(std::size_t(state.max_iterations)); }

    template <class Task>
    void run(Task &&task)
    {
        QElapsedTimer timer;
        timer.start();
        task();
        _ns.push_back(timer.nsecsElapsed());
    }
    void report(benchmark::State &state)
    {
        if (_ns.empty())
            return;
        std::sort(_ns.begin(), _ns.end());
        state.counters["median_ui_task_ms"] = double(_ns[_ns.size() / 2]) / 1e6;
        state.counters["longest_ui_task_ms"] = double(_ns.back()) / 1e6;
    }

private:
    std::vector<qint64> _ns;
};

struct OpenNote {
    explicit OpenNote(int blocks)
        : note(store.createDocument(binding, noteContent(blocks), std::nullopt, QStringLiteral("Uzun"))),
          session(NoteDocumentSession::open(binding, note.summary.id(), store,
                                            NoteDocumentSessionOptions{.delay = [](auto, auto) {}})),
          controller(session->columnAt(0).controller())
    {
        // The caret in the middle of the note, at the end of its middle line.
        const int line = blocks / 2;
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[line]
                                                               + int(controller.rows()[line].title().size())));
    }

    static AppDatabase &database()
    {
        static std::unique_ptr<AppDatabase> file = openPlannerFile(QStringLiteral("session"));
        return *file;
    }

    SqliteNotesStore store{database()};
    const NotesStoreSession binding = store.bind();
    const NoteDocument note;
    std::unique_ptr<NoteDocumentSession> session;
    EditorDocumentController &controller;
};

void BM_NoteSessionKeystroke(benchmark::State &state)
{
    OpenNote open(int(state.range(0)));
    TaskTimes times(state);
    for (auto _ : state)
        times.run([&] { open.controller.replaceSelection(QStringLiteral("a")); });
    state.counters["staged"] = double(open.session->draftJournal().stagedSequence());
    times.report(state);
}
BENCHMARK(BM_NoteSessionKeystroke)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The journal's write of the newest stage after a keystroke: the draft row with its content
// and fingerprint, on the window's thread when the journal's timer fires.
void BM_NoteDraftWrite(benchmark::State &state)
{
    OpenNote open(int(state.range(0)));
    TaskTimes times(state);
    for (auto _ : state) {
        state.PauseTiming();
        open.controller.replaceSelection(QStringLiteral("a"));
        state.ResumeTiming();
        times.run([&] {
            if (!open.session->draftJournal().flush())
                state.SkipWithError("the draft was not written");
        });
    }
    times.report(state);
}
BENCHMARK(BM_NoteDraftWrite)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The fingerprint of a whole note, which the draft write and the save pay and a keystroke no
// longer does.
void BM_NoteContentFingerprint(benchmark::State &state)
{
    const TextDocumentContent content = noteContent(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(content.fingerprint());
}
BENCHMARK(BM_NoteContentFingerprint)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

} // namespace
