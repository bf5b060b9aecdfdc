/*
 * Builds the text of a too-narrow layout error, with both widths written by the shared double
 * formatter.
 */
#include "editor/layout/cell_layout_errors.h"

#include "core/utils/json.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

QString formatLayoutDouble(double value)
{
    // NaN and the infinities are answered first, so formatJsonReal is handed finite values only.
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value > 0 ? u"Infinity"_s : u"-Infinity"_s;
    return QString::fromStdString(formatJsonReal(value));
}

CellLayoutTooNarrow::CellLayoutTooNarrow(double width, double markerWidth)
    : OrvelError(u"CellLayoutTooNarrow: width "_s + formatLayoutDouble(width) +
                 u" must be greater than the measured marker width "_s + formatLayoutDouble(markerWidth) + u"."_s),
      _width(width), _markerWidth(markerWidth)
{
}

} // namespace orvel
