/*
 * Makes a named step fail on request: a hit takes an armed entry from one registry shared by the
 * whole process and turns its payload back into a FaultAction. Hitting, arming and clearing each
 * read the environment first, so what a test sets in code comes after it and wins.
 */
#include "core/utils/fault_point.h"

#include "core/errors/errors.h"
#include "core/utils/fault_registry.h"

#include <QStringList>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace orvel {
namespace {

FaultRegistry &faultPoints()
{
    static FaultRegistry registry;
    return registry;
}

// Re-arming a point replaces what it had, so a test states its points' whole state.
void armPoint(const QString &name, FaultAction action, int count, int skip)
{
    faultPoints().disarm(name);
    faultPoints().arm({name, {}, static_cast<int>(action), count, skip});
}

// Each entry is armed for one hit. An action other than "exit", or none, means throwError:
// "a=exit, b" ends the process at a and throws StateError at b.
void readEnvironment()
{
    const QString armedPoints = qEnvironmentVariable("ORVEL_FAULT_POINTS");
    for (const QString &entry : armedPoints.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        const QString action = entry.section(QLatin1Char('='), 1).trimmed();
        armPoint(name,
                 action == QStringLiteral("exit") ? FaultAction::exitProcess
                                                  : FaultAction::throwError,
                 1, 0);
    }
}

std::once_flag environmentRead;

void readEnvironmentOnce()
{
    std::call_once(environmentRead, readEnvironment);
}

} // namespace

void faultPoint(const char *name)
{
    readEnvironmentOnce();
    // Leaves before the name is converted, so an unarmed point costs little.
    if (!faultPoints().armed())
        return;
    const QString key = QString::fromUtf8(name);
    const auto action = faultPoints().take(key);
    if (!action)
        return;
    const QString message = QStringLiteral("Fault point ") + key;
    switch (static_cast<FaultAction>(*action)) {
    case FaultAction::exitProcess:
        // _Exit runs no destructors or atexit handlers, so the process stops as abruptly as in a
        // crash.
        std::_Exit(FaultPoints::exitCode);
    case FaultAction::throwUnexpected:
        throw std::runtime_error(message.toStdString());
    case FaultAction::throwError:
        break;
    }
    throw StateError(message);
}

void FaultPoints::arm(const QString &name, FaultAction action, int count, int skip)
{
    readEnvironmentOnce();
    // armPoint disarms first, so without this check a count of 0 would drop what the point already
    // had.
    if (count > 0)
        armPoint(name, action, count, skip);
}

void FaultPoints::clear()
{
    // Otherwise the next hit would read the environment and arm its points again after the clear.
    readEnvironmentOnce();
    faultPoints().clear();
}

} // namespace orvel
