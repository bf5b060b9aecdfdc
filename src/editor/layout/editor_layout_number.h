#pragma once

#include <QRectF>
#include <QString>

namespace orvel {

// A double as layout messages print it: the shortest text that reads back as the same
// value, ".0" for integral values, and "NaN", "Infinity" or "-Infinity" for the rest.
QString editorLayoutNumber(double value);

// A rectangle as layout messages print it: "Rect.fromLTRB(left, top, right, bottom)".
QString editorLayoutRect(const QRectF &rect);

} // namespace orvel
