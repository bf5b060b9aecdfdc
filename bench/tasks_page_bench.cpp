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
// the event loop has painted the list that shows it (the root stays for its open subtasks), at
// 1,000, 10,000 and 100,000 tasks. The wall time includes the work on the container's worker
// threads; the CPU time is the UI thread's share (the command's write, the list's patch, the
// rebuild, the layout and the paint), which is what a frame waits for. "heap_kb_per_task" is
// what the container and the page hold on the heap per task once loaded; "page_heap_kb_per_task"
// is the same without the window's backing store (1,400 × 900 pixels of four bytes, 4.8 MiB
// whatever the number of tasks), which any shown window holds.
// BM_CompletedTaskRepaintWithReload: the same with the whole list read again after each
// command, as a change the loaded list cannot take in place (a new task, a move) reads it.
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
#include "providers/store_providers.h"
#include "features/tasks/tree/task_tree_view.h"
#include "features/tasks/page/tasks_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

using namespace orvel;

namespace {

// The size the build and the search run at; a completed task is timed at a tenth, once and
// ten times that.
constexpr int kTasksPageBenchTasks = 10000;

// `tasks` tasks in 50 categories: the first tenth are roots, and task `roots` + k is a subtask
// of root 1 + k % `roots`; every fifth task is completed.
void fillTasks(AppDatabase &database, int tasks)
{
    const int roots = tasks / 10;
    database.exclusive([&](SqlConnection &db) {
        db.execute(bench::numbersUpTo(50)
                   + QStringLiteral("INSERT INTO categories (name, created_at, sort_order) "
                                    "SELECT 'Kategori ' || i, '2023-01-01T00:00:00.000Z', i FROM n"));
        db.execute(bench::numbersUpTo(tasks)
                       + QStringLiteral("INSERT INTO tasks (id, title, status, created_at, updated_at, sort_order, "
                                        "parent_id, category_id, description) "
                                        "SELECT i + 1, 'Görev ' || (i + 1), CASE WHEN i % 5 = 4 THEN 'completed' ELSE "
                                        "'active' END, '2024-01-01T09:00:00.000', '2024-01-01T09:00:00.000', i, "
                                        "CASE WHEN i >= ?1 THEN 1 + i % ?1 END, 1 + i % 50, 'Açıklama ' || i FROM n"),
                   {roots});
    });
}

// One filled file per size, kept open for the run.
AppDatabase &tasksPageFile(int tasks)
{
    return bench::filledPlannerFile(QStringLiteral("tasks-page-%1").arg(tasks),
                                    [&](AppDatabase &database) { fillTasks(database, tasks); });
}

// The bytes the heap holds for the program now (every thread's, with the one arena of main),
// the large blocks it maps on their own included.
qint64 heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
}

// The bytes of the image a shown window is painted into, when the platform keeps it in memory.
qint64 backingStoreBytes(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage *>(device)->sizeInBytes() : 0;
}

// What the next frame does with the list: its pending layout (asking for a row's place runs it,
// as the layout timer of the event loop would), then the paint.
void paintFrame(QAbstractItemView *list)
{
    if (list->model()->rowCount() > 0)
        list->visualRect(list->model()->index(0, 0));
    list->viewport()->repaint();
}

// One page over the file of `tasks` tasks, shown, with its data loaded.
struct LoadedPage {
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<TasksPage> page;
    // What the container and the page hold on the heap once the lists are loaded and shown, and
    // the share of it that is the window's backing store.
    qint64 heapBytes = 0;
    qint64 windowBytes = 0;

    explicit LoadedPage(int tasks = kTasksPageBenchTasks)
    {
        AppDatabase &database = tasksPageFile(tasks);
        bench::useLightTheme();
        const qint64 heapBefore = heapInUse();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(database)});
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
        heapBytes = heapInUse() - heapBefore;
        windowBytes = backingStoreBytes(page.get());
    }
    ~LoadedPage()
    {
        page.reset();
        container.reset();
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

// Ticks and unticks root 1 until the event loop has painted the list that shows it; with
// `reload`, the whole task list is read again after each command, as a change that the list
// cannot take in place makes it.
void measureCompletedTaskRepaint(benchmark::State &state, bool reload)
{
    const int tasks = int(state.range(0));
    LoadedPage loaded(tasks);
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
    // An earlier run over the same file may have left the task completed.
    bool complete = loaded.container->read(taskRepositoryProvider)->findById(1)->status() != TaskStatus::completed;
    for (auto _ : state) {
        const QString before = count->text();
        commands->setStatus(1, complete ? TaskStatus::completed : TaskStatus::active);
        if (reload)
            loaded.container->invalidate(workspaceTasksProvider);
        if (!bench::waitFor([&] { return count->text() != before && painted.paints() > paintsAtChange; }))
            state.SkipWithError("the page did not show the change");
        complete = !complete;
    }
    state.counters["heap_kb_per_task"] = double(loaded.heapBytes) / 1024.0 / tasks;
    state.counters["page_heap_kb_per_task"] = double(loaded.heapBytes - loaded.windowBytes) / 1024.0 / tasks;
}

void BM_CompletedTaskRepaint(benchmark::State &state) { measureCompletedTaskRepaint(state, false); }
void BM_CompletedTaskRepaintWithReload(benchmark::State &state) { measureCompletedTaskRepaint(state, true); }

BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // One heap arena for every thread, so the heap figure counts the lists the workers load too.
    mallopt(M_ARENA_MAX, 1);
    // The sizes taken in turn three times over, each with the list patched and read again.
    for (int round = 0; round < 3; ++round) {
        for (const int tasks : {kTasksPageBenchTasks / 10, kTasksPageBenchTasks, kTasksPageBenchTasks * 10}) {
            benchmark::RegisterBenchmark("BM_CompletedTaskRepaint", BM_CompletedTaskRepaint)
                ->Arg(tasks)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark("BM_CompletedTaskRepaintWithReload", BM_CompletedTaskRepaintWithReload)
                ->Arg(tasks)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(tasks > kTasksPageBenchTasks ? 5 : 20);
        }
    }
    return bench::runOffscreenPageBenchmarks(argc, argv);
}
