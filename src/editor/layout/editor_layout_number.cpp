/*
 * Gives error messages one spelling for doubles and rectangles, with finite values delegated to
 * formatJsonReal.
 */
#include "editor/layout/editor_layout_number.h"

#include "core/utils/json.h"

#include <cmath>

namespace orvel {

QString editorLayoutNumber(double value)
{
    // JSON has no spelling for NaN or the infinities, so they are answered before the JSON
    // formatter is asked.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::fromStdString(formatJsonReal(value));
}

QString editorLayoutRect(const QRectF &rect)
{
    return QStringLiteral("Rect.fromLTRB(%1, %2, %3, %4)")
        .arg(editorLayoutNumber(rect.left()), editorLayoutNumber(rect.top()), editorLayoutNumber(rect.right()),
             editorLayoutNumber(rect.bottom()));
}

} // namespace orvel
