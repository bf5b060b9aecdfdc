// One keystroke through an open note's session on notes of 50, 200 and 800 blocks: the
// controller's edit, the change tracking, and the staging of the crash draft (the recovery
// capture of the opened column and the journal's check of what it staged last). The journal's
// write and the save run later on their timers, which this benchmark never fires.
#include "planner_bench_file.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/session/note_document_session.h"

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

void BM_NoteSessionKeystroke(benchmark::State &state)
{
    const int blocks = int(state.range(0));
    static std::unique_ptr<AppDatabase> database = openPlannerFile(QStringLiteral("session"));
    SqliteNotesStore store(*database);
    const NotesStoreSession binding = store.bind();
    const NoteDocument note = store.createDocument(binding, noteContent(blocks), std::nullopt, QStringLiteral("Uzun"));
    auto session = NoteDocumentSession::open(binding, note.summary.id(), store,
                                             NoteDocumentSessionOptions{.delay = [](auto, auto) {}});
    EditorDocumentController &controller = session->columnAt(0).controller();
    // The caret in the middle of the note, at the end of its middle line.
    const int line = blocks / 2;
    controller.setSelection(
        EditorTextSelection::collapsed(controller.lineStarts()[line] + int(controller.rows()[line].title().size())));
    for (auto _ : state)
        controller.replaceSelection(QStringLiteral("a"));
    state.counters["staged"] = double(session->draftJournal().stagedSequence());
}
BENCHMARK(BM_NoteSessionKeystroke)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// What every staging pays whatever changed: the journal keys a stage by the fingerprint of
// the whole content, which encodes every block.
void BM_NoteContentFingerprint(benchmark::State &state)
{
    const TextDocumentContent content = noteContent(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(content.fingerprint());
}
BENCHMARK(BM_NoteContentFingerprint)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

} // namespace
