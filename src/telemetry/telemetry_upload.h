#pragma once

#include "telemetry/telemetry_config.h"
#include "telemetry/telemetry_counter_map.h"
#include "telemetry/telemetry_device_context.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvel {

class HttpClient;

// The days of `daily` whose counts differ from what the server accepted for them.
TelemetryCounterMap pendingTelemetryDays(const TelemetryCounterMap &daily, const TelemetryCounterMap &acknowledged);
// Whether a day holds a name an older server does not know.
bool containsNewTelemetryEventNames(const TelemetryCounterMap &days);
// Each day with only the names an older server knows; days left empty are dropped.
TelemetryCounterMap legacyTelemetryDays(const TelemetryCounterMap &days);
// The accepted days written over their entries in `acknowledged`.
void acknowledgeTelemetryDays(TelemetryCounterMap &acknowledged, const TelemetryCounterMap &accepted);

// The upload's JSON body for `days`.
QByteArray telemetryUploadBody(const QString &installationId, const TelemetryConfig &config,
                               const TelemetryDeviceContext &context, const TelemetryCounterMap &days);

// The upload's blocking calls: never on the UI thread. Every failure throws.
class TelemetryUploader {
public:
    TelemetryUploader(HttpClient &client, const TelemetryConfig &config) : _client(client), _config(config) {}

    // Sends the pending days; when the server rejects newer names (422) sends them once more in
    // the older vocabulary. The days the server accepted, or nothing.
    std::optional<TelemetryCounterMap> upload(const QString &installationId, const TelemetryDeviceContext &context,
                                              const TelemetryCounterMap &pending);
    // Asks the server to delete the installation's data; true for a 2xx answer, false for any
    // other answer or failure.
    bool deleteRemote(const QString &installationId);

private:
    // The status of the POST; none when there was nothing to send.
    std::optional<int> _send(const QString &installationId, const TelemetryDeviceContext &context,
                             const TelemetryCounterMap &days);
    int _exchange(const QByteArray &method, const QByteArray &url, std::optional<QByteArray> body);

    HttpClient &_client;
    TelemetryConfig _config;
};

} // namespace orvel
