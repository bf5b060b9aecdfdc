/*
 * Checks how tasks are laid out for display: the flat list of header and task rows, the identity
 * string of a section, and the merged order of routine and workspace tasks. The row builder walks
 * each section's roots and then their children through a map keyed by parent id, and keeps track
 * of the tasks it has already listed. That record spans all sections, which prevents duplicates
 * and also ends a parent cycle. The tests compare short text forms or id lists, so a wrong
 * position shows up directly.
 */
#include "application/tasks/task_visible_rows.h"
#include "application/tasks/task_workspace_view.h"
#include "domain/services/builder_test_support.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::task;

// "header" for a section row, else "<id>@<depth>", each with its section index.
std::vector<QString> describe(const std::vector<TaskVisibleRow> &rows)
{
    std::vector<QString> out;
    for (const TaskVisibleRow &row : rows) {
        // A row without a task is a section header. The -1 would mark a task that has no id.
        const QString what = row.task ? QStringLiteral("%1@%2").arg(row.task->id().value_or(-1)).arg(row.depth)
                                      : QStringLiteral("header");
        out.push_back(QStringLiteral("%1:%2").arg(row.sectionIndex).arg(what));
    }
    return out;
}

TaskCategorySection titled(const QString &title, qint64 depth = 0)
{
    return TaskCategorySection{.depth = depth, .title = title};
}

TEST(TaskVisibleRows, FlattensSectionsDepthFirstListingEachTaskOnce)
{
    const Task a = task(1);
    const Task b = task(2);
    const Task empty = task(9);
    // The key is the parent id and the value its children in display order.
    const std::map<qint64, std::vector<Task>> children{
        {1, {task(3, {.parentId = 1}), task(4, {.parentId = 1})}},
        {3, {task(5, {.parentId = 3})}},
        {4, {task(6, {.parentId = 4})}},
        // A parent cycle between 7 and 8.
        {2, {task(7, {.parentId = 2})}},
        {7, {task(8, {.parentId = 7})}},
        {8, {task(7, {.parentId = 8})}},
    };
    // The first section starts at depth 1, the others at 0. The second repeats a root of the
    // first, and the third has no tasks.
    const std::vector<TaskVisibleSection> sections{
        {{a, b}, titled(QStringLiteral("Öncelikli görevler"), 1)},
        {{a}, titled(QStringLiteral("again"))},
        {{}, titled(QStringLiteral("empty"))},
        {{empty}, titled(QStringLiteral("not visible root"))},
    };
    // 4 is hidden with its subtree; the root 9 shows although it is not in the visible set.
    const std::set<qint64> visible{1, 2, 3, 5, 6, 7, 8};
    // Depth counts from the section: in section 0, task 1 is at 1, its child 3 at 2 and 5 at 3.
    // Under 2 come 7 and 8, and the walk stops when 8 leads back to 7. Section 1 keeps only its
    // header because task 1 is already listed, and the empty section 2 keeps its header too.
    const std::vector<TaskVisibleRow> rows = buildTaskVisibleRows(children, sections, visible);
    EXPECT_EQ(describe(rows), (std::vector<QString>{QStringLiteral("0:header"), QStringLiteral("0:1@1"),
                                                    QStringLiteral("0:3@2"), QStringLiteral("0:5@3"),
                                                    QStringLiteral("0:2@1"), QStringLiteral("0:7@2"),
                                                    QStringLiteral("0:8@3"), QStringLiteral("1:header"),
                                                    QStringLiteral("2:header"), QStringLiteral("3:header"),
                                                    QStringLiteral("3:9@0")}));
    EXPECT_EQ(rows[1].section, rows[0].section); // one section object for all its rows
    EXPECT_EQ(rows[0].section->title, QStringLiteral("Öncelikli görevler"));
}

TEST(TaskVisibleRows, SectionIdentityNamesTheCategoryOrTheLabel)
{
    // A saved category is identified by its id alone, so renaming it does not change the identity.
    EXPECT_EQ(taskVisibleSectionIdentity(TaskCategorySection{.category = test::category(4, QStringLiteral("Ev"))}),
              QStringLiteral("category-4"));
    EXPECT_EQ(taskVisibleSectionIdentity(titled(QStringLiteral("Rutin görevleri"))),
              QStringLiteral("synthetic-Rutin görevleri"));
    // A section with neither a category nor a title given gets this label.
    EXPECT_EQ(taskVisibleSectionIdentity(TaskCategorySection{}), QStringLiteral("synthetic-Kategorisiz"));
    // Without an id, the identity is built from the parent id and the name. A missing parent is
    // written as "root", as the last case shows.
    const Category unsaved(CategoryFields{.name = QStringLiteral("Yeni"), .parentId = 2});
    EXPECT_EQ(taskVisibleSectionIdentity(TaskCategorySection{.category = unsaved}), QStringLiteral("category-2-Yeni"));
    const Category unsavedTop(CategoryFields{.name = QStringLiteral("Üst")});
    EXPECT_EQ(taskVisibleSectionIdentity(TaskCategorySection{.category = unsavedTop}),
              QStringLiteral("category-root-Üst"));
}

TEST(TaskWorkspaceView, PutsTheFocusFirstThenInterleavesRoutineAndWorkspaceTasks)
{
    const Instant early = Instant::local(2024, 1, 1);
    const std::vector<Task> workspace{task(1, {.sortOrder = 2.0}), task(2, {.sortOrder = 9.0, .isCurrentFocus = true}),
                                      task(3, {.sortOrder = 1.0})};
    const std::vector<Task> routine{task(4, {.sortOrder = 2.0}), task(5, {.createdAt = early, .sortOrder = 2.0}),
                                    task(6, {.sortOrder = -0.0})};
    // Task 2 leads as the focus despite its sort order of 9. The rest follow by sort order across
    // both lists: 6 at negative zero, 3 at 1.0, then the three at 2.0, where 5 with the early
    // creation time comes first.
    EXPECT_EQ(test::idsOf(buildTaskWorkspaceView(routine, workspace)), (std::vector<qint64>{2, 6, 3, 5, 1, 4}));
}

} // namespace
} // namespace orvel
