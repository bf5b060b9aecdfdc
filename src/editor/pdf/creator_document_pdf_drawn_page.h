#pragma once

#include "editor/pdf/creator_document_pdf_font_face.h"
#include "editor/pdf/creator_document_pdf_shaped_run.h"

#include <QColor>
#include <QList>
#include <QPen>
#include <QRectF>
#include <optional>

namespace orvel {

class CreatorDocumentPdfFontSet;
class CreatorDocumentPdfPage;

struct CreatorDocumentPdfDrawnLine {
    QPointF start;
    QPointF end;
    QPen pen;
};

struct CreatorDocumentPdfDrawnRectangle {
    QRectF rect;
    std::optional<QColor> fill;
    std::optional<QPen> stroke;
};

// A text run as the writer draws it: its ground, its glyphs placed from `origin` and stretched
// by the shaped run's scale, in `pen`, then its underline and strike-through, all cut at `clip`.
struct CreatorDocumentPdfDrawnText {
    std::optional<QRectF> clip;
    std::optional<QColor> background;
    QRectF bounds;
    QPen pen;
    QPointF origin;
    CreatorDocumentPdfFontFace fontFace = CreatorDocumentPdfFontFace::regular;
    double fontSize = 14;
    CreatorDocumentPdfShapedRun glyphs;
    QList<CreatorDocumentPdfDrawnLine> decorations;
};

// A page with everything the writer's painter is handed made beforehand: the text shaped, the
// colours and pens made, the rectangles checked. It is made on any thread, so the one thread
// that writes the file spends its time in the writer alone.
struct CreatorDocumentPdfDrawnPage {
    QList<CreatorDocumentPdfDrawnRectangle> rectangles;
    QList<CreatorDocumentPdfDrawnLine> lines;
    QList<CreatorDocumentPdfDrawnText> texts;
};

// `page` ready to draw. The shaping's failures come first (those of creatorDocumentPdfTextRunScale,
// in run order), then StateError "A PDF table rectangle is invalid." for a rectangle without a
// finite, positive area. Reentrant, as the shaping is.
CreatorDocumentPdfDrawnPage drawnCreatorDocumentPdfPage(const CreatorDocumentPdfPage &page,
                                                        const CreatorDocumentPdfFontSet &fonts);

} // namespace orvel
