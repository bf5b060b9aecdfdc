#include "features/shared/planner/workspace_task_index.h"

#include "providers/command_providers.h"
#include "providers/provider_database.h"
#include "providers/read_models/task_read_model_providers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ProviderDatabase;
using testing::waitUntil;

// A page takes the index made where the list was loaded when it indexes the very list the page
// shows. Any other list, one the shared index has not reached yet or an older one the page still
// shows, the page indexes itself, and the index it gives finds that list's tasks.
TEST(WorkspaceTaskIndex, TakesTheSharedIndexOfItsOwnListAndIndexesAnyOtherItself)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const auto commands = container.read(taskCommandsProvider);
    const qint64 report = *commands->createRoot(u"Rapor"_s).value().id();
    WorkspaceTaskIndex index(container);
    // Under load the index may still hold an earlier load of the list while the newest is already
    // shown, and a load the command started may land later still: every load lands first, and the
    // shared index is the page's once it indexes the list on show.
    for (int round = 0; round < 3; ++round) {
        container.workers().waitForDone();
        testing::settle();
    }
    ASSERT_TRUE(waitUntil([&] {
        const auto tasks = container.read(workspaceTasksProvider);
        const auto indexed = container.read(workspaceTaskIndexProvider);
        return tasks.hasValue() && indexed.hasValue() && indexed.value().indexes(tasks.value());
    }));
    const AsyncValue<std::vector<Task>> shown = container.read(workspaceTasksProvider);
    EXPECT_EQ(&index.of(shown), &container.read(workspaceTaskIndexProvider).value().index());

    const AsyncValue<std::vector<Task>> copy = AsyncValue<std::vector<Task>>::data(shown.value());
    const TaskIndex &own = index.of(copy);
    EXPECT_NE(&own, &container.read(workspaceTaskIndexProvider).value().index());
    ASSERT_NE(own.find(report), nullptr);
    EXPECT_EQ(own.find(report), &copy.value().front()) << "the own index points into the list it was given";
    EXPECT_EQ(&index.of(copy), &own) << "a list is indexed once";

    EXPECT_EQ(index.of(AsyncValue<std::vector<Task>>()).find(report), nullptr) << "no list, no tasks";
    EXPECT_EQ(&index.of(shown), &container.read(workspaceTaskIndexProvider).value().index());
}

} // namespace
} // namespace orvel
