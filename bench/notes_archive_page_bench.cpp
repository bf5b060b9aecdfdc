// The notes archive opening at its root on files of 1,000, 10,000 and 30,000 notes of 20
// paragraphs each: from the page's construction in a shown window, drawn as the program draws
// (its style, interface font, palette and style sheet), until its first page of 50 rows is
// listed. The time is the wall time of the whole opening, the CPU time the window's thread's
// share of it. "longest_ui_task_ms" is the longest task the window's event loop ran meanwhile,
// with the UI thread's CPU time of its longest in "longest_ui_task_cpu_ms"; the "first_" pair is
// the same for the iteration that opens the archive first in the process, which pays for what
// the process has not built before (run a size alone, with --benchmark_filter, for a fresh
// process).
#include "planner_bench_file.h"
#include "ui_task_recorder.h"
#include "core/utils/worker_pool.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/archive/notes_archive_page.h"
#include "page_bench_support.h"
#include "ui/theme/interface_font.h"
#include "ui/theme/orvel_style.h"
#include "ui/theme/orvel_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <map>
#include <optional>

using namespace orvel;

namespace {

constexpr int kParagraphsPerNote = 20;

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
            QList<TextDocumentBlock> blocks;
            for (int paragraph = 0; paragraph < kParagraphsPerNote; ++paragraph)
                blocks.append(TextDocumentBlock(prefix + QStringLiteral("-b%1").arg(paragraph), 0,
                                                QStringLiteral("Not %1, paragraf %2: üzerine birkaç satır, toplantı "
                                                               "notları ve yapılacaklar")
                                                    .arg(note)
                                                    .arg(paragraph),
                                                TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1)));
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

// The look the program starts with: its style, its interface font, the light palette and style sheet.
void useProgramLook()
{
    useOrvelStyle();
    loadInterfaceFont();
    QApplication::setPalette(OrvelTheme::light().palette());
    qApp->setStyleSheet(OrvelTheme::light().styleSheet());
}

void BM_NotesArchiveOpening(benchmark::State &state)
{
    ArchiveFile &file = archiveFile(int(state.range(0)));
    static const bool looked = (useProgramLook(), true);
    (void)looked;
    bench::UiTaskRecordingApplication &app = bench::UiTaskRecordingApplication::instance();
    WorkerPool workers;
    // The window is on screen with its own controls before its first page opens, as the
    // shell's window is with its sidebar and tab strip.
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    auto *chrome = new QHBoxLayout;
    chrome->addWidget(new QLabel(QStringLiteral("Notlar")));
    chrome->addWidget(new QPushButton(QStringLiteral("Görevler")));
    chrome->addWidget(new QLineEdit);
    column->addLayout(chrome);
    frame.resize(1100, 760);
    frame.show();
    QCoreApplication::processEvents();
    // The process's first opening, and the size it was made at.
    struct FirstOpening {
        int notes;
        double longestMs;
        double longestCpuMs;
    };
    static std::optional<FirstOpening> first;
    double longest = 0, longestCpu = 0, sumLongest = 0;
    for (auto _ : state) {
        app.reset();
        NotesArchivePage *page = nullptr;
        app.runTask([&] {
            page = new NotesArchivePage(file.store, file.binding, {}, 0, workers);
            column->addWidget(page);
        });
        auto *list = page->findChild<QListWidget *>(QStringLiteral("notes-archive-list"));
        // The section label and the page's 50 rows.
        if (!bench::waitFor([&] { return list->count() >= NotesArchivePage::kPageSize + 1; }))
            state.SkipWithError("the archive never listed its notes");
        state.PauseTiming();
        longest = std::max(longest, app.longestTaskMs());
        longestCpu = std::max(longestCpu, app.longestTaskCpuMs());
        sumLongest += app.longestTaskMs();
        if (!first)
            first = FirstOpening{int(state.range(0)), app.longestTaskMs(), app.longestTaskCpuMs()};
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (first && first->notes == state.range(0)) {
        state.counters["first_longest_ui_task_ms"] = first->longestMs;
        state.counters["first_longest_ui_task_cpu_ms"] = first->longestCpuMs;
    }
    state.counters["longest_ui_task_ms"] = longest;
    state.counters["longest_ui_task_cpu_ms"] = longestCpu;
    state.counters["mean_longest_ui_task_ms"] = state.iterations() ? sumLongest / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_NotesArchiveOpening)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runOffscreenPageBenchmarks<bench::UiTaskRecordingApplication>(argc, argv);
}
