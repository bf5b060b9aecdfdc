// The today page over 10,000 tasks (in 50 categories; 300 planned for today, 600 overdue, every
// fifth completed), 20 routines, 200 content ideas and 100,000 time records (400 of them today),
// shown 1,280 × 1,000 offscreen in the light theme, against a frame budget of 16 ms. Today's
// records fall on 20 tasks in 20 categories, so the tracked time lists 40 rows.
//
// BM_PageBuild: the page built from loaded values (what a rebuild computes: the overview, the
// focus groups, the cards with their rows, today's tracked time) and painted once.
// BM_CompletedTaskRebuild: a task of today's list completed (and reopened on the next iteration)
// until the page shows the new count: the command's write, the reload of the lists on the
// container's worker thread (in the wall time only) and the page's rebuild and repaint; the
// command's share (`command_ms`) and the whole window's repaint (`repaint_ms`) apart.
// BM_TimerTick: one second of a running timer on a task of the weekly goal's category, from the
// ticker's tick to the repainted page, at 1,000, 10,000 and 100,000 tasks with ten records each
// (today's 400 at every size). Counted per tick: the widgets that were painted (`painted`) and
// their area (`painted_kpx`), whether any of them lies outside what shows the timer (`outside`:
// 0 means only the goal card's figures, the tracked time and their parents repainted) and the
// slowest tick (`slowest_ms`: a minute that turns over changes the most texts).
#include "planner_bench_file.h"
#include "manual_timer_time.h"
#include "page_bench_support.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "application/focus/focus_weekly_goal_commands.h"
#include "application/tasks/task_commands.h"
#include "core/platform/app_lifecycle.h"
#include "features/today/today_page.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <algorithm>
#include <set>

using namespace orvel;

namespace {

constexpr int kTodayBenchTasks = 10000;

// `tasks` tasks and ten records per task, today's 400 among them.
void fillPlanner(AppDatabase &database, int tasks)
{
    const int records = tasks * 10;
    const auto numbers = bench::numbersUpTo;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    database.exclusive([&](SqlConnection &db) {
        db.execute(numbers(50) + QStringLiteral("INSERT INTO categories (name, created_at, sort_order) "
                                                "SELECT 'Kategori ' || i, '2023-01-01T00:00:00.000Z', i FROM n"));
        // Tasks 1 … 300 are planned for today, 301 … 900 up to 60 days before it.
        db.execute(numbers(tasks)
                   + QStringLiteral("INSERT INTO tasks (id, title, status, created_at, updated_at, sort_order, "
                                    "category_id, planned_date) "
                                    "SELECT i + 1, 'Görev ' || (i + 1), CASE WHEN i % 5 = 4 THEN 'completed' ELSE 'active' END, "
                                    "'2024-01-01T09:00:00.000', '2024-01-01T09:00:00.000', i, 1 + i % 50, "
                                    "CASE WHEN i < 300 THEN ?1 WHEN i < 900 THEN date(?1, '-' || (1 + i % 60) || ' days') END "
                                    "FROM n"),
                   {today});
        db.execute(numbers(20) + QStringLiteral("INSERT INTO routines (title, created_at) "
                                                "SELECT 'Rutin ' || i, '2024-01-01T00:00:00.000' FROM n"));
        db.execute(numbers(200) + QStringLiteral("INSERT INTO creator_content_ideas (title, status, planned_date, "
                                                 "created_at) SELECT 'Fikir ' || i, 'planned', "
                                                 "date(?1, (i % 30 - 15) || ' days'), '2024-03-01T09:00:00.000Z' FROM n"),
                   {today});
        // The records over the year before today, 400 of them today, each on one task.
        db.execute(numbers(records - 400)
                   + QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                                    "SELECT 1 + i % ?2, strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (1 + i % 365) || ' days', '+9 hours'), "
                                    "strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (1 + i % 365) || ' days', '+9 hours', '+25 minutes'), "
                                    "1500, 1 + (i % ?2) % 50 FROM n"),
                   {today, tasks});
        db.execute(numbers(400)
                   + QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                                    "SELECT 1 + i % 20, strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (2 + i % 120) || ' minutes'), "
                                    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (1 + i % 120) || ' minutes'), 60, "
                                    "1 + (i % 20) FROM n"));
    });
}

// Counts the paint events the page's widgets get, and those outside what shows the timer.
class PaintCounter : public QObject {
public:
    int painted = 0;
    qint64 pixels = 0;
    int outside = 0;
    std::set<QString> names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++painted;
            const QRect area = static_cast<QPaintEvent *>(event)->rect();
            pixels += qint64(area.width()) * area.height();
            const QString owner = ownerOf(static_cast<QWidget *>(watched));
            names.insert(owner);
            if (owner != QStringLiteral("today-goal-section") && owner != QStringLiteral("today-tracked-time-section")
                && owner != QStringLiteral("ancestor"))
                ++outside;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The timer-showing part a widget belongs to, "ancestor" for the page's frames above them,
    // else the nearest key.
    static QString ownerOf(QWidget *widget)
    {
        for (QWidget *at = widget; at; at = at->parentWidget()) {
            const QString name = at->objectName();
            if (name == QStringLiteral("today-goal-section") || name == QStringLiteral("today-tracked-time-section"))
                return name;
        }
        const QString name = widget->objectName();
        if (name == QStringLiteral("today-page") || name == QStringLiteral("today-page-content")
            || name == QStringLiteral("today-priority-dashboard") || name == QStringLiteral("today-goal-tile")
            || (name.isEmpty() && widget->findChild<QWidget *>(QStringLiteral("today-goal-section"))))
            return QStringLiteral("ancestor");
        return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
    }
};

