// The provider container on a file of 10,000 tasks and 100,000 time records (20,000 in each
// of the five record tables, over the last two years; 50 categories, 100 routines, 20
// platforms, 100 content ideas). Every iteration makes one write and then runs the event
// loop until each read model that the tasks, today and focus pages watch has its value
// again; the time is wall time, since the loads run on the container's worker threads.
//
// BM_CommandRefresh/0 creates a task through TaskCommands, /1 a time record through
// TimerHistoryCommands: each command invalidates only its own providers, so this is how
// long a page waits after a command. BM_WholeRefresh makes the task write and then runs
// invalidatePersistedDataViews, as after a restore or a sync run: every watched view loads
// again. "reloaded" counts the watched views that got a new value per iteration (of 17).
// The UI thread runs the write with the command's own invalidations ("write_ms", wall time)
// and the whole list ("invalidate_ms"); CPU is its whole share, the rebuild scheduling and
// the deliveries to the listeners included.
#include "planner_bench_file.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/shell/shell_providers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <iterator>
#include <utility>

using namespace orvel;

namespace {

constexpr int kTasks = 10000;
constexpr int kRecordsPerTable = 20000;

// Each record table with what its records are timed on.
struct RecordTable {
    const char *name;
    const char *targetColumns;
    const char *targetValues; // of the row number i
};
const RecordTable kRecordTables[] = {
    {"time_entries", "task_id, category_id", "1 + i % 10000, 1 + i % 50"},
    {"routine_time_entries", "routine_id, category_id, platform_attributions", "1 + i % 100, 1 + i % 50, '[]'"},
    {"category_time_entries", "category_id", "1 + i % 50"},
    {"platform_time_entries", "platform_id", "1 + i % 20"},
    {"creator_time_entries", "target_type, target_id, idea_id", "'idea', 1 + i % 100, 1 + i % 100"},
};

// The numbers 0 … count − 1 as rows of `n(i)`, for INSERT … SELECT.
QString numbers(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count - 1);
}

void fillPlannerFile(AppDatabase &database)
{
    // Records end every 52 minutes back from now, half an hour each: two years per table.
    const QString span = QStringLiteral(
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 52 + 30) || ' minutes'), "
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 52) || ' minutes'), 1800, 'not ' || (i % 4)");
    const QString created = QStringLiteral("'2023-01-01T00:00:00.000Z'");
    database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        db.execute(numbers(50) + QStringLiteral("INSERT INTO categories (name, created_at) SELECT 'Kategori ' || i, ")
                   + created + QStringLiteral(" FROM n"));
        db.execute(numbers(100)
                   + QStringLiteral("INSERT INTO routines (title, created_at, category_id) SELECT 'Rutin ' || i, ")
                   + created + QStringLiteral(", 1 + i % 50 FROM n"));
        db.execute(numbers(20)
                   + QStringLiteral("INSERT INTO creator_platforms (name, priority, created_at) "
                                    "SELECT 'Platform ' || i, 1 + i % 5, ")
                   + created + QStringLiteral(" FROM n"));
        db.execute(numbers(100)
                   + QStringLiteral("INSERT INTO creator_content_ideas (title, created_at) SELECT 'Fikir ' || i, ")
                   + created + QStringLiteral(" FROM n"));
        // A thousand roots with nine children each; one task in twenty belongs to today's
        // routine, the current focus is the first task.
        db.execute(numbers(kTasks)
                   + QStringLiteral(
                       "INSERT INTO tasks (title, status, created_at, updated_at, sort_order, parent_id, "
                       "category_id, routine_id, routine_date, is_current_focus) "
                       "SELECT 'Görev ' || i, CASE i % 10 WHEN 7 THEN 'completed' WHEN 8 THEN 'archived' "
                       "WHEN 9 THEN 'planned' ELSE 'active' END, '2024-01-01T09:00:00.000', "
                       "'2024-01-01T09:00:00.000', i, CASE WHEN i >= 1000 THEN 1 + i % 1000 END, "
                       "CASE WHEN i % 20 = 5 THEN NULL ELSE 1 + i % 50 END, CASE WHEN i % 20 = 5 THEN 1 + i % 100 END, "
                       "CASE WHEN i % 20 = 5 THEN date('now', 'localtime') END, i = 0 FROM n"));
        for (const RecordTable &table : kRecordTables) {
            db.execute(numbers(kRecordsPerTable)
                       + QStringLiteral("INSERT INTO %1 (%2, started_at, ended_at, duration_seconds, note) SELECT %3, ")
                             .arg(QLatin1StringView(table.name), QLatin1StringView(table.targetColumns),
                                  QLatin1StringView(table.targetValues))
                       + span + QStringLiteral(" FROM n"));
        }
        transaction.commit();
        db.execute(QStringLiteral("ANALYZE"));
    });
}

AppDatabase &plannerFile()
{
    static int argc = 1;
    static char name[] = "provider_refresh_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    // The commands are built without a usage callback.
    qputenv("ORVEL_DISABLE_NETWORK", "1");
    static std::unique_ptr<AppDatabase> database = [] {
        auto file = bench::openPlannerFile(QStringLiteral("provider-refresh"));
        fillPlannerFile(*file);
        return file;
    }();
    return *database;
}

// Whether the file holds what the figures are quoted for.
bool holdsTheFullFile(AppDatabase &database)
{
    return database.read([](SqlConnection &db) {
        qint64 records = 0;
        for (const RecordTable &table : kRecordTables)
            records += db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1StringView(table.name))
                           .front()
                           .integer(QStringLiteral("n"));
        const qint64 tasks = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM tasks")).front().integer(QStringLiteral("n"));
        return tasks >= kTasks && records >= qint64(std::size(kRecordTables)) * kRecordsPerTable;
    });
}

