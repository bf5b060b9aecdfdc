#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace orvel {

class HttpClient;

// Where the usage figures go and which version sends them.
struct TelemetryConfig {
    // An https address on the sync server's host whose path is "/v1/public/telemetry".
    QString endpoint;
    // The build's version without its leading "v": "0.4.0+26".
    QString appVersion;

    // This build's own values.
    static TelemetryConfig builtIn();
    // The endpoint, checked; throws the format error "Orvel telemetri adresi geçersiz." when it
    // is not https, has user information, no host, a query or a fragment, or another path.
    QUrl requireEndpoint() const;
};

// What the controller uploads with: its address and the client, made on first use and kept.
struct TelemetryUploadSetup {
    TelemetryConfig config;
    std::function<std::shared_ptr<HttpClient>()> makeClient;

    // The build's endpoint over libcurl; in an automated run the client refuses to be made, so a
    // test can never reach the real endpoint.
    static TelemetryUploadSetup builtIn();
};

} // namespace orvel
