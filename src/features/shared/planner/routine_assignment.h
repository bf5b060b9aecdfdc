#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class Category;
class CreatorPlatform;

// Where a routine or task is filed: a category, a creator platform, or neither (never both).
struct RoutineAssignment {
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    bool operator==(const RoutineAssignment &) const = default;
};

// The assignment controls' value texts: "none", "category:<id>" or "platform:<id>"; only the
// first platform id counts.
QString routineAssignmentValue(std::optional<qint64> categoryId, const std::vector<qint64> &platformIds);
// Any text other than a category or platform value with a whole number gives neither.
RoutineAssignment routineAssignmentFromValue(const std::optional<QString> &value);

// One entry of the assignment drop-down; headers cannot be chosen.
struct RoutineAssignmentItem {
    QString value{};
    QString label{};
    bool header = false;
    bool platform = false; // shown with a globe
    bool operator==(const RoutineAssignmentItem &) const = default;
};
// "Atanmamış", then the categories under "Kategoriler" and the platforms with an id under
// "Platformlar", each in the given order.
std::vector<RoutineAssignmentItem> routineAssignmentItems(const std::vector<Category> &categories,
                                                          const std::vector<CreatorPlatform> &platforms);

} // namespace orvel
