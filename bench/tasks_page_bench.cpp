// The tasks page over 10,000 tasks (1,000 roots with nine subtasks each, in 50 categories; every
// fifth task completed), shown 1,400 × 900 offscreen in the light theme, as a frame budget of
// 16 ms asks. Each path ends with the list laid out and painted, as the next frame shows it: a
// new build only schedules the list's layout, and a paint does not run it.
//
// BM_BuildRows: the page's rows of one build, from a loaded task list seen for the first time:
// the tree build (the shape of the list in page order; then visibility, metrics, sections and
// flat rows) handed to the tree view, the list laid out and repainted.
// BM_SearchKeystroke: one key typed into the search field (a letter, then its removal) to the
// repainted list: the page filters, rebuilds its rows over the shape it keeps, and the list is
// laid out and repainted.
// BM_CompletedTaskRepaint: a root's checkbox ticked (and unticked on the next iteration) until
// the event loop has painted the list that shows it (the root stays for its open subtasks). The
// wall time includes the reload of the task list on the container's worker thread; the CPU time
// is the UI thread's share (the command's write, the rebuild, the layout and the paint), which
// is what a frame waits for.
#include "page_bench_support.h"
#include "../tests/ui/widgets/widget_paint_counter.h"
#include "planner_bench_file.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "features/tasks/tree/task_tree_view.h"
#include "features/tasks/page/tasks_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

void fillTasks(AppDatabase &database)
{
    const QString numbers50 = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) ");
    const QString numbers10k =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) ");
    database.exclusive([&](SqlConnection &db) {
        db.execute(numbers50 + QStringLiteral("INSERT INTO categories (name, created_at, sort_order) "
                                              "SELECT 'Kategori ' || i, '2023-01-01T00:00:00.000Z', i FROM n"));
        // Ids 1 … 1,000 are the roots; task 1,000 + k has root 1 + k % 1,000.
        db.execute(numbers10k
                   + QStringLiteral("INSERT INTO tasks (id, title, status, created_at, updated_at, sort_order, parent_id, "
                                    "category_id, description) "
                                    "SELECT i + 1, 'Görev ' || (i + 1), CASE WHEN i % 5 = 4 THEN 'completed' ELSE 'active' END, "
                                    "'2024-01-01T09:00:00.000', '2024-01-01T09:00:00.000', i, "
                                    "CASE WHEN i >= 1000 THEN 1 + i % 1000 END, 1 + i % 50, 'Açıklama ' || i FROM n"));
    });
}

// What the next frame does with the list: its pending layout (asking for a row's place runs it,
// as the layout timer of the event loop would), then the paint.
void paintFrame(QAbstractItemView *list)
{
    if (list->model()->rowCount() > 0)
        list->visualRect(list->model()->index(0, 0));
    list->viewport()->repaint();
}

// One page over the file, shown, with its data loaded.
struct LoadedPage {
    std::unique_ptr<AppDatabase> database = bench::openPlannerFile(QStringLiteral("tasks-page"));
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<TasksPage> page;

    LoadedPage()
    {
        static bool filled = false;
        if (!filled) {
            fillTasks(*database);
            filled = true;
        }
        bench::useLightTheme();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(*database)});
        page = std::make_unique<TasksPage>(*container);
        page->resize(1400, 900);
        page->show();
        bench::waitFor([&] {
            return !container->read(taskWorkspaceViewProvider).isLoading() && !container->read(categoriesProvider).isLoading()
                   && !container->read(taskTimeTotalsProvider).isLoading()
                   && !container->read(creatorPlatformsProvider).isLoading();
        });
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    ~LoadedPage()
    {
        page.reset();
        container.reset();
        database->close();
    }

    QAbstractItemView *list() const { return page->treeView()->itemView(); }
};

void BM_BuildRows(benchmark::State &state)
{
    LoadedPage loaded;
    TaskTreeInputs inputs;
    inputs.tasks = std::make_shared<const std::vector<Task>>(loaded.container->read(taskWorkspaceViewProvider).value());
    inputs.categories = loaded.container->read(categoriesProvider).value();
    for (const Category &category : inputs.categories)
        inputs.categoryNames[*category.id()] = category.name();
    TaskTreeRowContext context;
    context.categories = inputs.categories;
    context.categoryNames = inputs.categoryNames;
    TaskTreeView *view = loaded.page->treeView();
    // The parts' shares, in milliseconds per iteration: the shape (the list in page order, made
    // once per loaded list), the rest of the build over it, the view's new rows with their layout,
    // and the paint.
    qint64 shapeNs = 0, treeNs = 0, viewNs = 0, paintNs = 0;
    QElapsedTimer part;
    for (auto _ : state) {
        part.start();
        auto shape = std::make_shared<const TaskTreeShape>(inputs);
        shapeNs += part.nsecsElapsed();
        part.start();
        auto build = std::make_shared<const TaskTreeBuild>(buildTaskTree(inputs, std::move(shape)));
        treeNs += part.nsecsElapsed();
        part.start();
        view->setBuild(build, context);
        view->itemView()->visualRect(view->itemView()->model()->index(0, 0)); // runs a pending layout
        viewNs += part.nsecsElapsed();
        part.start();
        view->itemView()->viewport()->repaint();
        paintNs += part.nsecsElapsed();
        benchmark::DoNotOptimize(build);
    }
    const double perIteration = 1e6 * double(state.iterations());
    state.counters["shape_ms"] = double(shapeNs) / perIteration;
    state.counters["build_ms"] = double(treeNs) / perIteration;
    state.counters["view_ms"] = double(viewNs) / perIteration;
    state.counters["paint_ms"] = double(paintNs) / perIteration;
    state.counters["rows"] = double(view->itemView()->model()->rowCount());
}

void BM_SearchKeystroke(benchmark::State &state)
{
    LoadedPage loaded;
    auto *search = loaded.page->findChild<QLineEdit *>(QStringLiteral("task-search"));
    // "rev 1" matches over a tenth of the tasks; the key toggles it with "rev 12".
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("rev 1"));
    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(search, typed ? Qt::Key_Backspace : Qt::Key_2);
        paintFrame(loaded.list());
        typed = !typed;
    }
    state.counters["rows"] = double(loaded.page->treeView()->itemView()->model()->rowCount());
}

void BM_CompletedTaskRepaint(benchmark::State &state)
{
    LoadedPage loaded;
    const auto commands = loaded.container->read(taskCommandsProvider);
    const QLabel *count = loaded.page->findChild<QLabel *>(QStringLiteral("task-count"));
    const testing::WidgetPaintCounter painted(loaded.list()->viewport());
    // The paints up to the last change of the list's rows: the one after it shows them.
    int paintsAtChange = 0;
    const QAbstractItemModel *rows = loaded.list()->model();
    const auto changed = [&] { paintsAtChange = painted.paints(); };
    QObject::connect(rows, &QAbstractItemModel::modelReset, changed);
    QObject::connect(rows, &QAbstractItemModel::layoutChanged, changed);
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, changed);
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, changed);
    QObject::connect(rows, &QAbstractItemModel::dataChanged, changed);
    bool complete = true;
    for (auto _ : state) {
        const QString before = count->text();
        commands->setStatus(1, complete ? TaskStatus::completed : TaskStatus::active);
        if (!bench::waitFor([&] { return count->text() != before && painted.paints() > paintsAtChange; }))
            state.SkipWithError("the page did not show the change");
        complete = !complete;
    }
}

BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletedTaskRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return bench::runOffscreenPageBenchmarks(argc, argv); }
