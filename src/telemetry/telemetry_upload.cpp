/*
 * Works out which days the server still needs, sends them as JSON and reports which were accepted.
 * A day goes out with its full totals, not the difference, whenever they differ from the
 * acknowledged ones. The uploader posts the pending days and, on a 422 that newer names may
 * explain, posts a reduced copy once. What it returns has the shape acknowledgeTelemetryDays
 * takes, so that later comparisons can skip those days.
 */
#include "telemetry/telemetry_upload.h"

#include "core/platform/http_client.h"
#include "core/utils/json.h"
#include "telemetry/telemetry_events.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

constexpr std::chrono::milliseconds kAnswerWait{8000};

bool isSuccess(int status) { return status >= 200 && status < 300; }

// Equal sizes plus a match for each event make the two equal whatever the order of their events; a
// day never acknowledged arrives as null and differs.
bool sameMetrics(const Json &daily, const Json *acknowledged)
{
    if (!acknowledged || !acknowledged->is_object() || acknowledged->size() != daily.size())
        return false;
    for (const auto &[event, count] : daily.items()) {
        if (!acknowledged->contains(event) || (*acknowledged)[event] != count)
            return false;
    }
    return true;
}

} // namespace

TelemetryCounterMap pendingTelemetryDays(const TelemetryCounterMap &daily, const TelemetryCounterMap &acknowledged)
{
    TelemetryCounterMap pending = TelemetryCounterMap::object();
    for (const auto &[day, counts] : daily.items()) {
        const auto found = acknowledged.find(day);
        if (!sameMetrics(counts, found == acknowledged.end() ? nullptr : &*found))
            pending[day] = counts;
    }
    return pending;
}

bool containsNewTelemetryEventNames(const TelemetryCounterMap &days)
{
    for (const auto &[day, counts] : days.items()) {
        for (const auto &[event, count] : counts.items()) {
            // A name outside the usage events is not legacy either, so it too counts as new here.
            if (!isLegacyTelemetryEvent(jsonText(event)))
                return true;
        }
    }
    return false;
}

TelemetryCounterMap legacyTelemetryDays(const TelemetryCounterMap &days)
{
    TelemetryCounterMap legacy = TelemetryCounterMap::object();
    for (const auto &[day, counts] : days.items()) {
        Json kept = Json::object();
        for (const auto &[event, count] : counts.items()) {
            if (isLegacyTelemetryEvent(jsonText(event)))
                kept[event] = count;
        }
        if (!kept.empty())
            legacy[day] = std::move(kept);
    }
    return legacy;
}

void acknowledgeTelemetryDays(TelemetryCounterMap &acknowledged, const TelemetryCounterMap &accepted)
{
    // Indexing by a day name throws on a JSON array or number, so such a value is replaced first.
    if (!acknowledged.is_object())
        acknowledged = TelemetryCounterMap::object();
    // The whole day is replaced, not merged. After a fallback, a day with task_created 2 and
    // app_resume 1 is stored as task_created 2 alone; the sizes 1 and 2 differ, so
    // pendingTelemetryDays lists that day again.
    for (const auto &[day, counts] : accepted.items())
        acknowledged[day] = counts;
}

QByteArray telemetryUploadBody(const QString &installationId, const TelemetryConfig &config,
                               const TelemetryDeviceContext &context, const TelemetryCounterMap &days)
{
    Json body = Json::object();
    body["schema_version"] = 2;
    body["installation_id"] = jsonString(installationId);
    body["source"] = "windows";
    body["app_version"] = jsonString(config.appVersion);
    body["consent_version"] = "2";
    body["device_context"] = context.toJson();
    Json list = Json::array();
    for (const auto &[day, counts] : days.items()) {
        Json metrics = Json::array();
        for (const auto &[event, count] : counts.items()) {
            Json metric = Json::object();
            metric["event"] = event;
            metric["count"] = count;
            metrics.push_back(std::move(metric));
        }
        Json entry = Json::object();
        entry["local_date"] = day;
        entry["metrics"] = std::move(metrics);
        list.push_back(std::move(entry));
    }
    body["days"] = std::move(list);
    return QByteArray::fromStdString(writeJsonUtf8(body));
}

std::optional<TelemetryCounterMap> TelemetryUploader::upload(const QString &installationId,
                                                             const TelemetryDeviceContext &context,
                                                             const TelemetryCounterMap &pending)
{
    const std::optional<int> status = _send(installationId, context, pending);
    if (!status)
        return std::nullopt;
    if (isSuccess(*status))
        return pending;
    // Without a newer name the reduced copy would hold the same counts that were just refused, so
    // a second request is made only when there is one.
    if (*status != 422 || !containsNewTelemetryEventNames(pending))
        return std::nullopt;
    // When the pending days hold newer names alone this is empty, _send makes no request and the
    // result is nothing.
    const TelemetryCounterMap legacy = legacyTelemetryDays(pending);
    const std::optional<int> legacyStatus = _send(installationId, context, legacy);
    // Gives back the reduced days, not the pending ones, so that the counts left out are not taken
    // as accepted.
    return legacyStatus && isSuccess(*legacyStatus) ? std::optional(legacy) : std::nullopt;
}

std::optional<int> TelemetryUploader::_send(const QString &installationId, const TelemetryDeviceContext &context,
                                            const TelemetryCounterMap &days)
{
    if (days.empty())
        return std::nullopt;
    const QUrl endpoint = _config.requireEndpoint();
    return _exchange("POST", endpoint.toEncoded(), telemetryUploadBody(installationId, _config, context, days));
}

bool TelemetryUploader::deleteRemote(const QString &installationId)
{
    // A std::exception ends here as false, while upload lets it reach its caller.
    try {
        QUrl url = _config.requireEndpoint();
        // Encoded so that a slash or a question mark in the id stays inside this one path segment.
        const QByteArray encoded = url.toEncoded() + "/windows/" + QUrl::toPercentEncoding(installationId);
        return isSuccess(_exchange("DELETE", encoded, std::nullopt));
    } catch (const std::exception &) {
        return false;
    }
}

int TelemetryUploader::_exchange(const QByteArray &method, const QByteArray &url, std::optional<QByteArray> body)
{
    HttpRequest request{.method = method, .url = url, .headers = {}, .body = std::move(body),
                        .phaseTimeout = kAnswerWait};
    if (request.body) {
        request.headers.emplace_back("content-type", "application/json; charset=utf-8");
        request.headers.emplace_back("cache-control", "no-store");
    }
    // Stays 0, which isSuccess refuses, if no response head arrives. The callback writes to this
    // local, so it must run before send returns.
    int status = 0;
    _client.send(
        request, [&status](const HttpResponseHead &head) { status = head.status; }, [](QByteArrayView) {});
    return status;
}

} // namespace orvel
