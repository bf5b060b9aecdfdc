// The focus page over 10,000 tasks (1,000 roots with nine subtasks each, in 50 categories; one
// in a hundred planned for today), 100 routines and 100,000 time records (40,000 task records,
// 30,000 routine and 30,000 category records, half an hour each, ending every 7 minutes back
// from the page's present: the last half day is today's), shown 1,400 × 900 offscreen in the
// light theme with the creator workspace on, against a frame of 16 ms. The page's present is
// the last local noon that has passed: the timer, today's figures and the weekly goal read it,
// so a run shows the same page at any hour.
//
// BM_PageBuild: a page made over values that are already loaded, to its first frame, at 1,000,
// 10,000 and 100,000 tasks with ten records each: the reads of the providers, the ranking's
// cut, the strips, the panels and the live overlays ("build_ms"); from there to the window's
// first frame, its layout and its paint ("first_frame_ms"), and until what the page builds
// after that frame has settled and the window is painted again ("paint_ms").
// BM_DataReload: the page's retry, which invalidates every focus provider, until the page
// shows the reloaded values. The loads run on the container's worker threads (wall time); the
// CPU time is the UI thread's share: the deliveries and the page's rebuild.
// BM_TimerTick: one second of a running task timer to the repainted page, after its first, at
// 1,000, 10,000 and 100,000 tasks with ten records each (today's share stays the same).
// "update_ms" is the UI thread's work between the tick and the paint (the live overlays over
// the stored figures, the builders of today's rows and chains), "paint_ms" the backing store's
// paint of what changed; "painted_widgets" and "painted_kpx" count and measure what repainted
// per tick, "painted_candidate_rows" the paints under a candidate row (none: the rows follow
// only whether they run), "slowest_ms" the slowest tick. Each run starts its session on an idle
// timer and commits it at the end.
// BM_PlanAfterSession: the week's plan computed again after a session of ten minutes was
// stored today (which drops the cached totals of this week and the last), at 1,000, 10,000 and
// 100,000 tasks, with weekly goals since four weeks back over all 50 categories. The record is
// taken away again outside the timing, so the other benchmarks see the file as it was.
//
// The build's, the tick's and the plan's sizes are taken in turn three times in one run.
#include "planner_bench_file.h"
#include "page_bench_support.h"
#include "../tests/services/focus_timer/focus_timer_fakes.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "ui/theme/orvel_theme.h"
#include "core/platform/app_lifecycle.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"
#include "domain/models/task.h"
#include "features/focus/focus_data_invalidator.h"
#include "features/focus/focus_page.h"
#include "features/focus/focus_candidate_tile.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <numeric>

using namespace orvel;

namespace {

// The size the reload runs at; the build and the tick run at a tenth, once and ten times that.
constexpr int kFocusBenchTasks = 10000;
constexpr int kFocusBenchRecordsPerTask = 10;

// The time a turn of the event loop spends painting (the backing store's sync on an update
// request), and the paint events with their areas, as long as `counting` is set.
struct PaintLedger {
    bool counting = false;
    qint64 paintNs = 0;
    int widgets = 0;
    qint64 pixels = 0;
    int candidateRows = 0;
    int frames = 0;

    void reset() { *this = PaintLedger{.counting = counting}; }
};
PaintLedger ledger;

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!ledger.counting)
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint) {
            ++ledger.widgets;
            const QRect area = static_cast<QPaintEvent *>(event)->rect();
            ledger.pixels += qint64(area.width()) * area.height();
            for (auto *widget = qobject_cast<QWidget *>(receiver); widget; widget = widget->parentWidget())
                if (dynamic_cast<FocusCandidateTile *>(widget)) {
                    ++ledger.candidateRows;
                    break;
                }
        }
        if (event->type() != QEvent::UpdateRequest)
            return QApplication::notify(receiver, event);
        QElapsedTimer painting;
        painting.start();
        const bool handled = QApplication::notify(receiver, event);
        ledger.paintNs += painting.nsecsElapsed();
        ++ledger.frames;
        return handled;
    }
};

