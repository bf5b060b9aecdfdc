// Scaling of the task tree and work-time builders with the size of their input.
#include "domain/services/task_tree.h"
#include "domain/services/work_time_summary_builder.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace orvel;

namespace {

// A forest of `count` tasks: a tenth are roots, the rest hang under an earlier task,
// with a few orphans and repeated ids mixed in, in shuffled list order.
std::vector<Task> forest(qint64 count)
{
    std::mt19937_64 random(42);
    std::vector<Task> tasks;
    tasks.reserve(std::size_t(count));
    for (qint64 id = 1; id <= count; ++id) {
        std::optional<qint64> parent;
        if (id % 10 != 1)
            parent = std::uniform_int_distribution<qint64>(1, id - 1)(random);
        if (id % 997 == 0)
            parent = count + id; // an orphan
        const qint64 taskId = id % 1009 == 0 ? id - 1 : id; // a repeated id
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
    std::shuffle(tasks.begin(), tasks.end(), random);
    return tasks;
}

void orderTaskTreeBench(benchmark::State &state)
{
    const std::vector<Task> tasks = forest(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(orderTaskTreeByMode(tasks, TaskSortMode::plannedDate));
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
    const qint64 records = state.range(0);
    std::vector<Category> categories;
    FocusTimeSnapshotFields snapshot;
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
    for (qint64 idea = 1; idea <= 200; ++idea)
        workspace.platformIdsByIdea[idea] = {idea % 20 + 1, (idea * 7) % 20 + 1};
    for (qint64 i = 0; i < records; ++i) {
        std::vector<CreatorPlatformAttribution> attributions;
        if (i % 3 == 1)
            attributions = {{i % 20 + 1, QStringLiteral("P"), 2, 600}, {(i + 5) % 20 + 1, QStringLiteral("Q"), 4, 900}};
        workspace.timeEntries.emplace_back(CreatorTimeEntryFields{.ideaId = i % 200 + 1,
                                                                  .durationSeconds = 900 + i % 600,
                                                                  .platformAttributions = attributions,
                                                                  .hasEmptyPlatformSnapshot = i % 3 == 0});
    }
    const CreatorWorkspace loaded(std::move(workspace));
    const FocusTimeSnapshot stored(std::move(snapshot));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildWorkTimeSummary(categories, &loaded, stored));
    state.SetComplexityN(records);
}

} // namespace

BENCHMARK(orderTaskTreeBench)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(taskTreeRootsBench)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(workTimeSummaryBench)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);
