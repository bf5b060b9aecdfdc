#pragma once

#include <QString>
#include <chrono>
#include <map>

namespace orvel {

// Process-wide entry points for code without access to the provider container (start-up,
// the error hooks, the command runners). They forward to the registered telemetry
// controller and do nothing while none is registered; a failure of the controller never
// reaches the caller. Safe to call from any thread; a target is called under the
// registration lock, so it must not call back into the reporter.
class TelemetryReporter {
public:
    // What a telemetry controller offers the reporter; it decides itself whether to count.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void record(const QString &event, qint64 count) = 0;
        virtual void recordMetrics(const std::map<QString, qint64> &metrics) = 0;
    };

    // A later target replaces an earlier one.
    static void registerTarget(Target *target);
    // Clears the registration only when `target` is still the registered one.
    static void unregisterTarget(Target *target);

    static void recordEvent(const QString &event, qint64 count = 1);
    // Whole milliseconds of the start-up, when there is at least one.
    static void recordStartup(std::chrono::microseconds duration);
    static void recordError(const QString &kind);
};

} // namespace orvel
