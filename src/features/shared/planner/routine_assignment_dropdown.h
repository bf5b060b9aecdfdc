#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "features/shared/planner/routine_assignment.h"
#include "features/shared/widgets/outlined_dropdown.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// Chooses the category or creator platform of a routine or a new task: "Atanmamış", the
// categories under "Kategoriler" and the platforms under "Platformlar" (the headers cannot be
// chosen). It keeps no state of its own: it shows the assignment its owner hands it, or
// "Atanmamış" when no entry carries that value (while the categories load, say), and reports a
// choice by its value text.
class RoutineAssignmentDropdown : public OutlinedDropdown {
public:
    // The model role of an entry's value text.
    static constexpr int valueRole = Qt::UserRole;

    // With a height the field is exactly that high.
    explicit RoutineAssignmentDropdown(std::function<void(const QString &value)> onChanged,
                                       std::optional<int> height = std::nullopt, QWidget *parent = nullptr);

    void setChoices(const std::vector<Category> &categories, const std::vector<CreatorPlatform> &platforms);
    // Only the first platform id counts.
    void setAssignment(std::optional<qint64> categoryId, const std::vector<qint64> &platformIds);

    // The value of the entry shown.
    QString value() const;

protected:
    void chosen(int index) override;

private:
    void _showAssignment();

    std::function<void(const QString &)> _onChanged;
    std::vector<RoutineAssignmentItem> _items;
    QString _assigned;
};

} // namespace orvel
