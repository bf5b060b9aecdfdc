#pragma once

#include <QString>
#include "core/utils/json.h"
#include <optional>

namespace orvel {

// What the upload tells about the device: always a desktop, the system's version and, when it
// can be read, the name of the installed edition.
struct TelemetryDeviceContext {
    QString osVersion;
    std::optional<QString> model;

    // {"form_factor":"desktop","os_version":…[,"model":…]} in this order.
    Json toJson() const;
};

// Runs of white space made one blank, trimmed, cut to 128 code points; none for an empty text
// or "unknown" in any case.
std::optional<QString> cleanTelemetryDeviceText(const QString &text);

// This device's context, read once per process.
const TelemetryDeviceContext &telemetryDeviceContext();

} // namespace orvel