// The last local noon that has passed, taken once for the run.
const Instant &focusBenchPresent()
{
    static const Instant present = [] {
        const Instant now = Instant::now();
        const Instant noon = startOfLocalDay(now).addSeconds(12 * 3600);
        return noon.isAfter(now) ? localMidnight(now.date().addDays(-1)).addSeconds(12 * 3600) : noon;
    }();
    return present;
}

QString focusBenchNumbers(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count - 1);
}

// `tasks` tasks, a tenth of them roots with nine subtasks each, and ten records per task.
void fillFocusPlanner(AppDatabase &database, int tasks)
{
    const int roots = tasks / 10;
    const int records = tasks * kFocusBenchRecordsPerTask;
    const QString created = QStringLiteral("'2023-01-01T00:00:00.000Z'");
    // Record i ends i × 7 minutes before the present (?1) and lasts half an hour.
    const QString span = QStringLiteral(
        "strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (i * 7 + 30) || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (i * 7) || ' minutes'), 1800");
    const QString present = focusBenchPresent().toUtc().toIsoString();
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        db.execute(focusBenchNumbers(50) + QStringLiteral("INSERT INTO categories (name, created_at, sort_order, priority) "
                                                          "SELECT 'Kategori ' || i, ")
                   + created + QStringLiteral(", i, 1 + i % 5 FROM n"));
        db.execute(focusBenchNumbers(100)
                   + QStringLiteral("INSERT INTO routines (title, created_at, category_id) SELECT 'Rutin ' || i, ")
                   + created + QStringLiteral(", 1 + i % 50 FROM n"));
        db.execute(focusBenchNumbers(tasks)
                   + QStringLiteral("INSERT INTO tasks (id, title, status, created_at, updated_at, sort_order, parent_id, "
                                    "category_id, planned_date) "
                                    "SELECT i + 1, 'Görev ' || (i + 1), CASE WHEN i % 5 = 4 THEN 'completed' ELSE 'active' END, "
                                    "'2024-01-01T09:00:00.000', '2024-01-01T09:00:00.000', i, "
                                    "CASE WHEN i >= ?1 THEN 1 + i % ?1 END, 1 + i % 50, "
                                    "CASE WHEN i % 100 = 3 THEN ?2 END FROM n"),
                   {roots, focusBenchPresent().date().toString(Qt::ISODate)});
        const int taskRecords = records * 4 / 10;
        const int otherRecords = records * 3 / 10;
        db.execute(focusBenchNumbers(taskRecords)
                   + QStringLiteral("INSERT INTO time_entries (task_id, category_id, started_at, ended_at, duration_seconds) "
                                    "SELECT 1 + i % ")
                   + QString::number(tasks) + QStringLiteral(", 1 + i % 50, ") + span + QStringLiteral(" FROM n"),
                   {present});
        db.execute(focusBenchNumbers(otherRecords)
                   + QStringLiteral("INSERT INTO routine_time_entries (routine_id, category_id, started_at, ended_at, "
                                    "duration_seconds) SELECT 1 + i % 100, 1 + i % 50, ")
                   + span + QStringLiteral(" FROM n"),
                   {present});
        db.execute(focusBenchNumbers(otherRecords)
                   + QStringLiteral("INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
                                    "SELECT 1 + i % 50, ")
                   + span + QStringLiteral(" FROM n"),
                   {present});
        transaction.commit();
        db.execute(QStringLiteral("ANALYZE"));
    });
}

// One filled file per size, kept open for the run.
AppDatabase &focusPlannerFile(int tasks)
{
    return bench::filledPlannerFile(QStringLiteral("focus-page-%1").arg(tasks),
                                    [&](AppDatabase &database) { fillFocusPlanner(database, tasks); });
}

void settleEvents()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// The container over the file with the timer's clocks and ticker in the benchmark's hands,
// and one page shown on it with its data loaded.
struct FocusBench {
    ManualAppLifecycleSource lifecycle;
    testing::FakeClocks clocks{focusBenchPresent().addSeconds(-600)};
    testing::FakeTickers tickers;
    std::unique_ptr<ProviderContainer> container;
    // Keeps the creator summary, which is let go when nothing watches it, between pages.
    ProviderSubscription keepCreator;
    std::unique_ptr<FocusPage> page;

