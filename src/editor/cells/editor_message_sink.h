#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace orvel {

// Shows a short message to the user for a while (the window's snack bar). Absent where the
// editor has no window to show it in: the message is then not shown.
using EditorMessageSink = std::function<void(const QString &message, std::chrono::milliseconds duration)>;

// How long the table views' messages stay.
inline constexpr std::chrono::milliseconds kEditorTableMessageDuration{4000};

} // namespace orvel