// One page over the file with its data loaded, a timer running on task 1 and a weekly goal of
// 20 hours over its category.
struct LoadedToday {
    std::unique_ptr<AppDatabase> database;
    bench::ManualTimerTime time;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    TodayPage *page = nullptr;

    explicit LoadedToday(int tasks = kTodayBenchTasks)
        : database(bench::openPlannerFile(QStringLiteral("today-page-%1").arg(tasks)))
    {
        static std::set<int> filled;
        if (filled.insert(tasks).second)
            fillPlanner(*database, tasks);
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(*database), focusTimerEnvironmentProvider.bind(time.environment())});
        page = new TodayPage(*container, true);
        window = bench::showPage(page, QSize(1280, 1000));
        if (!bench::waitFor([&] { return loaded(); }))
            qFatal("the today page's values did not load");
        const auto plan = container->read(focusWeeklyPlanProvider).value();
        container->read(focusWeeklyGoalCommandsProvider)
            ->saveCurrent(plan.goal().copyWith({.targetSeconds = 20 * 3600, .categoryIds = std::vector<qint64>{1}}),
                          plan.goal(), true);
        // A run before this one may have left its session in the file, restored running.
        const auto timer = container->controller(focusTimerProvider);
        if (!timer->state().isRunning())
            timer->toggleTask(container->read(workspaceTasksProvider).value().front());
        bench::waitFor([&] { return loaded(); });
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    ~LoadedToday()
    {
        window.reset();
        container.reset();
        database->close();
    }

    bool loaded() const
    {
        return !container->read(workspaceTasksProvider).isLoading() && !container->read(routinesProvider).isLoading()
               && !container->read(focusTaskProvider).isLoading() && !container->read(allCategoriesProvider).isLoading()
               && !container->read(routineTodayCompletionCountsProvider).isLoading()
               && !container->read(routineTodayDurationSecondsProvider).isLoading()
               && !container->read(focusTimeSnapshotProvider).isLoading()
               && !container->read(focusWeeklyPlanProvider).isLoading()
               && !container->read(creatorWorkspaceSummaryProvider).isLoading();
    }
};

void BM_PageBuild(benchmark::State &state)
{
    LoadedToday loaded; // keeps every value watched, so a new page builds from loaded values
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    frame.resize(1280, 1000);
    frame.show();
    qint64 buildNs = 0, paintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        part.start();
        auto *page = new TodayPage(*loaded.container, true);
        column->addWidget(page);
        buildNs += part.nsecsElapsed();
        part.start();
        frame.repaint();
        paintNs += part.nsecsElapsed();
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["build_ms"] = double(buildNs) / perIteration;
    state.counters["paint_ms"] = double(paintNs) / perIteration;
}

void BM_TimerTick(benchmark::State &state)
{
    LoadedToday loaded(int(state.range(0)));
    PaintCounter counter;
    const auto watchAll = [&] {
        for (QWidget *widget : loaded.window->findChildren<QWidget *>())
            widget->installEventFilter(&counter);
    };
    watchAll();
    for (int warm = 0; warm < 3; ++warm) {
        loaded.time.advanceSecond();
        QCoreApplication::processEvents();
    }
    watchAll(); // the tracked-time rows built meanwhile
    counter.painted = counter.outside = 0;
    counter.pixels = 0;
    counter.names.clear();
    qint64 slowestNs = 0;
    QElapsedTimer tick;
    for (auto _ : state) {
        tick.start();
        loaded.time.advanceSecond();
        QCoreApplication::processEvents(); // the queued repaint of what changed
        slowestNs = std::max(slowestNs, tick.nsecsElapsed());
    }
    state.counters["slowest_ms"] = double(slowestNs) / 1e6;
    state.counters["painted"] = double(counter.painted) / double(state.iterations());
    state.counters["painted_kpx"] = double(counter.pixels) / 1e3 / double(state.iterations());
    state.counters["outside"] = double(counter.outside) / double(state.iterations());
    QStringList names(counter.names.begin(), counter.names.end());
    fprintf(stderr, "painted per tick, by owner: %s\n", qPrintable(names.join(QStringLiteral(", "))));
}

void BM_CompletedTaskRebuild(benchmark::State &state)
{
    LoadedToday loaded;
    const auto commands = loaded.container->read(taskCommandsProvider);
    auto *count = loaded.window->findChild<QWidget *>(QStringLiteral("today-tasks-section"))
                      ->findChild<QLabel *>(QStringLiteral("today-list-count"));
    bool complete = true;
    qint64 commandNs = 0, repaintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        const QString before = count->text();
        part.start();
        commands->setStatus(2, complete ? TaskStatus::completed : TaskStatus::active);
        commandNs += part.nsecsElapsed();
        if (!bench::waitFor([&] { return count->text() != before; }))
            state.SkipWithError("the page did not show the change");
        part.start();
        loaded.window->repaint();
        repaintNs += part.nsecsElapsed();
        complete = !complete;
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["command_ms"] = double(commandNs) / perIteration;
    state.counters["repaint_ms"] = double(repaintNs) / perIteration;
}

BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletedTaskRebuild)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // The tick at each size, the sizes taken in turn three times over.
    for (int round = 0; round < 3; ++round) {
        for (const int tasks : {kTodayBenchTasks / 10, kTodayBenchTasks, kTodayBenchTasks * 10})
            benchmark::RegisterBenchmark("BM_TimerTick", BM_TimerTick)->Arg(tasks)->Unit(benchmark::kMillisecond);
    }
    return bench::runOffscreenPageBenchmarks(argc, argv);
}
