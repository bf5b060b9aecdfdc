#pragma once

#include <QColor>

namespace orvel {

// `color` at `alpha` opacity: the tints and frames the creator tiles paint.
inline QColor creatorTileTint(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace orvel
