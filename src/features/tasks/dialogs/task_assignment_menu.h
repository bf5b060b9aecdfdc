#pragma once

#include <QString>
#include <vector>

namespace orvel {

class Category;
class CreatorPlatform;

// One line of a task's assignment menu: a choice, a header that cannot be chosen, or a divider.
struct TaskAssignmentMenuItem {
    enum class Kind { choice, header, divider };
    Kind kind = Kind::choice;
    QString value{};
    QString label{};
    int depth = 0;
    bool topLevel = false; // a category without parent
    bool platform = false; // shown with a globe
    bool selected = false;
    bool operator==(const TaskAssignmentMenuItem &) const = default;
};

// "Atanmamış"; the category tree under "Kategoriler" (each category before its children, a
// category whose parent is missing or part of a cycle never reached); the platforms with an
// id under "Platformlar". `currentValue` marks the selected line.
std::vector<TaskAssignmentMenuItem> taskAssignmentMenuItems(const std::vector<Category> &categories,
                                                            const std::vector<CreatorPlatform> &platforms,
                                                            const QString &currentValue);

} // namespace orvel
