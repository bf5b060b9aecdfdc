// The calendar page over 10,000 tasks planned across 400 days, 2,000 budget entries and 500
// dated content ideas, shown 1,400 × 1,000 offscreen in the light theme, its clock on
// 15 March 2025.
//
// BM_MonthBuild: the page built, switched to the month and shown with its loaded events (the
// read on the container's worker thread in the wall time only), then painted once.
// BM_NextMonth: "Sonraki" on the month until the next month's grid is painted, its read
// included.
#include "page_bench_support.h"
#include "planner_bench_file.h"
#include "features/calendar/calendar_month_view.h"
#include "features/calendar/calendar_page.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"

#include <QAbstractButton>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

// Noon on a fixed day, so the month on screen does not depend on the date of the run. The expected
// months below, March and April 2025, follow from it.
const Instant kNow = Instant::local(2025, 3, 15, 12);

// The three date ranges all cover March and April 2025, the two months the benchmarks show, so
// both grids have events of every kind.
void fillCalendar(AppDatabase &database)
{
    database.exclusive([&](SqlConnection &db) {
        // Spread over 400 days from 1 November 2024 to 5 December 2025, this gives 25 tasks a day,
        // or 775 in March.
        db.execute(bench::numbersUpTo(10000)
                   + QStringLiteral("INSERT INTO tasks (title, status, planned_date, created_at, updated_at) "
                                    "SELECT 'Görev ' || i, CASE WHEN i % 7 = 0 THEN 'completed' ELSE 'active' END, "
                                    "date('2024-11-01', '+' || (i % 400) || ' days'), '2024-01-01T00:00:00.000', "
                                    "'2024-01-01T00:00:00.000' FROM n"));
        // These cover 180 days, from 1 January to 29 June 2025, with eleven or twelve entries a
        // day.
        db.execute(bench::numbersUpTo(2000)
                   + QStringLiteral("INSERT INTO budget_entries (entry_type, title, amount_minor, category, entry_date, "
                                    "created_at) SELECT CASE WHEN i % 10 = 0 THEN 'income' ELSE 'expense' END, "
                                    "'Kayıt ' || i, 100 + i, 'Genel', "
                                    "strftime('%Y-%m-%dT%H:%M:%f', '2025-01-01', '+' || (i % 180) || ' days'), "
                                    "'2025-01-01T00:00:00.000' FROM n"));
        db.execute(bench::numbersUpTo(500)
                   + QStringLiteral("INSERT INTO creator_content_ideas (title, planned_date, created_at) "
                                    "SELECT 'Fikir ' || i, strftime('%Y-%m-%dT%H:%M:%f', '2025-01-01', '+' || (i % 180) "
                                    "|| ' days'), '2025-01-01T00:00:00.000' FROM n"));
        // Gathers the statistics SQLite's planner uses to choose indexes. It has to follow the
        // inserts, as it describes the rows present when it runs.
        db.execute(QStringLiteral("ANALYZE"));
    });
}

// The order of the members matters: the container is declared after the database it reads from, so
// it is destroyed first.
struct CalendarBench {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("calendar-page"));
    std::unique_ptr<ProviderContainer> container;

    CalendarBench()
    {
        // Both benchmarks construct this, and the library may enter each more than once. The flag
        // keeps the rows from being inserted again and the days from growing fuller.
        static bool filled = false;
        if (!filled) {
            fillCalendar(*database);
            filled = true;
        }
        bench::useLightTheme();
        FocusTimerEnvironment environment;
        // Only the clock is replaced; the environment's other fields keep their defaults.
        environment.clock = [] { return kNow; };
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderBinding>{appDatabaseBinding(*database), focusTimerEnvironmentProvider.bind(environment)});
    }
};

// Whether the grid of the month of `first` is on screen, so its events have arrived.
bool showsMonth(const QWidget &window, const Instant &first)
{
    // A month's grid may begin with days of the month before, so its first day is compared with
    // the start of the visible range and not with `first` itself.
    const Instant start = calendarVisibleRange(CalendarViewMode::month, first).start();
    // A grid that exists but is hidden does not count. With no match the caller's wait simply goes
    // on.
    for (const CalendarMonthGrid *grid : window.findChildren<CalendarMonthGrid *>())
        if (grid->isVisible() && grid->firstDay() == start)
            return true;
    return false;
}

// `key` is the button's object name. The button must exist in the window, since the search result
// is used without a check.
void clickButton(QWidget &window, const QString &key)
{
    window.findChild<QAbstractButton *>(key)->click();
}

void BM_MonthBuild(benchmark::State &state)
{
    CalendarBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the events an earlier iteration loaded, so every build pays for its own read. It
        // is done with the clock stopped, as it is preparation.
        bench.container->invalidate(calendarEventsProvider);
        state.ResumeTiming();
        auto window = bench::showPage(new CalendarPage(*bench.container, [](const CalendarEvent &) {}), QSize(1400, 1000));
        clickButton(*window, QStringLiteral("calendar-mode-month"));
        // The read finishes on another thread, so the page has to keep handling events until the
        // March grid appears; that waiting is part of the figure.
        if (!bench::waitFor([&] { return showsMonth(*window, Instant::local(2025, 3, 1)); }))
            state.SkipWithError("the month did not load");
        window->repaint();
        // Destroying the window is not part of a build, and the events it leaves queued are
        // handled here so they do not run in the next iteration's time.
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_NextMonth(benchmark::State &state)
{
    CalendarBench bench;
    auto window = bench::showPage(new CalendarPage(*bench.container, [](const CalendarEvent &) {}), QSize(1400, 1000));
    clickButton(*window, QStringLiteral("calendar-mode-month"));
    // Lets March finish loading before the loop, so the first timed click starts from a settled
    // month.
    bench::waitFor([&] { return showsMonth(*window, Instant::local(2025, 3, 1)); });
    int step = 0;
    for (auto _ : state) {
        // Even steps go forward to April and odd ones back to March. Going only forward would soon
        // leave the filled dates and time empty months.
        const bool forward = step++ % 2 == 0;
        state.PauseTiming();
        // Without this, the later steps could return to a month whose events are already loaded,
        // and the read would vanish from the time.
        bench.container->invalidate(calendarEventsProvider);
        state.ResumeTiming();
        clickButton(*window, forward ? QStringLiteral("calendar-next") : QStringLiteral("calendar-previous"));
        if (!bench::waitFor([&] { return showsMonth(*window, Instant::local(2025, forward ? 4 : 3, 1)); }))
            state.SkipWithError("the next month did not load");
        window->repaint();
    }
}

} // namespace

// Wall time is what is reported and what sets the iteration count, because the read on the worker
// thread does not show in the main thread's CPU time.
BENCHMARK(BM_MonthBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
