// The notes store on a file of 5,000 notes of 200 blocks each (one million block rows):
// opening a note, saving a change of one block, and a search page.
//
// A one-block save also runs on notes of 50, 800, 1,600 and 3,200 blocks beside the
// 200-block ones: rows_written counts the rows it changed (the block, the note, the
// revision and its blob), which stays the same whatever the note's length. A save compares
// every stored block row with the block it was given, serialises and checks only the
// blocks that changed since the store last wrote the note, and puts the revision together
// from the stored block texts. What grows with the note is that revision: it keeps the
// whole previous note as one snapshot blob, hashed, written and read back on every save,
// and the reading and comparing of the note's block rows.
//
// The process tunes its heap as the program does at start-up: left alone, glibc hands the
// note-sized buffers of a save back to the system past thresholds that depend on what was
// freed before, and from some length on every save faults their pages in again
// (page_faults counts them per save).
#include "planner_bench_file.h"
#include "core/platform/process_heap.h"
#include "data/repositories/sqlite_notes_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace orvel;
using orvel::bench::openPlannerFile;

namespace {

constexpr int kNotes = 5000;
constexpr int kBlocks = 200;

TextDocumentContent noteContent(int note, int blocks)
{
    QList<TextDocumentBlock> list;
    for (int i = 0; i < blocks; ++i) {
        // Every tenth note mentions the weekly meeting in its 150th block.
        const QString text = note % 10 == 0 && i == 150
                                 ? QStringLiteral("Pazartesi haftalık toplantı notları %1").arg(note)
                                 : QStringLiteral("Not %1, satır %2: yapılacaklar ve fikirler").arg(note).arg(i);
        list.push_back(TextDocumentBlock(QStringLiteral("n%1-b%2").arg(note).arg(i), 0, text,
                                         TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1)));
    }
    return TextDocumentContent({TextDocumentColumn(QStringLiteral("n%1-col").arg(note), 1.0, std::move(list))});
}

struct NotesFile {
    std::unique_ptr<AppDatabase> database = openPlannerFile(QStringLiteral("notes"));
    SqliteNotesStore store{*database};
    NotesStoreSession binding = store.bind();
    std::map<int, NoteDocument> byLength; // one note of each benchmarked length

    NotesFile()
    {
        tuneProcessHeap();
        for (int note = 0; note < kNotes; ++note) {
            NoteDocument written =
                store.createDocument(binding, noteContent(note, kBlocks), std::nullopt, QStringLiteral("Not %1").arg(note));
            if (note == kNotes / 2)
                byLength.emplace(kBlocks, std::move(written));
        }
        for (const int blocks : {50, 800, 1600, 3200})
            byLength.emplace(blocks, store.createDocument(binding, noteContent(kNotes + blocks, blocks), std::nullopt,
                                                          QStringLiteral("Uzunluk %1").arg(blocks)));
    }
};

NotesFile &notesFile()
{
    static NotesFile file;
    return file;
}

void BM_OpenNote(benchmark::State &state)
{
    NotesFile &file = notesFile();
    const QString id = file.byLength.at(kBlocks).summary.id();
    for (auto _ : state) {
        NoteDocument opened = file.store.open(file.binding, id);
        benchmark::DoNotOptimize(opened);
    }
}

// One block's text changes on every iteration, to a text no earlier save of the process wrote
// (a repeated text would find its snapshot blob stored and write a row less); rows_written comes from SQLite's count of
// changed rows (no account is bound, so no trigger writes an outbox row). revision_bytes is
// the UTF-8 size of the last save's revision snapshot: what every save hashes and writes
// as the note's previous state, which grows with the note. page_faults counts the pages
// the system had to hand the process during a save.
void BM_SaveOneBlock(benchmark::State &state)
{
    NotesFile &file = notesFile();
    const int blocks = int(state.range(0));
    NoteDocument current = file.byLength.at(blocks);
    const auto totalChanges = [&] {
        return file.database->exclusive([](SqlConnection &db) { return qint64(sqlite3_total_changes(db.nativeHandle())); });
    };
    const auto pageFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_minflt + usage.ru_majflt);
    };
    static qint64 edits = 0; // across repetitions and lengths
    qint64 saves = 0;
    qint64 written = 0;
    qint64 faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<TextDocumentBlock> list = current.content.columns().front().blocks();
        const TextDocumentBlock &old = list[blocks / 2];
        list[blocks / 2] = TextDocumentBlock(old.id(), 0, QStringLiteral("Düzenleme %1").arg(++edits),
                                             TextDocumentBlockType::paragraph, false, old.createdAt());
        const TextDocumentContent edited({TextDocumentColumn(current.content.columns().front().id(), 1.0, list)});
        const qint64 before = totalChanges();
        const qint64 faultsBefore = pageFaults();
        state.ResumeTiming();
        current = file.store.saveContent(file.binding, current.summary, edited);
        state.PauseTiming();
        faults += pageFaults() - faultsBefore;
        written += totalChanges() - before;
        ++saves;
        state.ResumeTiming();
    }
    file.byLength.at(blocks) = current;
    state.counters["rows_written"] = benchmark::Counter(double(written) / double(saves));
    state.counters["page_faults"] = benchmark::Counter(double(faults) / double(saves));
    state.counters["revision_bytes"] = double(file.database->exclusive([&](SqlConnection &db) {
        return db.query(QStringLiteral("SELECT length(CAST(b.snapshot_json AS BLOB)) AS bytes FROM local_note_revisions r "
                                       "JOIN local_document_snapshot_blobs b ON b.hash = r.snapshot_hash "
                                       "WHERE r.document_id = ? ORDER BY r.rowid DESC LIMIT 1"),
                        {current.summary.id()})
            .front()
            .integer(QStringLiteral("bytes"));
    }));
}

// The first page of 50 for a word in 500 of the notes, for a word in none (every block
// is read), and the root folder's first page (no query).
void BM_SearchPage(benchmark::State &state)
{
    NotesFile &file = notesFile();
    const QString query = state.range(0) == 0   ? QStringLiteral("Toplantı")
                          : state.range(0) == 1 ? QStringLiteral("bulunmayan kelime")
                                                : QString();
    const std::size_t expected = state.range(0) == 1 ? 0 : 50;
    for (auto _ : state) {
        NoteListPage page = file.store.listDocuments(file.binding, std::nullopt, 50, query, false, std::nullopt);
        if (page.items.size() != expected)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
}

} // namespace

BENCHMARK(BM_OpenNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneBlock)->Arg(50)->Arg(kBlocks)->Arg(800)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SearchPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
