/*
 * Feeds Qt's application state, and the coming quit, into the lifecycle source, starting from the
 * state Qt reports at construction. Later states pass through _change(), which drops one equal to
 * currentState().
 */
#include "ui/platform/qt_app_lifecycle_source.h"

#include <QGuiApplication>

namespace orvel {

AppLifecycleState appLifecycleStateOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached only by a value outside the four cases, which then counts as resumed.
    return AppLifecycleState::resumed;
}

QtAppLifecycleSource::QtAppLifecycleSource()
    : AppLifecycleSource(appLifecycleStateOf(QGuiApplication::applicationState()))
{
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &_context,
                     [this](Qt::ApplicationState state) { _change(appLifecycleStateOf(state)); });
    // Quitting has no Qt::ApplicationState of its own, hence the second signal.
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, &_context,
                     [this] { _change(AppLifecycleState::detached); });
}

void QtAppLifecycleSource::_change(AppLifecycleState state)
{
    if (currentState() != state)
        announce(state);
}

} // namespace orvel