    explicit FocusBench(int tasks = kFocusBenchTasks)
    {
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(focusPlannerFile(tasks)),
            focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{
                .lifecycle = &lifecycle,
                .tickers = tickers.factory(),
                .diagnostics = &LocalDiagnostics::instance(),
                .clock = clocks.clock(),
                .monotonic = clocks.monotonic(),
            }),
            focusWeeklyGoalRepositoryProvider.bind(std::shared_ptr<FocusWeeklyGoalRepository>(
                std::make_shared<SqliteFocusWeeklyGoalRepository>(focusPlannerFile(tasks), clocks.clock()))),
            focusTimeSnapshotRepositoryProvider.bind(
                std::make_shared<SqliteFocusTimeSnapshotRepository>(focusPlannerFile(tasks), clocks.clock()))});
        keepCreator = container->listen(creatorWorkspaceSummaryProvider, [](const auto &) {});
        showPage();
        bench::waitFor([&] { return container->read(creatorFeatureProvider) && loaded(); });
        settleEvents();
    }
    ~FocusBench()
    {
        page.reset();
        keepCreator.close();
        container.reset();
    }

    void showPage()
    {
        page = std::make_unique<FocusPage>(*container, [](const FocusNavigationTarget &) {});
        page->resize(1400, 900);
        page->show();
    }
    bool loaded() const
    {
        return !container->read(categoriesProvider).isLoading() && !container->read(allCategoriesProvider).isLoading()
               && !container->read(workspaceTasksProvider).isLoading() && !container->read(routinesProvider).isLoading()
               && !container->read(focusDerivedDataProvider).isLoading()
               && !container->read(focusTimeSnapshotProvider).isLoading()
               && !container->read(creatorWorkspaceSummaryProvider).isLoading();
    }
    bool showsContent() const
    {
        return page->findChild<QStackedWidget *>()->currentWidget()->objectName() == u"focus-page-scroll";
    }
};

void BM_PageBuild(benchmark::State &state)
{
    FocusBench bench(int(state.range(0)));
    qint64 buildNs = 0, firstFrameNs = 0, paintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        bench.page.reset();
        part.start();
        bench.showPage();
        buildNs += part.nsecsElapsed();
        part.start();
        ledger.counting = true;
        ledger.reset();
        for (int round = 0; round < 50 && ledger.frames == 0; ++round)
            QCoreApplication::processEvents();
        ledger.counting = false;
        firstFrameNs += part.nsecsElapsed();
        if (ledger.frames == 0)
            state.SkipWithError("the page painted no frame");
        settleEvents();
        bench.page->repaint();
        paintNs += part.nsecsElapsed();
        if (!bench.showsContent())
            state.SkipWithError("the page did not show its content");
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["build_ms"] = double(buildNs) / perIteration;
    state.counters["first_frame_ms"] = double(firstFrameNs) / perIteration;
    state.counters["paint_ms"] = double(paintNs) / perIteration;
    state.counters["candidates"] =
        double(bench.container->read(focusDerivedDataProvider).value().candidates.size());
}

void BM_DataReload(benchmark::State &state)
{
    FocusBench bench;
    for (auto _ : state) {
        // What the page's retry runs.
        retryFocusProviders(bench.container->ref(), true);
        if (!bench::waitFor([&] { return bench.loaded(); }))
            state.SkipWithError("the values did not load again");
        settleEvents();
        bench.page->repaint();
    }
}

