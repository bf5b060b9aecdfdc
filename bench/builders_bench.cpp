// Scaling of the task tree, work-time and today's tracked-time builders with the size of their
// input.
#include "domain/services/task_index.h"
#include "domain/services/task_tree.h"
#include "domain/services/today_focus_time_builder.h"
#include "domain/services/work_time_summary_builder.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace orvel;

namespace {

// A forest of `count` tasks: a tenth are roots, the rest hang under an earlier task,
// with a few orphans and repeated ids mixed in, in shuffled list order.
std::vector<Task> forest(qint64 count)
{
    // A fixed seed gives the same forest and the same shuffle on every run of a build, so that two
    // figures differ by the code and not by the input.
    std::mt19937_64 random(42);
    std::vector<Task> tasks;
    tasks.reserve(std::size_t(count));
    for (qint64 id = 1; id <= count; ++id) {
        std::optional<qint64> parent;
        // Ids 1, 11, 21 and so on stay roots. Id 1 being among them matters: the range 1 to id - 1
        // would be empty for it, which the distribution does not allow.
        if (id % 10 != 1)
            parent = std::uniform_int_distribution<qint64>(1, id - 1)(random);
        // No task has an id above `count`, so this parent cannot be found: with 1,000 tasks, id
        // 997 points to 1997. It also overrides a root, as for id 2991. A forest of 10,000 has ten
        // such tasks.
        if (id % 997 == 0)
            parent = count + id; // an orphan
        // Task 1009 takes id 1008, which then occurs twice, and id 1009 is left without a task, so
        // those that drew it as their parent become orphans too. The smallest size, 1,000, has no
        // repeated id.
        const qint64 taskId = id % 1009 == 0 ? id - 1 : id; // a repeated id
        // The values repeat on purpose-sized cycles: sort orders run from 0 to 16 and planned days
        // from 1 to 28 March, on every third task only, so a sort meets many ties and many tasks
        // without a date.
        tasks.emplace_back(TaskFields{.id = taskId,
                                      .title = QStringLiteral("Görev %1").arg(id),
                                      .status = id % 13 == 0 ? TaskStatus::archived : TaskStatus::active,
                                      .createdAt = Instant::local(2024, 1, 1).addSeconds(id * 37 % 86400),
                                      .plannedDate = id % 3 == 0 ? std::optional<Instant>(Instant::local(2024, 3, 1 + int(id % 28)))
                                                                 : std::nullopt,
                                      .sortOrder = double(id % 17),
                                      .isPrioritized = id % 29 == 0,
                                      .parentId = parent});
    }
    // Without this each parent drawn above would stand before its children, and a builder would
    // never meet a child first.
    std::shuffle(tasks.begin(), tasks.end(), random);
    return tasks;
}

// The forest is made outside the loop, so only the ordering is timed. DoNotOptimize keeps the
// compiler from dropping a result nobody reads.
void orderTaskTreeBench(benchmark::State &state)
{
    const std::vector<Task> tasks = forest(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(orderTaskTreeByMode(tasks, TaskSortMode::plannedDate));
    // Hands the input size to the Complexity() fit asked for at registration, which relates the
    // times to it.
    state.SetComplexityN(state.range(0));
}

void taskTreeRootsBench(benchmark::State &state)
{
    const std::vector<Task> tasks = forest(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(taskTreeRoots(tasks));
    state.SetComplexityN(state.range(0));
}

// `records` creator time entries over 200 ideas and 20 platforms, a category tree of
// 1,000 categories with stored time on each, and platform time from the snapshot.
void workTimeSummaryBench(benchmark::State &state)
{
    // Only this number varies; categories, ideas and platforms keep their size, so growth in the
    // time comes from the records.
    const qint64 records = state.range(0);
    std::vector<Category> categories;
    FocusTimeSnapshotFields snapshot;
    // Parents follow from integer division: 11 to 20 hang under 1, 21 to 30 under 2, and 1000
    // under 99. That makes ten roots and three levels, with up to ten children to a category.
    for (qint64 id = 1; id <= 1000; ++id) {
        categories.emplace_back(CategoryFields{.id = id,
                                               .name = QStringLiteral("Kategori %1").arg(id),
                                               .parentId = id > 10 ? std::optional<qint64>((id - 1) / 10) : std::nullopt,
                                               .createdAt = Instant::local(2024, 1, 1),
                                               .priority = id % 5 + 1});
        snapshot.directSecondsByCategory[id] = id * 61;
        snapshot.entryCountsByCategory[id] = id % 7 + 1;
    }
    CreatorWorkspaceFields workspace;
    for (qint64 id = 1; id <= 20; ++id) {
        workspace.platforms.emplace_back(CreatorPlatformFields{.id = id, .name = QStringLiteral("Platform %1").arg(id)});
        snapshot.taskSecondsByPlatform[id] = id * 100;
    }
    // Idea 1 gets platforms 2 and 8. For every tenth idea both formulas agree, as for idea 10 with
    // 11 and 11, so the lists include a platform named twice.
    for (qint64 idea = 1; idea <= 200; ++idea)
        workspace.platformIdsByIdea[idea] = {idea % 20 + 1, (idea * 7) % 20 + 1};
    // The records cycle through three kinds by i % 3: 0 is marked as having an empty platform
    // snapshot, 1 carries two attributions, and 2 has neither. The two attributed platforms are
    // five apart in the cycle of 20, so they always differ: record 1 has 2 and 7.
    for (qint64 i = 0; i < records; ++i) {
        std::vector<CreatorPlatformAttribution> attributions;
        if (i % 3 == 1)
            attributions = {{i % 20 + 1, QStringLiteral("P"), 2, 600}, {(i + 5) % 20 + 1, QStringLiteral("Q"), 4, 900}};
        workspace.timeEntries.emplace_back(CreatorTimeEntryFields{.ideaId = i % 200 + 1,
                                                                  .durationSeconds = 900 + i % 600,
                                                                  .platformAttributions = attributions,
                                                                  .hasEmptyPlatformSnapshot = i % 3 == 0});
    }
    // The fields are moved into the finished objects here, so `workspace` and `snapshot` must not
    // be read below.
    const CreatorWorkspace loaded(std::move(workspace));
    const FocusTimeSnapshot stored(std::move(snapshot));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildWorkTimeSummary(categories, &loaded, stored));
    state.SetComplexityN(records);
}

// Today's tracked time over `count` tasks in 50 categories with 400 of today's records on 20 of
// them, as a timer's tick builds it: with an index of the tasks made for the build
// (`keptIndex` 0) or one kept from an earlier build (1), so only the first grows with the tasks.
void todayFocusTimeTickBench(benchmark::State &state)
{
    const qint64 count = state.range(0);
    const bool keptIndex = state.range(1) != 0;
    // A fixed evening hour, so that the records counted back from it stay within one day whatever
    // time the benchmark runs.
    const Instant now = Instant::local(2024, 3, 4, 18);
    std::vector<Category> categories;
    for (qint64 id = 1; id <= 50; ++id)
        categories.emplace_back(CategoryFields{.id = id, .name = QStringLiteral("Kategori %1").arg(id)});
    std::vector<Task> tasks = forest(count);
    // Categories go by position after the shuffle, not by task id, which spreads them evenly: 20
    // tasks in each for 1,000 tasks.
    for (std::size_t i = 0; i < tasks.size(); ++i)
        tasks[i] = tasks[i].copyWith({.categoryId = qint64(i % 50 + 1)});
    std::vector<TimeEntry> records;
    // One-minute records laid end to end without overlap: the first runs from 17:58 to 17:59, the
    // last from 11:19 to 11:20, all on 4 March. Task ids 1 to 20 exist in every forest size and
    // get 20 records each.
    for (qint64 i = 0; i < 400; ++i) {
        const Instant start = now.addSeconds(-(i + 2) * 60);
        records.emplace_back(TimeEntryFields{.taskId = 1 + i % 20, .startedAt = start, .endedAt = start.addSeconds(60),
                                             .durationSeconds = 60});
    }
    // Left empty, so that the tracked time comes from the task records alone.
    const std::vector<Routine> routines;
    const std::vector<RoutineTimeEntry> routineRecords;
    const std::vector<CategoryTimeEntry> categoryRecords;
    // Made after the categories are assigned, so it indexes the final tasks, and before the loop,
    // so its cost is in neither variant's time.
    const TaskIndex kept(tasks);
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildTodayFocusTimeEntries({.tasks = tasks,
                                                             .routines = routines,
                                                             .categories = categories,
                                                             .taskEntries = records,
                                                             .routineEntries = routineRecords,
                                                             .categoryEntries = categoryRecords,
                                                             .now = now,
                                                             .taskIndex = keptIndex ? &kept : nullptr}));
    }
}

} // namespace

// The product gives six runs, each task count with and without the kept index, to be compared in
// pairs.
BENCHMARK(todayFocusTimeTickBench)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"tasks", "keptIndex"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(orderTaskTreeBench)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(taskTreeRootsBench)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(workTimeSummaryBench)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);
