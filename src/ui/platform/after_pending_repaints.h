#pragma once

#include <QObject>
#include <functional>

namespace orvel {

// Runs `work` on the UI thread once the repaints already asked for have been drawn: it is
// posted behind them, at the low priority Qt gives a window's repaint, so it waits for the frame
// they make and for no timer. Nothing runs once `context` is gone. UI thread only.
void runAfterPendingRepaints(QObject *context, std::function<void()> work);

} // namespace orvel