void BM_TimerTick(benchmark::State &state)
{
    FocusBench bench(int(state.range(0)));
    const auto task = bench.container->read(workspaceTasksProvider).value().front();
    const auto timer = bench.container->controller(focusTimerProvider);
    timer->start(task);
    // The first second puts the session's rows and chain on the page, which moves what stands
    // below them; the seconds after it are what the benchmark measures.
    bench.clocks.advance(std::chrono::seconds(1));
    bench.tickers.tick();
    settleEvents();
    qint64 updateNs = 0, slowestNs = 0;
    ledger.counting = true;
    ledger.reset();
    QElapsedTimer part;
    for (auto _ : state) {
        const qint64 before = bench.container->read(focusTimerDisplayProvider).elapsedSeconds();
        part.start();
        bench.clocks.advance(std::chrono::seconds(1));
        bench.tickers.tick();
        const qint64 paintBefore = ledger.paintNs;
        settleEvents();
        const qint64 tickNs = part.nsecsElapsed();
        updateNs += tickNs - (ledger.paintNs - paintBefore);
        slowestNs = std::max(slowestNs, tickNs);
        if (bench.container->read(focusTimerDisplayProvider).elapsedSeconds() != before + 1)
            state.SkipWithError("the display did not follow the timer");
    }
    ledger.counting = false;
    // The next run at this size starts from an idle timer: a session it had to commit first
    // would reload every value while its ticks are measured.
    timer->stop();
    state.counters["slowest_ms"] = double(slowestNs) / 1e6;
    const double perIteration = double(state.iterations());
    state.counters["update_ms"] = double(updateNs) / 1e6 / perIteration;
    state.counters["paint_ms"] = double(ledger.paintNs) / 1e6 / perIteration;
    state.counters["painted_widgets"] = double(ledger.widgets) / perIteration;
    state.counters["painted_kpx"] = double(ledger.pixels) / 1e3 / perIteration;
    state.counters["painted_candidate_rows"] = double(ledger.candidateRows) / perIteration;
}

void BM_PlanAfterSession(benchmark::State &state)
{
    AppDatabase &file = focusPlannerFile(int(state.range(0)));
    const Instant present = focusBenchPresent();
    SqliteFocusWeeklyGoalRepository goals(file, [present] { return present; });
    std::vector<qint64> categories(50);
    std::iota(categories.begin(), categories.end(), 1);
    // The goals of the weeks walked, stored the first time their week's plan loads.
    for (int week = 4; week >= 0; --week) {
        SqliteFocusWeeklyGoalRepository then(file, [present, week] { return present.addSeconds(-qint64(week) * 7 * 86400); });
        then.loadCurrent(categories, {}, true);
    }
    const QString started = present.addSeconds(-900).toUtc().toIsoString();
    const QString ended = present.addSeconds(-300).toUtc().toIsoString();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 record = file.exclusive([&](SqlConnection &db) {
            return db.insert(QStringLiteral("time_entries"), {{QStringLiteral("task_id"), 1},
                                                             {QStringLiteral("category_id"), 1},
                                                             {QStringLiteral("started_at"), started},
                                                             {QStringLiteral("ended_at"), ended},
                                                             {QStringLiteral("duration_seconds"), 600}});
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(goals.loadCurrent(categories, {}, true));
        state.PauseTiming();
        file.exclusive([&](SqlConnection &db) { db.execute(QStringLiteral("DELETE FROM time_entries WHERE id = ?"), {record}); });
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DataReload)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVEL_DISABLE_NETWORK", "1");
    TimedApplication application(argc, argv);
    // The build and the tick at each size, the sizes taken in turn three times over.
    for (int round = 0; round < 3; ++round) {
        for (const int tasks : {kFocusBenchTasks / 10, kFocusBenchTasks, kFocusBenchTasks * 10})
            benchmark::RegisterBenchmark("BM_PageBuild", BM_PageBuild)
                ->Arg(tasks)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        for (const int tasks : {kFocusBenchTasks / 10, kFocusBenchTasks, kFocusBenchTasks * 10})
            benchmark::RegisterBenchmark("BM_TimerTick", BM_TimerTick)
                ->Arg(tasks)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
        for (const int tasks : {kFocusBenchTasks / 10, kFocusBenchTasks, kFocusBenchTasks * 10})
            benchmark::RegisterBenchmark("BM_PlanAfterSession", BM_PlanAfterSession)
                ->Arg(tasks)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
