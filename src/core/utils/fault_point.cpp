#include "core/utils/fault_point.h"

#include "core/errors/errors.h"

#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace orvel {
namespace {

struct ArmedPoint {
    FaultAction action;
    int count;
    int skip;
};

std::mutex gMutex;
std::map<QString, ArmedPoint> gPoints;
std::atomic<bool> gArmed{false};
std::once_flag gEnvironmentRead;

void armLocked(const QString &name, ArmedPoint point)
{
    gPoints[name] = point;
    gArmed.store(true);
}

void readEnvironment()
{
    const QString armedPoints = qEnvironmentVariable("ORVEL_FAULT_POINTS");
    std::lock_guard lock(gMutex);
    for (const QString &entry : armedPoints.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        const QString action = entry.section(QLatin1Char('='), 1).trimmed();
        armLocked(name, {action == QStringLiteral("exit") ? FaultAction::exitProcess
                                                          : FaultAction::throwError,
                         1, 0});
    }
}

} // namespace

void faultPoint(const char *name)
{
    std::call_once(gEnvironmentRead, readEnvironment);
    if (!gArmed.load())
        return;
    const QString key = QString::fromUtf8(name);
    FaultAction action;
    {
        std::lock_guard lock(gMutex);
        const auto it = gPoints.find(key);
        if (it == gPoints.end())
            return;
        if (it->second.skip > 0) {
            --it->second.skip;
            return;
        }
        action = it->second.action;
        if (--it->second.count == 0)
            gPoints.erase(it);
        gArmed.store(!gPoints.empty());
    }
    if (action == FaultAction::exitProcess)
        std::_Exit(FaultPoints::exitCode);
    throw StateError(QStringLiteral("Fault point ") + key);
}

void FaultPoints::arm(const QString &name, FaultAction action, int count, int skip)
{
    std::call_once(gEnvironmentRead, readEnvironment);
    if (count <= 0)
        return;
    std::lock_guard lock(gMutex);
    armLocked(name, {action, count, skip});
}

void FaultPoints::clear()
{
    std::call_once(gEnvironmentRead, readEnvironment);
    std::lock_guard lock(gMutex);
    gPoints.clear();
    gArmed.store(false);
}

} // namespace orvel
