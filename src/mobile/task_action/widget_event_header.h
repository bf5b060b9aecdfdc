#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The event id of a widget request map whose trimmed "kind" and "action" are the ones given;
// none for anything else (no map, a blank or missing event id, another kind or action).
std::optional<QString> widgetEventId(const Json &value, const QString &kind, const QString &action);

} // namespace orvel
