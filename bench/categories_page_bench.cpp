// The categories page over 2,000 categories (100 at the top, 950 under them, 950 a level
// deeper) and 100,000 category time records over the year before today, shown 1,400 × 1,000
// offscreen in the light theme in its two-lane layout.
//
// BM_PageBuild: the page built from loaded values (the tree flattened, the totals aggregated,
// the cards laid out in lanes) and painted once.
// BM_TimerTick: one second of a running timer on a category two levels down, from the ticker's
// tick to the repainted cards. Counted per tick: the cards painted (`cards`: the category and
// its two ancestors, when they are on screen).
#include "manual_timer_time.h"
#include "page_bench_support.h"
#include "planner_bench_file.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "features/categories/categories_page.h"
#include "features/categories/category_tree_view.h"
#include "services/focus_timer/focus_timer_controller.h"

#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

constexpr qint64 kTimedCategory = 1100; // under 150, which is under 8

void fillPlanner(AppDatabase &database)
{
    const auto numbers = [](int count) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
    };
    database.exclusive([&](SqlConnection &db) {
        db.execute(numbers(2000) + QStringLiteral(
                                       "INSERT INTO categories (id, name, parent_id, created_at, sort_order, priority) "
                                       "SELECT i, 'Kategori ' || i, CASE WHEN i <= 100 THEN NULL "
                                       "WHEN i <= 1050 THEN 1 + (i - 101) / 19 ELSE i - 950 END, "
                                       "'2023-01-01T00:00:00.000Z', i, 1 + i % 5 FROM n"));
        db.execute(numbers(100000) + QStringLiteral(
                                         "INSERT INTO category_time_entries (category_id, started_at, ended_at, "
                                         "duration_seconds) SELECT 1 + i % 2000, "
                                         "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (1 + i % 365) || ' days'), "
                                         "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (1 + i % 365) || ' days', "
                                         "'+20 minutes'), 1200 FROM n"));
    });
}

// Counts the cards a paint draws, by handing each to the page's own delegate.
class CountingDelegate : public QStyledItemDelegate {
public:
    explicit CountingDelegate(QAbstractItemDelegate *painter) : _painter(painter) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++cards;
        _painter->paint(painter, option, index);
    }
    mutable qint64 cards = 0;

private:
    QAbstractItemDelegate *_painter;
};

struct LoadedCategories {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("categories-page"));
    bench::ManualTimerTime time;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    CategoriesPage *page = nullptr;

    LoadedCategories()
    {
        static bool filled = false;
        if (!filled) {
            fillPlanner(*database);
            filled = true;
        }
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(*database), focusTimerEnvironmentProvider.bind(time.environment())});
        page = new CategoriesPage(*container);
        window = bench::showPage(page, QSize(1400, 1000));
        if (!bench::waitFor([&] { return loaded(); }))
            qFatal("the categories page's values did not load");
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    ~LoadedCategories()
    {
        window.reset();
        container.reset();
        database->close();
    }

    bool loaded() const
    {
        return container->read(categoriesProvider).hasValue() && container->read(categoryUsageCountsProvider).hasValue()
               && container->read(focusTimeSnapshotProvider).hasValue();
    }
    CategoryTreeView *tree() const { return window->findChild<CategoryTreeView *>(QStringLiteral("category-tree")); }
};

void BM_PageBuild(benchmark::State &state)
{
    LoadedCategories loaded; // keeps every value watched, so a new page builds from loaded values
    bench::measurePageBuild(state, QSize(1400, 1000), [&] { return new CategoriesPage(*loaded.container); });
}

void BM_TimerTick(benchmark::State &state)
{
    LoadedCategories loaded;
    const auto timer = loaded.container->controller(focusTimerProvider);
    if (!timer->state().isRunning()) {
        for (const Category &category : loaded.container->read(categoriesProvider).value())
            if (category.id() == kTimedCategory)
                timer->toggleCategory(category);
    }
    CategoryTreeView *tree = loaded.tree();
    tree->scrollTo(tree->treeModel()->index(*tree->treeModel()->tree().rowOf(kTimedCategory)));
    auto *counting = new CountingDelegate(tree->itemDelegate());
    counting->setParent(tree);
    tree->setItemDelegate(counting);
    for (int warm = 0; warm < 3; ++warm) {
        loaded.time.advanceSecond();
        QCoreApplication::processEvents();
    }
    counting->cards = 0;
    qint64 slowestNs = 0;
    QElapsedTimer tick;
    for (auto _ : state) {
        tick.start();
        loaded.time.advanceSecond();
        QCoreApplication::processEvents(); // the queued repaint of the cards that changed
        slowestNs = std::max(slowestNs, tick.nsecsElapsed());
    }
    state.counters["slowest_ms"] = double(slowestNs) / 1e6;
    state.counters["cards"] = double(counting->cards) / double(state.iterations());
}

BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
