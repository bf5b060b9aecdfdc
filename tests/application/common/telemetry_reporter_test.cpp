#include "application/common/telemetry_reporter.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// A controller whose database has failed: every count throws.
class FailingTelemetry : public TelemetryReporter::Target {
public:
    FailingTelemetry() { TelemetryReporter::registerTarget(this); }
    ~FailingTelemetry() override { TelemetryReporter::unregisterTarget(this); }

    void record(const QString &, qint64) override
    {
        ++calls;
        throw StateError(u"database is locked"_s);
    }
    void recordMetrics(const std::map<QString, qint64> &) override
    {
        ++calls;
        throw StateError(u"database is locked"_s);
    }

    int calls = 0;
};

// The hooks run on the error path and in start-up: a failing count must not become a second failure there.
TEST(TelemetryReporter, AControllerThatFailsNeverFailsTheCaller)
{
    FailingTelemetry telemetry;
    EXPECT_NO_THROW(TelemetryReporter::recordEvent(u"task_created"_s));
    EXPECT_NO_THROW(TelemetryReporter::recordStartup(1250700us));
    EXPECT_NO_THROW(TelemetryReporter::recordError(u"toolkit_error"_s));
    EXPECT_EQ(telemetry.calls, 3);
}

} // namespace
} // namespace orvel
