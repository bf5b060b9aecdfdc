/*
 * Turns the four edges into a rectangle, or into nothing at the first entry that is missing, not a
 * number or not finite.
 */
#include "features/widget_quick_task/widget_source_bounds.h"

#include <cmath>

namespace orvel {

std::optional<QRectF> parseWidgetSourceBounds(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    double edges[4] = {};
    const char *const names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        const auto found = value.find(names[i]);
        if (found == value.end() || !found->is_number() || !std::isfinite(found->get<double>()))
            return std::nullopt;
        edges[i] = found->get<double>();
    }
    // Equal edges are refused too, so a result has a positive size: 10, 20, 110, 70 gives a
    // rectangle 100 wide and 50 high.
    if (!(edges[0] < edges[2]) || !(edges[1] < edges[3]))
        return std::nullopt;
    return QRectF(QPointF(edges[0], edges[1]), QPointF(edges[2], edges[3]));
}

} // namespace orvel
