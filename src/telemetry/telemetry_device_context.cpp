/*
 * Reads the kernel version and the product name through Qt, tidies both texts with the same
 * cleaner and writes them as the JSON object that goes into the upload body.
 */
#include "telemetry/telemetry_device_context.h"

#include "core/utils/json.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

constexpr qsizetype kMaxCodePoints = 128;

// A surrogate pair is taken as one step of two units, so the cut never splits it: with a count of
// 1, an emoji stored as two units is kept whole.
QString firstCodePoints(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < count; ++taken)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

} // namespace

Json TelemetryDeviceContext::toJson() const
{
    Json json = Json::object();
    json["form_factor"] = "desktop";
    json["os_version"] = jsonString(osVersion);
    if (model)
        json["model"] = jsonString(*model);
    return json;
}

std::optional<QString> cleanTelemetryDeviceText(const QString &text)
{
    const QString cleaned = text.simplified();
    if (cleaned.isEmpty() || cleaned.compare(u"unknown"_s, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Trimmed again, since the cut can fall just after a blank.
    return firstCodePoints(cleaned, kMaxCodePoints).trimmed();
}

const TelemetryDeviceContext &telemetryDeviceContext()
{
    static const TelemetryDeviceContext context{
        .osVersion = cleanTelemetryDeviceText(QSysInfo::kernelVersion()).value_or(u"windows"_s),
        .model = cleanTelemetryDeviceText(QSysInfo::prettyProductName()),
    };
    return context;
}

} // namespace orvel
