#pragma once

#include "core/platform/app_lifecycle.h"

#include <QObject>

namespace orvel {

// The application's lifecycle as Qt reports it: the application state (active → resumed,
// inactive, hidden, suspended → paused), and detached when the window has agreed to close or
// the application is about to quit. On the UI thread.
class QtAppLifecycleSource final : public AppLifecycleSource {
public:
    QtAppLifecycleSource();

    // The window is going away: the focus timer freezes and checkpoints.
    void windowClosing() { _change(AppLifecycleState::detached); }

private:
    void _change(AppLifecycleState state);

    QObject _context;
};

// The lifecycle state of a Qt application state.
AppLifecycleState appLifecycleStateOf(Qt::ApplicationState state);

} // namespace orvel
