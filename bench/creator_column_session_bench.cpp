// A content idea's document in columns on a real SQLite file: a keystroke in one column (the
// edit, the session's change tracking and the recovery rows the journal stages of that column
// alone) and an autosave of that column (the whole document stored by the creator repository,
// the answer checked one to one, the columns re-partitioned and the layout written through the
// workspace store against the layout last read, then read back, as the workspace does). Three
// columns of 25, 50 and 100 A4 pages (about 13.5 blocks a page: 1,011, 2,025 and 4,050 blocks)
// and 1,000 columns of 3 blocks each, with one session open as a narrow window has.
//
// BM_Autosave runs the whole save within one flush on the calling thread: the work it costs.
// BM_AutosaveOnWorker lets the session's 550 ms pause run out on the event loop with the write on
// a worker, as the workspace runs it: the time runs from the keystroke to the session's answer
// (less the pause), `longest_ui_task_ms` is the longest single event the UI thread handled and
// `ui_cpu_ms` the UI thread's CPU time over the iteration.
#include "planner_bench_file.h"
#include "ui_task_recorder.h"
#include "core/utils/json.h"
#include "core/utils/worker_pool.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "data/repositories/sqlite_creator_workspace_store.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

namespace {

const Instant kCreated = Instant::utc(2024, 3, 1);

struct ColumnWorkspace {
    WorkerPool workers;
    std::unique_ptr<AppDatabase> database;
    SqliteCreatorRepository repository{*database};
    SqliteCreatorWorkspaceStore store{*database};
    qint64 ideaId = 0;
    QString layoutKey;
    std::optional<Json> storedLayout;
    std::unique_ptr<CreatorWorkspaceSessions> pool;
    CreatorNativeDocumentSession *session = nullptr;

    // `onWorker` hands the saves to the pool with the session's real pause, as the workspace does.
    ColumnWorkspace(int columns, int blocksPerColumn, bool onWorker = false)
        : database(bench::openPlannerFile(QStringLiteral("columns-%1x%2").arg(columns).arg(blocksPerColumn)))
    {
        ideaId = *repository
                      .createIdea(CreatorContentIdea({.title = QStringLiteral("Belgesel"), .isCritical = false,
                                                      .createdAt = kCreated}),
                                  std::nullopt)
                      .id();
        layoutKey = QStringLiteral("layout:%1").arg(ideaId);
        QList<CreatorIdeaDocumentBlock> blocks;
        for (int column = 0; column < columns; ++column)
            for (int i = 0; i < blocksPerColumn; ++i)
                blocks.push_back({.title = QStringLiteral("Sütun %1, satır %2: çekim planı ve notlar").arg(column).arg(i),
                                  .createdAt = kCreated});
        const QList<CreatorIdeaTask> tasks = repository.replaceIdeaDocument(ideaId, blocks, true, {});
        Json assignments = Json::object();
        for (qsizetype i = 0; i < tasks.size(); ++i)
            assignments.get_ref<Json::object_t &>().emplace_back(std::to_string(*tasks[i].id()),
                                                                 int(i / blocksPerColumn));
        Json weights = Json::array();
        for (int column = 0; column < columns; ++column)
            weights.push_back(1.0);
        store.write(layoutKey, Json{{"count", columns}, {"weights", weights}, {"assignments", assignments}},
                    std::nullopt);
        storedLayout = store.read(layoutKey);
        auto document = std::make_unique<CreatorColumnDocument>(
            storedLayout,
            [this](const QList<CreatorIdeaDocumentBlock> &sent, const QList<CreatorIdeaTask> &expected) {
                return repository.replaceIdeaDocument(ideaId, sent, true, expected);
            },
            tasks);
        const EditorSessionWorker worker = [this](std::function<void()> job, std::function<void()> answer) {
            workers.run(std::move(job), [answer = std::move(answer)](std::exception_ptr) { answer(); });
        };
        pool = std::make_unique<CreatorWorkspaceSessions>(
            [this, weights]() -> CreatorLayoutStore {
                return [this, weights, expected = storedLayout](const Json &layout) -> std::function<void()> {
                    Json value = layout;
                    value["weights"] = weights;
                    store.write(layoutKey, value, expected);
                    return [this, readBack = store.read(layoutKey)] { storedLayout = readBack; };
                };
            },
            std::move(document), [](int, CreatorNativeDocumentSession &) {},
            onWorker ? EditorSessionDelay(editorEventLoopDelay)
                     : EditorSessionDelay([](std::chrono::milliseconds, std::function<void()>) {}),
            [] { return kCreated; }, onWorker ? worker : EditorSessionWorker(editorInlineWorker));
        session = &pool->at(columns / 2);
        EditorDocumentController &controller = session->document();
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    }

    // Types a letter at the caret, or takes the last one back, so the column keeps its length.
    void keystroke(bool typed)
    {
        EditorDocumentController &controller = session->document();
        if (typed)
            controller.deleteBackward();
        else
            controller.replaceSelection(QStringLiteral("a"));
    }
};

void BM_KeystrokeStaging(benchmark::State &state)
{
    ColumnWorkspace workspace(int(state.range(0)), int(state.range(1)));
    bool typed = false;
    for (auto _ : state) {
        workspace.keystroke(typed);
        benchmark::DoNotOptimize(workspace.session->recoveryRows());
        typed = !typed;
    }
    state.counters["columns"] = double(state.range(0));
    state.counters["blocks"] = double(state.range(0) * state.range(1));
}

void BM_Autosave(benchmark::State &state)
{
    ColumnWorkspace workspace(int(state.range(0)), int(state.range(1)));
    bool typed = false;
    for (auto _ : state) {
        workspace.keystroke(typed);
        if (!workspace.session->flush() || workspace.pool->hasPendingLayoutWrite())
            state.SkipWithError("the autosave failed");
        typed = !typed;
    }
    state.counters["columns"] = double(state.range(0));
    state.counters["blocks"] = double(state.range(0) * state.range(1));
}

void BM_AutosaveOnWorker(benchmark::State &state)
{
    using bench::UiTaskRecordingApplication;
    UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
    ColumnWorkspace workspace(int(state.range(0)), int(state.range(1)), true);
    bool typed = false;
    double longest = 0, cpu = 0;
    for (auto _ : state) {
        app.reset();
        const double cpuAtStart = bench::threadCpuMs();
        QElapsedTimer elapsed;
        elapsed.start();
        app.runTask([&] { workspace.keystroke(typed); });
        const bool saved = app.runUntil([&] {
            return !workspace.session->isSaving() && !workspace.session->hasUnsavedChanges();
        });
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9
                               - std::chrono::duration<double>(CreatorNativeDocumentSession::kSaveDelay).count());
        longest = std::max(longest, app.longestTaskMs());
        cpu += bench::threadCpuMs() - cpuAtStart;
        if (!saved || workspace.session->errorMessage() || workspace.pool->hasPendingLayoutWrite())
            state.SkipWithError("the autosave failed");
        typed = !typed;
    }
    state.counters["longest_ui_task_ms"] = longest;
    state.counters["ui_cpu_ms"] = cpu / double(state.iterations());
    state.counters["blocks"] = double(state.range(0) * state.range(1));
}

} // namespace

BENCHMARK(BM_KeystrokeStaging)->Args({3, 337})->Args({3, 675})->Args({3, 1350})->Args({1000, 3})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Autosave)->Args({3, 337})->Args({3, 675})->Args({3, 1350})->Args({1000, 3})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutosaveOnWorker)->Args({3, 337})->Args({3, 675})->Args({3, 1350})->Args({1000, 3})->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::UiTaskRecordingApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
