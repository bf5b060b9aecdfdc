#pragma once

#include "core/utils/json.h"

#include <QRectF>
#include <optional>

namespace orvel {

// The widget's bounds on the screen as the native side sends them ({"left", "top", "right",
// "bottom"} in physical pixels): all four finite numbers, left < right and top < bottom; else none.
std::optional<QRectF> parseWidgetSourceBounds(const Json &value);

} // namespace orvel