// The container of one benchmark run with a listener on every read model that the tasks,
// today and focus pages watch.
class WatchedPages {
public:
    WatchedPages() : _container({appDatabaseBinding(plannerFile())})
    {
        // Tasks page.
        watch(taskWorkspaceViewProvider);
        watch(archivedTaskCountProvider);
        watch(taskTagsProvider);
        watch(taskTimeTotalsProvider);
        watch(categoriesProvider);
        watch(creatorPlatformsProvider);
        // Today page.
        watch(workspaceTasksProvider);
        watch(allCategoriesProvider);
        watch(routinesProvider);
        watch(routineTodayCompletionCountsProvider);
        watch(routineTodayDurationSecondsProvider);
        watch(focusTaskProvider);
        watch(creatorWorkspaceSummaryProvider);
        // Focus page (and the snapshot and weekly plan that all three show).
        watch(routineLastCompletionDatesProvider);
        watch(focusTimeSnapshotProvider);
        watch(focusDerivedDataProvider);
        watch(focusWeeklyPlanProvider);
    }

    ProviderContainer &container() { return _container; }

    // Runs the event loop until every watched view has a value or an error and its listener
    // has heard of it; false after thirty seconds.
    bool waitUntilLoaded()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer wake; // so that a wait for events never outlasts the deadline
        wake.start(100);
        while (!allLoaded()) {
            if (elapsed.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The last value is delivered to the listeners at the next turn of the loop.
        QCoreApplication::processEvents();
        return true;
    }
    // The first view that ended with an error, or empty.
    QString failedView() const
    {
        for (const View &view : _views) {
            if (view.failed())
                return view.name;
        }
        return {};
    }
    // How many views got a new value since the last call.
    int takeReloads() { return std::exchange(_reloads, 0); }

private:
    struct View {
        QString name;
        std::function<bool()> loaded;
        std::function<bool()> failed;
    };

    template <class P>
    void watch(const P &provider)
    {
        _subscriptions.push_back(_container.listen(provider, [this](const auto &value) {
            if (!value.isLoading())
                ++_reloads;
        }));
        _views.push_back({QString::fromLatin1(provider.name().data(), qsizetype(provider.name().size())),
                          [this, &provider] { return !_container.read(provider).isLoading(); },
                          [this, &provider] { return _container.read(provider).hasError(); }});
    }
    bool allLoaded() const
    {
        return std::all_of(_views.begin(), _views.end(), [](const View &view) { return view.loaded(); });
    }

    ProviderContainer _container;
    std::vector<ProviderSubscription> _subscriptions;
    std::vector<View> _views;
    int _reloads = 0;
};

// Times `write` (and with `everything` the whole-application invalidation list after it)
// and the refresh it leads to, until every watched view has loaded again.
void measureRefresh(benchmark::State &state, const std::function<bool(WatchedPages &)> &write, bool everything)
{
    WatchedPages pages;
    ProviderContainer &container = pages.container();
    // The creator switch loads at the first turn of the event loop; the views follow it.
    const bool ready = pages.waitUntilLoaded() && container.read(creatorFeatureProvider) && pages.waitUntilLoaded();
    if (!holdsTheFullFile(plannerFile())) {
        state.SkipWithError("the file lacks tasks or time records");
        return;
    }
    if (!ready || !pages.failedView().isEmpty()) {
        state.SkipWithError("the views did not load");
        return;
    }
    pages.takeReloads();
    qint64 reloads = 0;
    qint64 writeNanoseconds = 0;
    qint64 invalidateNanoseconds = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const bool written = write(pages);
        writeNanoseconds += clock.nsecsElapsed();
        if (everything) {
            clock.start();
            invalidatePersistedDataViews(container.ref());
            invalidateNanoseconds += clock.nsecsElapsed();
        }
        if (!written || !pages.waitUntilLoaded()) {
            state.SkipWithError("the write or the refresh failed");
            return;
        }
        reloads += pages.takeReloads();
    }
    if (const QString failed = pages.failedView(); !failed.isEmpty())
        state.SkipWithError((QStringLiteral("a view ended with an error: ") + failed).toStdString().c_str());
    const double iterations = double(state.iterations());
    state.counters["reloaded"] = benchmark::Counter(double(reloads) / iterations);
    // The part the UI thread waits for: the write with the invalidations that follow it.
    state.counters["write_ms"] = benchmark::Counter(double(writeNanoseconds) / 1e6 / iterations);
    if (everything)
        state.counters["invalidate_ms"] = benchmark::Counter(double(invalidateNanoseconds) / 1e6 / iterations);
}

bool createTask(WatchedPages &pages)
{
    return pages.container().read(taskCommandsProvider)->createRoot(QStringLiteral("Yeni görev")).isSuccess();
}

bool createTimeRecord(WatchedPages &pages)
{
    const Instant end = Instant::now();
    return pages.container()
        .read(timerHistoryCommandsProvider)
        ->create({.target = {.type = TimerRecordType::task, .id = 1},
                  .startedAt = end.addSeconds(-600),
                  .endedAt = end,
                  .durationSeconds = 600})
        .isSuccess();
}

void BM_CommandRefresh(benchmark::State &state)
{
    measureRefresh(state, state.range(0) == 0 ? createTask : createTimeRecord, false);
}

void BM_WholeRefresh(benchmark::State &state) { measureRefresh(state, createTask, true); }

} // namespace

BENCHMARK(BM_CommandRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
