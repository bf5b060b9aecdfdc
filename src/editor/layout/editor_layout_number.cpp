#include "editor/layout/editor_layout_number.h"

#include "core/utils/json.h"

#include <cmath>

namespace orvel {

QString editorLayoutNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::fromStdString(formatJsonReal(value));
}

} // namespace orvel
