#pragma once

#include <QRectF>
#include <QRgb>
#include <optional>

namespace orvel {

// A rectangle on a PDF page (to-do boxes, header cell backgrounds), filled, stroked, both or
// neither, in logical pixels.
struct CreatorDocumentPdfVectorRect {
    QRectF rect{};
    std::optional<QRgb> fillColor{};
    std::optional<QRgb> strokeColor{};
    double strokeWidth = 1;

    bool operator==(const CreatorDocumentPdfVectorRect &other) const = default;
};

} // namespace orvel
