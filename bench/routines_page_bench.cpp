// The routines page over 200 routines, each with a completion on every day of the last year
// (73,000 days) and a timer record a week, shown 1,280 × 1,000 offscreen in the light theme in
// the advanced view (a heatmap per card), against a frame budget of 16 ms.
//
// BM_PageBuild: the page opened on the file until it lists its cards (the reads on the container's
// worker thread included, since no other view keeps the values), and painted once: its first
// frame. `ui_ms` is the UI thread's CPU time of it, `cards_built` how many of the 200 cards that
// frame made; `counts_ms` the time after it until the cards built by then show their completions.
// BM_CompletionToRepaintedCard: a repetition added on the first card (and taken back on the
// next iteration) until that card shows the new count: the command's write (`command_ms`), the
// reload of the routine views on the container's worker thread (in the wall time only), the
// page's and the cards' rebuild and the repaint of the card (`repaint_ms`); `ui_ms` is the UI
// thread's share of the wait, the time the page spent in its own work.
// BM_HeatmapHover: the pointer moved onto another day of a heatmap, to the processed event.
#include "planner_bench_file.h"
#include "page_bench_support.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "application/routines/routine_commands.h"
#include "features/routines/card/routine_card.h"
#include "features/routines/card/routine_heatmap.h"
#include "features/routines/routines_page.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

using namespace orvel;

namespace {

constexpr int kRoutines = 200;

void fillRoutines(AppDatabase &database)
{
    const auto numbers = bench::numbersUpTo;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    database.exclusive([&](SqlConnection &db) {
        db.execute(numbers(kRoutines)
                   + QStringLiteral("INSERT INTO routines (id, title, created_at, completion_target, completion_target_history) "
                                    "SELECT i + 1, 'Rutin ' || (i + 1), '2023-01-01T00:00:00.000', 1 + i % 4, '[]' FROM n"));
        db.execute(numbers(kRoutines * 365)
                   + QStringLiteral("INSERT INTO routine_completions (routine_id, date, completed_at, completion_count) "
                                    "SELECT 1 + i / 365, date(?1, '-' || (1 + i % 365) || ' days'), "
                                    "'2024-01-01T09:00:00.000', 1 + i % 3 FROM n"),
                   {today});
        db.execute(numbers(kRoutines * 52)
                   + QStringLiteral("INSERT INTO routine_time_entries (routine_id, started_at, ended_at, duration_seconds) "
                                    "SELECT 1 + i / 52, strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (1 + 7 * (i % 52)) || ' days', '+8 hours'), "
                                    "strftime('%Y-%m-%dT%H:%M:%fZ', ?1, '-' || (1 + 7 * (i % 52)) || ' days', '+8 hours', '+20 minutes'), "
                                    "1200 FROM n"),
                   {today});
        db.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('routine_advanced_mode', '1')"));
    });
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct LoadedRoutines {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("routines-page"));
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;

    LoadedRoutines()
    {
        static bool filled = false;
        if (!filled) {
            fillRoutines(*database);
            filled = true;
        }
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(*database)});
        window = std::make_unique<QWidget>();
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        window->resize(1280, 1000);
        window->show();
    }
    ~LoadedRoutines()
    {
        window.reset();
        container.reset();
        database->close();
    }

    RoutinesPage *showPage()
    {
        auto *page = new RoutinesPage(*container, false);
        column->addWidget(page);
        if (!bench::waitFor([&] { return listed(page); }))
            qFatal("the routines page's values did not load");
        return page;
    }
    // The page once its deferred layout, paint and loads have run for a second, so a timed
    // change pays only for itself.
    RoutinesPage *showSettledPage()
    {
        RoutinesPage *page = showPage();
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return page;
    }
    bool listed(QWidget *page) const
    {
        return !container->read(routinesProvider).isLoading() && !container->read(routineHeatmapTimeEntriesProvider).isLoading()
               && !container->read(routineTasksProvider).isLoading() && !container->read(categoriesProvider).isLoading()
               && !cards(page).empty();
    }
    // The card type has no meta-object, so findChildren<RoutineCard *> would match every widget.
    static std::vector<const RoutineCard *> cards(QWidget *page)
    {
        std::vector<const RoutineCard *> found;
        for (QWidget *widget : page->findChildren<QWidget *>())
            if (const auto *card = dynamic_cast<const RoutineCard *>(widget))
                found.push_back(card);
        return found;
    }
};

void BM_PageBuild(benchmark::State &state)
{
    LoadedRoutines loaded;
    qint64 paintNs = 0, countsNs = 0;
    double uiMs = 0;
    std::size_t built = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        const double cpuBefore = threadCpuMs();
        RoutinesPage *page = loaded.showPage();
        part.start();
        loaded.window->repaint();
        paintNs += part.nsecsElapsed();
        uiMs += threadCpuMs() - cpuBefore;
        state.PauseTiming();
        const std::vector<const RoutineCard *> first = LoadedRoutines::cards(page);
        built = first.size();
        part.start();
        if (!bench::waitFor([&] {
                return std::ranges::all_of(first, [](const RoutineCard *card) { return card->facts().activeDays != 0; });
            }))
            state.SkipWithError("the cards did not show their completions");
        countsNs += part.nsecsElapsed();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["paint_ms"] = double(paintNs) / perIteration;
    state.counters["counts_ms"] = double(countsNs) / perIteration;
    state.counters["ui_ms"] = uiMs / double(state.iterations());
    state.counters["cards_built"] = double(built);
}

void BM_CompletionToRepaintedCard(benchmark::State &state)
{
    LoadedRoutines loaded;
    RoutinesPage *page = loaded.showSettledPage();
    const auto commands = loaded.container->read(routineCommandsProvider);
    auto *card = page->findChild<RoutineCard *>(QStringLiteral("routine-card-1"));
    bool add = true;
    qint64 commandNs = 0, repaintNs = 0;
    double uiMs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        const qint64 before = card->facts().dayCount;
        part.start();
        commands->changeCompletion(1, Instant::now(), add);
        commandNs += part.nsecsElapsed();
        const double cpuBefore = threadCpuMs();
        if (!bench::waitFor([&] { return card->facts().dayCount != before; }))
            state.SkipWithError("the card did not show the change");
        uiMs += threadCpuMs() - cpuBefore;
        part.start();
        card->repaint();
        repaintNs += part.nsecsElapsed();
        add = !add;
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["command_ms"] = double(commandNs) / perIteration;
    state.counters["repaint_ms"] = double(repaintNs) / perIteration;
    state.counters["ui_ms"] = uiMs / double(state.iterations());
}

void BM_HeatmapHover(benchmark::State &state)
{
    LoadedRoutines loaded;
    RoutinesPage *page = loaded.showSettledPage();
    auto *canvas = page->findChild<RoutineHeatmapCanvas *>(QStringLiteral("routine-heatmap-canvas"));
    int column = 10;
    for (auto _ : state) {
        const QPointF at = canvas->grid().squareOf(column, 3).center();
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QCoreApplication::processEvents();
        column = column == 40 ? 10 : column + 1;
    }
}

BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompletionToRepaintedCard)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HeatmapHover)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
