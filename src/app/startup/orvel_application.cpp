/*
 * Wraps Qt's event delivery in a try block.
 */
#include "app/startup/orvel_application.h"

#include "app/startup/error_hooks.h"

namespace orvel {

bool OrvelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Without hooks in place the same exception travels on to the caller.
        if (!handleUncaughtError(std::current_exception()))
            throw;
        return false;
    }
}

} // namespace orvel
