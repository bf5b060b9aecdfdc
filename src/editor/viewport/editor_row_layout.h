#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_text_paragraph.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

namespace orvel {

// The geometry of one laid-out row, or in the paged layout of one page fragment of a
// row: what the painter draws and the gestures hit. The paragraphs belong to the
// layout's cache; a reader keeps them only while it paints (once evicted they are
// disposed).
struct EditorRowLayout {
    int index = 0;
    EditorRow row;
    std::shared_ptr<const EditorTextParagraph> painter;
    double top = 0;
    double height = 0; // 0 for a hidden row
    double textLeft = 0;
    double textTop = 0;
    std::optional<QRectF> checkboxRect{};   // 16 x 16, to-do rows
    QList<double> guides{};                 // x of the indentation guides
    std::optional<QRectF> foldButtonRect{}; // 36 x 40, foldable headings
    std::optional<QRectF> quoteBarRect{};   // 2 px wide, quoted rows
    std::shared_ptr<const EditorTextParagraph> markerPainter{};
    std::optional<QPointF> markerOffset{};
    std::optional<QRectF> tableRect{}; // the table panel, continuous layout only
    std::optional<QRectF> clipRect{};  // the page fragment, paged layout only
};

} // namespace orvel
