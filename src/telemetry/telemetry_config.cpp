/*
 * Supplies the build's telemetry address and version with a factory for the HTTP client, and turns
 * an address into a URL only once its parts have been checked.
 */
#include "telemetry/telemetry_config.h"

#include "core/errors/errors.h"
#include "core/platform/automated_run.h"
#include "core/platform/build_info.h"
#include "core/platform/curl_http_client.h"

using namespace Qt::StringLiterals;

namespace orvel {

TelemetryConfig TelemetryConfig::builtIn()
{
    return {.endpoint = builtInTelemetryEndpoint(), .appVersion = buildVersionNumber()};
}

QUrl TelemetryConfig::requireEndpoint() const
{
    // StrictMode does not correct malformed text, so it yields an invalid URL and the check below
    // throws.
    const QUrl url(endpoint.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || !url.userInfo().isEmpty() || url.host().isEmpty()
        || url.hasQuery() || url.hasFragment() || url.path() != u"/v1/public/telemetry"_s)
        throw FormatError(u"Orvel telemetri adresi geçersiz."_s);
    return url;
}

TelemetryUploadSetup TelemetryUploadSetup::builtIn()
{
    return {.config = TelemetryConfig::builtIn(), .makeClient = []() -> std::shared_ptr<HttpClient> {
                // Checked when makeClient is called, so the setup can still be built in an
                // automated run.
                if (isAutomatedRun())
                    throw StateError(u"Telemetry tests must inject an HttpClient or use a loopback endpoint."_s);
                return std::make_shared<CurlHttpClient>(HttpClientOptions{});
            }};
}

} // namespace orvel
