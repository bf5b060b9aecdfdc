#pragma once

#include <QString>
#include <functional>

namespace orvel {

// Counts a usage event ("task_created", "task_completed", ...). Empty while the network is
// switched off: then nothing is reported.
using UsageTelemetryCallback = std::function<void(const QString &event)>;

} // namespace orvel
