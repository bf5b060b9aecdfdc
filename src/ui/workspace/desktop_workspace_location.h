#pragma once

#include "ui/workspace/workspace_section.h"
#include "core/utils/instant.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvel {

// Where a section should stand when it is shown: an item to highlight or a date to show.
struct DesktopWorkspaceLocation {
    WorkspaceSection section = WorkspaceSection::categories;
    std::optional<qint64> taskId{};        // tasks
    std::optional<qint64> routineId{};     // routines
    std::optional<qint64> ideaId{};        // contentProduction
    std::optional<qint64> deviceId{};      // inventory
    std::optional<QString> budgetEventKey{}; // budget: the calendar event's identity
    std::optional<Instant> budgetDate{};   // budget: that event's date

    bool operator==(const DesktopWorkspaceLocation &other) const = default;
};

} // namespace orvel
