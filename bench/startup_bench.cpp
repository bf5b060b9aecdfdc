// The window's start-up over a file of 10,000 tasks: from the start of the stopwatch (the
// program's first action) until the end of the first frame of the workspace, the figure the
// start-up reports as its start-up time. Each iteration opens the file afresh in a new
// start-up, offscreen. BM_TabSwitch selects the other of two open tabs and runs the event
// loop until the window has painted it.
#include "planner_bench_file.h"
#include "app/startup/desktop_startup.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "ui/workspace/desktop_windows_host.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTasks = 10000;

QString plannerFile()
{
    static const QString folder = [] {
        auto database = bench::openPlannerFile(u"startup"_s);
        database->exclusive([](SqlConnection &db) {
            db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO tasks (title, status, created_at, updated_at, sort_order) "
                       "SELECT 'Görev ' || i, 'active', '2026-01-01T09:00:00.000', '2026-01-01T09:00:00.000', i FROM n"_s,
                       {kTasks});
        });
        database->close();
        return QString::fromLocal8Bit(qgetenv("ORVEL_DATA_DIR"));
    }();
    return folder;
}

void runUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the start-up until the workspace has painted its first frame; whether it did.
bool startWorkspace(DesktopStartup &startup, const StartupStopwatch &stopwatch)
{
    startup.start();
    runUntil([&] { return stopwatch.elapsed().has_value(); });
    return stopwatch.elapsed().has_value();
}

void BM_StartupToFirstWorkspaceFrame(benchmark::State &state)
{
    qputenv("ORVEL_DATA_DIR", plannerFile().toLocal8Bit());
    QTemporaryDir logs;
    LocalDiagnostics diagnostics([&] { return logs.path(); });
    double total = 0;
    for (auto _ : state) {
        StartupStopwatch stopwatch;
        stopwatch.start();
        AppDatabase database(DatabaseMigrations::schema());
        {
            DesktopStartup startup(database, buildRootView, diagnostics, stopwatch);
            if (!startWorkspace(startup, stopwatch))
                state.SkipWithError("the workspace never painted");
            else
                total += double(stopwatch.elapsed()->count());
        }
        database.close();
    }
    state.counters["startup_ms"] = benchmark::Counter(total / 1000.0 / double(state.iterations()));
}

void BM_TabSwitch(benchmark::State &state)
{
    qputenv("ORVEL_DATA_DIR", plannerFile().toLocal8Bit());
    QTemporaryDir logs;
    LocalDiagnostics diagnostics([&] { return logs.path(); });
    StartupStopwatch stopwatch;
    stopwatch.start();
    AppDatabase database(DatabaseMigrations::schema());
    {
        DesktopStartup startup(database, buildRootView, diagnostics, stopwatch);
        auto *host = startWorkspace(startup, stopwatch) ? startup.window()->findChild<DesktopWindowsHost *>() : nullptr;
        if (!host) {
            state.SkipWithError("no windows host");
            return;
        }
        DesktopWorkspaceController &controller = host->controller();
        const int first = controller.activeTab(0)->id();
        controller.openSection(WorkspaceSection::focus, 0, 0);
        const int second = controller.activeTab(0)->id();
        bool toFirst = true;
        for (auto _ : state) {
            controller.selectTab(toFirst ? first : second);
            startup.window()->repaint();
            QCoreApplication::processEvents();
            toFirst = !toFirst;
        }
    }
    database.close();
}

BENCHMARK(BM_StartupToFirstWorkspaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace orvel

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
