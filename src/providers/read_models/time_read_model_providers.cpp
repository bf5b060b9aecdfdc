/*
 * Supplies recorded time as totals for all tasks, as one total for a task's subtree and as a list
 * of that subtree's entries. The two subtree models first watch taskTreeProvider, then turn the
 * loaded tree into a set of ids and hand that set to one repository call. A change to the tree
 * therefore recalculates both.
 */
#include "providers/read_models/time_read_model_providers.h"

#include "providers/read_models/store_call.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/store_providers.h"
#include "domain/services/task_tree.h"

#include <set>

namespace orvel {
namespace {

// The ids of a task's tree, once the tree has loaded; the id alone when it no longer exists.
std::set<qint64> taskTreeIdSet(qint64 taskId, const ProviderFuture<std::vector<Task>> &tree)
{
    // This needs the loaded tree, so both callers run it inside their returned work and not while
    // the provider builds.
    const std::vector<qint64> ids = taskTreeIds(taskId, tree.get());
    return {ids.begin(), ids.end()};
}

} // namespace

const FutureProvider<std::map<qint64, qint64>> taskTimeTotalsProvider(
    "taskTimeTotalsProvider",
    storeCall(timeEntryRepositoryProvider, [](TimeEntryRepository &entries) { return entries.totalSecondsByTask(); }));

const ProviderFamily<FutureProvider<qint64>, qint64> taskDetailTotalSecondsProvider(
    "taskDetailTotalSecondsProvider", [](ProviderRef &ref, qint64 taskId) -> FutureWork<qint64> {
        const auto tree = ref.watchFuture(taskTreeProvider(taskId));
        const auto entries = ref.watch(timeEntryRepositoryProvider);
        return [tree, entries, taskId] { return entries->totalSecondsForTasks(taskTreeIdSet(taskId, tree)); };
    });

const ProviderFamily<FutureProvider<std::vector<TimeEntry>>, TaskDetailTimeHistoryQuery> taskDetailTimeEntriesProvider(
    "taskDetailTimeEntriesProvider",
    [](ProviderRef &ref, const TaskDetailTimeHistoryQuery &query) -> FutureWork<std::vector<TimeEntry>> {
        // The tree depends on the task id alone, so queries that differ only in their limit share
        // one loaded tree.
        const auto tree = ref.watchFuture(taskTreeProvider(query.taskId));
        const auto entries = ref.watch(timeEntryRepositoryProvider);
        return [tree, entries, query] {
            // A limit of 20 asks for 21 entries; a 21st in the result means that more exist, and
            // it is not meant for display.
            return entries->listForTasks(taskTreeIdSet(query.taskId, tree), query.limit + 1);
        };
    });

} // namespace orvel
