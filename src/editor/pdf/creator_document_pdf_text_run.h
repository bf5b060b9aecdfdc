#pragma once

#include "editor/pdf/creator_document_pdf_font_face.h"

#include <QRectF>
#include <QRgb>
#include <QString>
#include <optional>

namespace orvel {

// One piece of text on one visual line in one style, where the editor measured it on its page;
// logical pixels from the page's top-left corner.
struct CreatorDocumentPdfTextRun {
    QString text{};     // without trailing line breaks
    double x = 0;       // the left of the measured box, where the text starts
    double baseline = 0;
    QRectF bounds{};    // the measured box of the text
    std::optional<QRectF> clipBounds{}; // the table cell the run belongs to; nothing is drawn outside it
    CreatorDocumentPdfFontFace fontFace = CreatorDocumentPdfFontFace::regular;
    double fontSize = 14; // logical pixels
    QRgb color = 0xFF000000;
    std::optional<QRgb> backgroundColor{}; // the highlight behind the box
    bool underline = false;
    bool strikeThrough = false;
    double decorationThickness = 1; // 0.5 to 4, the underline's and the strike-through's

    bool operator==(const CreatorDocumentPdfTextRun &other) const = default;
};

} // namespace orvel
