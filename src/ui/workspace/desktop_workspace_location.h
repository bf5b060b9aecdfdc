#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvel {

// Where a section should stand when it is shown: an item to highlight or a date to show.
struct DesktopWorkspaceLocation {
    int section = 0;
    std::optional<qint64> taskId{};        // section 1
    std::optional<qint64> routineId{};     // section 2
    std::optional<qint64> ideaId{};        // section 6
    std::optional<qint64> deviceId{};      // section 5
    std::optional<QString> budgetEventKey{}; // section 7: the calendar event's identity
    std::optional<Instant> budgetDate{};   // section 7: that event's date

    bool operator==(const DesktopWorkspaceLocation &other) const = default;
};

} // namespace orvel
