// The budget page over one month of 2,000 entries (in 50 categories, every tenth an income),
// 20 subscriptions and 10,000 entries in the fourteen months before it, shown 1,400 × 1,000 offscreen in
// the light theme.
//
// BM_MonthBuild: the page built from the loaded month (the figures, the category sections, the
// subscriptions and the first 40 tiles) and painted once.
// BM_AddedEntry: one entry added to the month through the command until the page shows the new
// count: the command's write, the reload of the budget providers on the container's worker
// thread (in the wall time only) and the page's rebuild; the command's share (`command_ms`) and
// the window's repaint (`repaint_ms`) apart.
#include "page_bench_support.h"
#include "planner_bench_file.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "features/budget/budget_page.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"

#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

// The month each part of this benchmark agrees on: the rows dated from 2025-03-01, the providers
// keyed by month and the entry added on 14 March. Moving it alone would leave the page on a month
// without its 2,000 entries.
const Instant kMonth = Instant::local(2025, 3, 1);

void fillBudget(AppDatabase &database)
{
    // The counter starts at 0 and stops at `count - 1`, so numbers(2000) puts 1999 in the
    // condition and yields the 2,000 values 0 to 1999.
    const auto numbers = [](int count) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count - 1);
    };
    database.exclusive([&](SqlConnection &db) {
        // The offset of 0 to 30 days keeps each row inside March. Incomes are the multiples of 10,
        // which also fixes their categories: they fall only in Kategori 0, 10, 20, 30 and 40, and
        // those five hold no expense. Each of the 50 categories gets 40 entries.
        db.execute(numbers(2000) + QStringLiteral(
                                       "INSERT INTO budget_entries (entry_type, title, amount_minor, category, entry_date, "
                                       "created_at) SELECT CASE WHEN i % 10 = 0 THEN 'income' ELSE 'expense' END, "
                                       "'Kayıt ' || i, 100 + i, 'Kategori ' || (i % 50), "
                                       "strftime('%Y-%m-%dT%H:%M:%f', '2025-03-01', '+' || (i % 31) || ' days'), "
                                       "'2025-03-01T00:00:00.000' FROM n"));
        // Offsets run from 0 to 419 days, so the last of these falls on 23 February 2025: they
        // weigh on the all-time totals without adding to the month's entries.
        db.execute(numbers(10000) + QStringLiteral(
                                        "INSERT INTO budget_entries (entry_type, title, amount_minor, category, entry_date, "
                                        "created_at) SELECT 'expense', 'Eski ' || i, 250, 'Kategori ' || (i % 50), "
                                        "strftime('%Y-%m-%dT%H:%M:%f', '2024-01-01', '+' || (i % 420) || ' days'), "
                                        "'2024-01-01T00:00:00.000' FROM n"));
        // With i from 0 to 19, seven subscriptions are yearly and thirteen monthly, and the three
        // where i is 0, 7 or 14 are inactive.
        db.execute(numbers(20) + QStringLiteral(
                                     "INSERT INTO budget_subscriptions (name, amount_minor, billing_cycle, next_billing_date, "
                                     "category, is_active, created_at) SELECT 'Abonelik ' || i, 1000 + i, "
                                     "CASE WHEN i % 3 = 0 THEN 'yearly' ELSE 'monthly' END, '2025-03-15T00:00:00.000', "
                                     "'Kategori ' || (i % 50), i % 7 <> 0, '2025-01-01T00:00:00.000' FROM n"));
        // The names match the text the entries carry in `category`. A row that would break a
        // uniqueness constraint is skipped instead of failing the whole fill.
        db.execute(numbers(50) + QStringLiteral("INSERT OR IGNORE INTO budget_categories (name, normalized_name, created_at, "
                                                "updated_at) SELECT 'Kategori ' || i, 'kategori ' || i, "
                                                "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n"));
    });
}

