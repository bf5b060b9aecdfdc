// The timer history page over 100,000 category records (one every 10 minutes back from
// 1 March 2025), shown 1,400 × 1,000 offscreen in the light theme.
//
// BM_FirstPage: the page built, its first page of 101 records read (on the container's worker
// thread, in the wall time only), its 100 cards laid out and painted once.
// BM_DeepPage: the page 90,000 records deep through its keyset cursor: the read through the
// history provider, the model filled and the list of its cards painted.
#include "page_bench_support.h"
#include "planner_bench_file.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "features/timer/timer_history_list.h"
#include "features/timer/timer_history_page.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

// BM_DeepPage starts behind record 90,000 and expects a full page, so this must stay at 90,100 or
// more.
constexpr int kRecords = 100000;

// Filled on the first call and kept open until the program ends, so both benchmarks read the same
// records and the fill runs once.
AppDatabase &historyFile()
{
    static std::unique_ptr<AppDatabase> database = [] {
        auto file = bench::openPlannerFile(QStringLiteral("timer-history-page"));
        file->exclusive([](SqlConnection &db) {
            db.execute(QStringLiteral("INSERT INTO categories (name, created_at) VALUES ('İş', '2024-01-01T00:00:00.000Z')"));
            // i counts from 0, so every record has its own start time and lasts 5 of its 10
            // minutes: i = 3 starts 30 minutes before midnight, at 23:30 on 28 February, and ends
            // at 23:35, which agrees with the stored 300 seconds.
            db.execute(bench::numbersUpTo(kRecords)
                       + QStringLiteral("INSERT INTO category_time_entries (category_id, started_at, ended_at, "
                                        "duration_seconds, note) SELECT 1, "
                                        "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', (-i * 10) || ' minutes'), "
                                        "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', (5 - i * 10) || ' minutes'), "
                                        "300, 'not ' || (i % 4) FROM n"));
            // Run after the inserts, so SQLite's planner statistics describe the full table.
            db.execute(QStringLiteral("ANALYZE"));
        });
        return file;
    }();
    return *database;
}

// Null as long as the window has no child of that name, so callers test the result before using
// it.
FittedListView *historyList(const QWidget &window)
{
    return window.findChild<FittedListView *>(QStringLiteral("timer-history-list"));
}

void BM_FirstPage(benchmark::State &state)
{
    ProviderContainer container({appDatabaseBinding(historyFile())});
    bench::useLightTheme();
    for (auto _ : state) {
        state.PauseTiming();
        // The container outlives the iterations; without this a page could show the history
        // already read by the one before it.
        container.invalidate(timerHistoryProvider);
        state.ResumeTiming();
        auto window = bench::showPage(createTimerHistoryScreen(container), QSize(1400, 1000));
        if (!bench::waitFor([&] { return historyList(*window) && historyList(*window)->model()->rowCount() == 100; }))
            state.SkipWithError("the first page did not load");
        window->repaint();
        // Teardown stays out of the timing, and the events it leaves behind are handled here
        // instead of in the next timed build.
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_DeepPage(benchmark::State &state)
{
    AppDatabase &database = historyFile();
    ProviderContainer container({appDatabaseBinding(database)});
    bench::useLightTheme();
    // Skips the 89,999 newest records, so the row is the 90,000th and the page behind it begins
    // with the 90,001st.
    const SqlRow row = database.read([](SqlConnection &db) {
        return db.query(QStringLiteral("SELECT started_at, id FROM category_time_entries ORDER BY started_at DESC, id DESC "
                                       "LIMIT 1 OFFSET 89999"))
            .front();
    });
    // The record type completes the cursor; it is a constant here because the file holds category
    // records only.
    const TimerHistoryFilter filter{
        .limit = 101,
        .cursor = TimerHistoryCursor(row.text(QStringLiteral("started_at")), row.integer(QStringLiteral("id")),
                                     QStringLiteral("category"))};
    auto *model = new TimerHistoryModel;
    auto window = bench::showPage(createTimerHistoryList(model, [](int, int) {}), QSize(1400, 1000));
    // The window now owns the model and deletes it with its other children.
    model->setParent(window.get());
    for (auto _ : state) {
        state.PauseTiming();
        container.invalidate(timerHistoryProvider);
        state.ResumeTiming();
        const auto member = timerHistoryProvider(filter);
        // Held to the end of the iteration, so the value stays watched through the wait and the
        // read below; the callback is empty because the wait polls the state itself.
        const ProviderSubscription watching = container.listen(member, [](const auto &) {});
        bench::waitFor([&] { return !container.read(member).isLoading(); });
        const auto page = container.read(member);
        std::vector<TimerHistoryCard> cards;
        for (const TimerHistoryEntry &entry : page.value())
            cards.push_back({entry});
        // The read asks for 101 records but the list shows 100, so the last card is dropped; the
        // size test keeps begin() + 100 within a shorter page.
        if (cards.size() > 100)
            cards.erase(cards.begin() + 100, cards.end());
        model->setCards(std::move(cards), false);
        window->repaint();
        if (model->rowCount() != 100)
            state.SkipWithError("expected a full page");
    }
}

} // namespace

// Wall time decides the iteration count and the reported rate, since the main thread's CPU time
// leaves out the read on the worker thread.
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
