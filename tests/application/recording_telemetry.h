#pragma once

#include "application/common/telemetry_reporter.h"

#include <QString>
#include <QStringList>

namespace orvel::testing {

// A telemetry controller stand-in that writes down what reaches it while it is registered.
class RecordingTelemetry : public TelemetryReporter::Target {
public:
    RecordingTelemetry() { TelemetryReporter::registerTarget(this); }
    ~RecordingTelemetry() override { TelemetryReporter::unregisterTarget(this); }

    void record(const QString &event, qint64 count) override
    {
        entries << event + QLatin1Char('=') + QString::number(count);
    }
    void recordMetrics(const std::map<QString, qint64> &metrics) override
    {
        for (const auto &[name, count] : metrics)
            entries << name + QLatin1Char('=') + QString::number(count);
    }

    QStringList entries;
};

} // namespace orvel::testing
