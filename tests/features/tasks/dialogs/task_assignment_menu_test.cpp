/*
 * Checks the item list built for the assignment menu by flattening it to short strings, one for
 * each item, so order, depth, headings and selection are compared in one go. The categories are
 * given as a flat list linked by parent ids, and the selection as a string key such as
 * "category:3".
 */
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "features/tasks/dialogs/task_assignment_menu.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_assignment_menu_test {

// Without a parent the category is a root of the tree.
Category category(qint64 id, const QString &name, std::optional<qint64> parent = std::nullopt)
{
    return Category(CategoryFields{.id = id, .name = name, .parentId = parent});
}

// "label@depth" for choices, "[label]" for headers, "—" for dividers, "*" after a selected one.
std::vector<QString> outline(const std::vector<TaskAssignmentMenuItem> &items)
{
    std::vector<QString> lines;
    for (const TaskAssignmentMenuItem &item : items) {
        switch (item.kind) {
        case TaskAssignmentMenuItem::Kind::divider: lines.push_back(u"—"_s); break;
        case TaskAssignmentMenuItem::Kind::header: lines.push_back(u"[%1]"_s.arg(item.label)); break;
        // A selected choice "Rapor" at depth 1 becomes "Rapor@1*".
        case TaskAssignmentMenuItem::Kind::choice:
            lines.push_back(u"%1@%2%3"_s.arg(item.label).arg(item.depth).arg(item.selected ? u"*"_s : u""_s));
        }
    }
    return lines;
}

TEST(TaskAssignmentMenu, ListsTheTreeDepthFirstAndLeavesUnreachableCategoriesOut)
{
    // Rapor hangs under İş and Taslak under Rapor, giving depths 0, 1 and 2. Yetim names parent
    // 99, which is not in the list.
    const std::vector<Category> categories = {
        category(1, u"İş"_s),     category(2, u"Ev"_s),       category(3, u"Rapor"_s, 1),
        category(4, u"Taslak"_s, 3), category(5, u"Yetim"_s, 99), category(6, u"A"_s, 7),
        category(7, u"B"_s, 6),   // a cycle: never reached
    };
    // The first platform has no id and is expected to be left out.
    const std::vector<CreatorPlatform> platforms = {CreatorPlatform(CreatorPlatformFields{.name = u"Kimliksiz"_s}),
                                                    CreatorPlatform(CreatorPlatformFields{.id = 9, .name = u"Podcast"_s})};
    // Taslak comes before Ev although Ev is earlier in the input, because a branch is finished
    // before the next root starts.
    EXPECT_EQ(outline(taskAssignmentMenuItems(categories, platforms, u"category:3"_s)),
              (std::vector<QString>{u"Atanmamış@0"_s, u"—"_s, u"[Kategoriler]"_s, u"İş@0"_s, u"Rapor@1*"_s,
                                    u"Taslak@2"_s, u"Ev@0"_s, u"—"_s, u"[Platformlar]"_s, u"Podcast@0"_s}));
    const auto none = taskAssignmentMenuItems(categories, {}, u"category:42"_s);
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const auto &item) { return item.selected; }))
        << "a category missing from the list marks nothing";
    // With no reachable category and no platform, the headings and dividers go too, and "none"
    // selects the unassigned choice.
    EXPECT_EQ(outline(taskAssignmentMenuItems({category(5, u"Yetim"_s, 99)}, {}, u"none"_s)),
              std::vector<QString>{u"Atanmamış@0*"_s});
}

} // namespace task_assignment_menu_test
} // namespace orvel
