#pragma once

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvel {

// The height a widget asks for when it is `width` wide, within its own height limits.
inline int heightAtWidth(const QWidget &widget, int width)
{
    const int wanted = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::clamp(wanted, widget.minimumHeight(), widget.maximumHeight());
}

// Left edge and width in whole pixels of column `index` of `columns` equal columns that
// share `width` with `gap` between them; rounding the edges keeps the gaps even.
struct ColumnSpan {
    int left = 0;
    int width = 0;
};

inline ColumnSpan equalColumnSpan(int width, int columns, double gap, int index)
{
    const double extent = (width - gap * (columns - 1)) / columns;
    const double start = index * (extent + gap);
    const int left = static_cast<int>(std::lround(start));
    return {left, static_cast<int>(std::lround(start + extent)) - left};
}

} // namespace orvel
