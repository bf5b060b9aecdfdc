#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

enum class FocusNavigationTargetKind { task, routine, category, contentIdea, creatorTask, platform };

// A target the user opens from the focus page.
struct FocusNavigationTarget {
    FocusNavigationTargetKind kind = FocusNavigationTargetKind::task;
    qint64 id = 0;
    std::optional<qint64> ideaId{}; // the content idea of a creator task

    bool operator==(const FocusNavigationTarget &other) const = default;
};

} // namespace orvel
