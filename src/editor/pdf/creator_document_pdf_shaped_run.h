#pragma once

#include <QList>
#include <QPointF>

namespace orvel {

class CreatorDocumentPdfFontSet;
class CreatorDocumentPdfPage;

// A text run's glyphs as the writer draws them: its text (line breaks left out) shaped once in
// the run's PDF face and size at the writer's 96 dpi, each glyph placed from the run's origin on
// its baseline, and the horizontal scale that gives the text the width the editor measured.
struct CreatorDocumentPdfShapedRun {
    QList<quint32> glyphIndexes;
    QList<QPointF> glyphPositions;
    double scale = 1;
};

// The text runs of `page` shaped, in the page's order; the scale's failures are those of
// creatorDocumentPdfTextRunScale. Reentrant: several threads may shape pages at once, so the
// writer's thread only draws glyphs that are already placed.
QList<CreatorDocumentPdfShapedRun> shapeCreatorDocumentPdfPageText(const CreatorDocumentPdfPage &page,
                                                                   const CreatorDocumentPdfFontSet &fonts);

// The text a run draws: its characters without the line breaks.
QString creatorDocumentPdfDrawnText(const QString &text);

} // namespace orvel
