#include "application/tasks/workspace_task_patch.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

Task listed(qint64 id, double sortOrder)
{
    return Task(TaskFields{.id = id, .title = QStringLiteral("Görev %1").arg(id), .sortOrder = sortOrder});
}

std::vector<QString> titles(const std::vector<Task> &tasks)
{
    std::vector<QString> out;
    for (const Task &task : tasks)
        out.push_back(task.title());
    return out;
}

// The loaded list 1, 2, 3, patched at task 2 (or at a task it does not hold): the row replaced
// where it stands, dropped when it left the workspace, the list kept for a task that was never
// in it, and no answer when only a reload can place the row.
TEST(WorkspaceTaskPatch, ReplacesDropsOrLeavesTheRowOrAsksForAReload)
{
    const std::vector<Task> loaded{listed(1, 1), listed(2, 2), listed(3, 3)};
    const Task task = loaded[1];
    struct Case {
        const char *name;
        qint64 id;
        std::optional<Task> stored;
        std::optional<std::vector<QString>> expected;
    };
    const QString one = QStringLiteral("Görev 1"), three = QStringLiteral("Görev 3");
    const Case cases[] = {
        {"ticked in place", 2, task.copyWith({.status = TaskStatus::completed, .updatedAt = Instant::utc(2025, 1, 1)}),
         std::vector<QString>{one, QStringLiteral("Görev 2"), three}},
        {"archived", 2, task.copyWith({.status = TaskStatus::archived}), std::vector<QString>{one, three}},
        {"deleted", 2, std::nullopt, std::vector<QString>{one, three}},
        {"renamed", 2, task.copyWith({.title = QStringLiteral("yeni")}), std::nullopt},
        {"moved", 2, task.copyWith({.sortOrder = 9}), std::nullopt},
        {"a new task", 7, listed(7, 7), std::nullopt},
        {"a task the list never held, gone", 7, std::nullopt, std::vector<QString>{one, QStringLiteral("Görev 2"), three}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<Task>> patched = patchWorkspaceTask(loaded, c.id, c.stored);
        ASSERT_EQ(patched.has_value(), c.expected.has_value());
        if (!patched)
            continue;
        EXPECT_EQ(titles(*patched), *c.expected);
        for (const Task &row : *patched) {
            if (row.id() == c.id) {
                EXPECT_EQ(row.fields(), c.stored->fields()); // the stored row itself, not the loaded one
            }
        }
    }
}

} // namespace
} // namespace orvel
