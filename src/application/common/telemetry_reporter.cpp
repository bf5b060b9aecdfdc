#include "application/common/telemetry_reporter.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Held while a call is forwarded, so a target is never called after it unregistered.
std::mutex &registrationMutex()
{
    static std::mutex mutex;
    return mutex;
}

TelemetryReporter::Target *registeredTarget = nullptr;

// A count that fails stays with the controller: the callers (start-up, the error hooks, the
// commands) never wait for one, and an error counted for it would only fail the same way.
template <class Call>
void forward(Call &&call)
{
    const std::lock_guard lock(registrationMutex());
    if (!registeredTarget)
        return;
    try {
        call(*registeredTarget);
    } catch (...) {
    }
}

} // namespace

void TelemetryReporter::registerTarget(Target *target)
{
    const std::lock_guard lock(registrationMutex());
    registeredTarget = target;
}

void TelemetryReporter::unregisterTarget(Target *target)
{
    const std::lock_guard lock(registrationMutex());
    if (registeredTarget == target)
        registeredTarget = nullptr;
}

void TelemetryReporter::recordEvent(const QString &event, qint64 count)
{
    forward([&](Target &target) { target.record(event, count); });
}

void TelemetryReporter::recordStartup(std::chrono::microseconds duration)
{
    const qint64 milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    if (milliseconds < 1)
        return;
    forward([&](Target &target) { target.recordMetrics({{u"startup_ms"_s, milliseconds}, {u"startup_sample"_s, 1}}); });
}

void TelemetryReporter::recordError(const QString &kind)
{
    forward([&](Target &target) { target.recordMetrics({{u"app_error"_s, 1}, {kind, 1}}); });
}

} // namespace orvel
