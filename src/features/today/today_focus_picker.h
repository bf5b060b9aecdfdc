#pragma once

#include "domain/models/focus/today_focus_group.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

// The focus picker's outcome: a task to make the focus, the focus removed, or nothing changed.
struct TodayFocusChoice {
    enum class Kind { task, clear, cancel };
    Kind kind = Kind::cancel;
    qint64 taskId = 0; // with `task`

    bool operator==(const TodayFocusChoice &other) const = default;
};

// "Bugünün odağını seç": the open tasks under their group headers, the current focus marked; a
// task answers with itself, "Odağı kaldır" (only with a current focus) with the removal,
// "Vazgeç" with no change. Only its own buttons close it.
void showTodayFocusPicker(QWidget *context, std::vector<TodayFocusGroup> groups, std::optional<qint64> focusTaskId,
                          std::function<void(TodayFocusChoice)> onChoice);

} // namespace orvel
