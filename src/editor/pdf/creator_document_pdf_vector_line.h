#pragma once

#include <QPointF>
#include <QRgb>

namespace orvel {

// A straight stroke on a PDF page (quote bars, check marks, table grid lines), in logical pixels.
struct CreatorDocumentPdfVectorLine {
    QPointF start{};
    QPointF end{};
    QRgb color = 0xFF000000;
    double width = 1;

    bool operator==(const CreatorDocumentPdfVectorLine &other) const = default;
};

} // namespace orvel