// Everything one benchmark run needs, ready once the constructor returns: the database filled, the
// month's values loaded and the page on screen. The container reads through the database and the
// page through the container, so they are made in that order and torn down in reverse.
struct LoadedBudget {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("budget-page"));
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    BudgetPage *page = nullptr;

    LoadedBudget()
    {
        // The flag lasts for the process, while a benchmark function may be entered several times
        // as the library settles its iteration count. Filling on each entry would double the month
        // to 4,000 entries on the second. It relies on each open under this name reaching the same
        // data.
        static bool filled = false;
        if (!filled) {
            fillBudget(*database);
            filled = true;
        }
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(*database)});
        page = new BudgetPage(*container, std::nullopt, kMonth);
        window = bench::showPage(page, QSize(1400, 1000));
        // The values arrive from a worker thread, so the page is first shown without them. A run
        // that timed a half-loaded page would give a meaningless figure, hence the abort instead
        // of a skipped benchmark.
        if (!bench::waitFor([&] { return loaded(); }))
            qFatal("the budget page's values did not load");
        // The last value's arrival can leave layout and paint events queued. A few rounds here
        // keep them out of the first timed iteration.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    // The members would be destroyed in this order anyway, but only after this body has run. The
    // explicit resets make sure that the page and the container are gone before the database is
    // closed.
    ~LoadedBudget()
    {
        window.reset();
        container.reset();
        database->close();
    }

    bool loaded() const
    {
        // The month providers must be asked with the same kMonth the page was given, otherwise
        // this would wait for values of another month.
        return container->read(budgetEntriesProvider(kMonth)).hasValue()
               && container->read(budgetAllTimeTotalsProvider).hasValue()
               && container->read(budgetSubscriptionsProvider).hasValue()
               && container->read(budgetCategoriesProvider).hasValue()
               && container->read(budgetCategorySpendingProvider(kMonth)).hasValue()
               && container->read(budgetCategoryIncomeProvider(kMonth)).hasValue();
    }
    // The summary's entry count.
    QString count() const
    {
        // The cell is found by its visible label, so a change to that wording has to be repeated
        // here.
        for (const SummaryStripCell *cell : window->findChild<SummaryStrip *>(QStringLiteral("budget-summary"))->cells())
            if (cell->labelText()->text() == QStringLiteral("Kayıt"))
                return cell->valueText()->text();
        // With no matching cell the text is empty both before and after a save, so BM_AddedEntry
        // would see no change and report an error.
        return {};
    }
};

void BM_MonthBuild(benchmark::State &state)
{
    LoadedBudget loaded; // keeps the month's values watched, so a new page builds from them
    bench::measurePageBuild(state, QSize(1400, 1000),
                            [&] { return new BudgetPage(*loaded.container, std::nullopt, kMonth); });
}

void BM_AddedEntry(benchmark::State &state)
{
    LoadedBudget loaded;
    const auto commands = loaded.container->read(budgetCommandsProvider);
    // Sums over all iterations, in nanoseconds; they become averages only after the loop.
    qint64 commandNs = 0, repaintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        // Taken before the command, since the wait below recognises the new entry only by this
        // text changing.
        const QString before = loaded.count();
        part.start();
        // The date lies inside kMonth, so the month's count has to rise. Each iteration leaves its
        // entry behind, so the month grows by one row every time.
        commands->saveEntry(BudgetEntry(BudgetEntryFields{.type = BudgetEntryType::expense,
                                                          .title = QStringLiteral("Yeni"),
                                                          .amountMinor = 990,
                                                          .category = QStringLiteral("Kategori 3"),
                                                          .entryDate = Instant::local(2025, 3, 14),
                                                          .createdAt = Instant::now()}));
        // Read before the wait starts, so this part covers the command's call alone. The reload
        // and rebuild that follow count in the iteration's time but in neither counter.
        commandNs += part.nsecsElapsed();
        if (!bench::waitFor([&] { return loaded.count() != before; }))
            state.SkipWithError("the page did not show the new entry");
        part.start();
        // repaint() paints before it returns, where update() would only queue the work and leave
        // the stopwatch almost nothing to measure.
        loaded.window->repaint();
        repaintNs += part.nsecsElapsed();
    }
    // Nanoseconds to milliseconds and total to average in one divisor: 40,000,000 ns over 20
    // iterations is 40,000,000 / 20,000,000 = 2 ms.
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["command_ms"] = double(commandNs) / perIteration;
    state.counters["repaint_ms"] = double(repaintNs) / perIteration;
}

BENCHMARK(BM_MonthBuild)->Unit(benchmark::kMillisecond);
// The count is fixed because every iteration enlarges the month: 20 of them add 1% to its 2,000
// entries, while a count chosen by the library could change the size being measured.
BENCHMARK(BM_AddedEntry)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
