/*
 * Defines the task values that other code watches. Most of them are one repository call wrapped by
 * storeCall or storeCallByKey, which watch the repository while the provider builds and leave the
 * query to the returned work. The index and the workspace view are derived instead: they watch the
 * task lists defined here and combine the loaded results, so both rest on the same workspace list
 * rather than on a query of their own. The works capture what they need by value, because they run
 * after the build function has returned.
 */
#include "providers/read_models/task_read_model_providers.h"

#include "providers/read_models/store_call.h"
#include "providers/store_providers.h"
#include "application/tasks/task_workspace_view.h"

namespace orvel {

const FutureProvider<std::vector<Task>> workspaceTasksProvider(
    "workspaceTasksProvider", storeCall(taskRepositoryProvider, [](TaskRepository &tasks) { return tasks.listWorkspace(); }));

const FutureProvider<IndexedTaskList> workspaceTaskIndexProvider(
    "workspaceTaskIndexProvider", [](ProviderRef &ref) -> FutureWork<IndexedTaskList> {
        // Watched here and not inside the returned work, since this call is what makes the index
        // follow the list: a changed list builds a new index.
        const auto workspace = ref.watchFuture(workspaceTasksProvider);
        return [workspace] { return IndexedTaskList(workspace.share()); };
    });

const FutureProvider<std::vector<Task>> routineTasksProvider(
    "routineTasksProvider", storeCall(taskRepositoryProvider, [](TaskRepository &tasks) { return tasks.listRoutineTasks(); }));

const FutureProvider<std::vector<Task>> taskWorkspaceViewProvider(
    "taskWorkspaceViewProvider", [](ProviderRef &ref) -> FutureWork<std::vector<Task>> {
        // Both lists are watched before the work is returned, so a change in either one rebuilds
        // the view.
        const auto workspace = ref.watchFuture(workspaceTasksProvider);
        const auto routine = ref.watchFuture(routineTasksProvider);
        // Routine tasks go first and workspace tasks second. Both arguments have the same type, so
        // the compiler would not notice a swap.
        return [workspace, routine] { return buildTaskWorkspaceView(routine.get(), workspace.get()); };
    });

const FutureProvider<qint64> archivedTaskCountProvider(
    "archivedTaskCountProvider", storeCall(taskRepositoryProvider, [](TaskRepository &tasks) { return tasks.countArchived(); }));

const ProviderFamily<FutureProvider<ArchivedTaskPage>, ArchivedTaskPageQuery> archivedTaskPageProvider(
    "archivedTaskPageProvider",
    storeCallByKey<ArchivedTaskPageQuery>(taskRepositoryProvider, [](TaskRepository &tasks, const ArchivedTaskPageQuery &query) {
        // A query with pageSize 20 and offset 40 becomes listArchivedPage(20, 40). Each distinct
        // pair is a key of its own, so pages are loaded and kept separately.
        return tasks.listArchivedPage(query.pageSize, query.offset);
    }));

// The value is optional, so a watcher has to handle an id that has no task.
const ProviderFamily<FutureProvider<std::optional<Task>>, qint64> taskByIdProvider(
    "taskByIdProvider",
    storeCallByKey<qint64>(taskRepositoryProvider, [](TaskRepository &tasks, qint64 id) { return tasks.findById(id); }));

const ProviderFamily<FutureProvider<std::vector<Task>>, qint64> taskTreeProvider(
    "taskTreeProvider",
    storeCallByKey<qint64>(taskRepositoryProvider, [](TaskRepository &tasks, qint64 rootId) { return tasks.listTree(rootId); }));

const FutureProvider<std::vector<TaskTag>> taskTagsProvider(
    "taskTagsProvider",
    storeCall(taskOrganizationRepositoryProvider, [](TaskOrganizationRepository &tags) { return tags.listTags(); }));

// The key is the task's id, not a tag's.
const ProviderFamily<FutureProvider<std::vector<TaskTag>>, qint64> taskTagsForTaskProvider(
    "taskTagsForTaskProvider", storeCallByKey<qint64>(taskOrganizationRepositoryProvider,
                                                      [](TaskOrganizationRepository &tags, qint64 taskId) {
                                                          return tags.tagsForTask(taskId);
                                                      }));

const FutureProvider<std::vector<TaskRecurrenceSeries>> taskRecurrenceSeriesProvider(
    "taskRecurrenceSeriesProvider",
    storeCall(taskRecurrenceRepositoryProvider, [](TaskRecurrenceRepository &series) { return series.listSeries(); }));

const ProviderFamily<FutureProvider<std::optional<TaskRecurrenceSeries>>, qint64> taskRecurrenceSeriesByIdProvider(
    "taskRecurrenceSeriesByIdProvider", storeCallByKey<qint64>(taskRecurrenceRepositoryProvider,
                                                               [](TaskRecurrenceRepository &series, qint64 seriesId) {
                                                                   return series.findSeries(seriesId);
                                                               }));

} // namespace orvel
