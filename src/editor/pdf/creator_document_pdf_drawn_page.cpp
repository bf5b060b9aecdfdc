/*
 * Converts a page model into plain values ready for painting, without painting anything itself.
 * The text is shaped first; then rectangles, lines and text runs are converted in the page's own
 * order, and each text run takes over the glyphs shaped for it. An invalid rectangle stops the
 * whole page with an exception, so no half-made page is returned.
 */
#include "editor/pdf/creator_document_pdf_drawn_page.h"

#include "core/errors/errors.h"
#include "editor/pdf/creator_document_pdf_page.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Colours are drawn opaque; the page model's alpha is not applied.
QColor pdfColor(QRgb color) { return QColor(qRed(color), qGreen(color), qBlue(color)); }

// A stroke as a PDF draws one by default: flat ends and mitred corners, not Qt's square caps.
QPen pdfPen(QRgb color, double width) { return QPen(pdfColor(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

CreatorDocumentPdfDrawnRectangle drawnRectangle(const CreatorDocumentPdfVectorRect &rectangle)
{
    const QRectF &rect = rectangle.rect;
    // The finite tests are needed beside the size tests, because a NaN width compares false with
    // <= 0 and would pass them.
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()) || rect.width() <= 0 || rect.height() <= 0)
        throw StateError(u"A PDF table rectangle is invalid."_s);
    CreatorDocumentPdfDrawnRectangle drawn{.rect = rect, .fill = std::nullopt, .stroke = std::nullopt};
    // Fill and stroke are set independently, so a rectangle may carry both, one or neither.
    if (rectangle.fillColor)
        drawn.fill = pdfColor(*rectangle.fillColor);
    if (rectangle.strokeColor)
        drawn.stroke = pdfPen(*rectangle.strokeColor, rectangle.strokeWidth);
    return drawn;
}

CreatorDocumentPdfDrawnText drawnText(const CreatorDocumentPdfTextRun &run, CreatorDocumentPdfShapedRun glyphs)
{
    CreatorDocumentPdfDrawnText drawn{.clip = run.clipBounds,
                                      .background = std::nullopt,
                                      .bounds = run.bounds,
                                      .pen = QPen(pdfColor(run.color)),
                                      .origin = {run.x, run.baseline},
                                      .fontFace = run.fontFace,
                                      .fontSize = run.fontSize,
                                      .glyphs = std::move(glyphs),
                                      .decorations = {}};
    if (run.backgroundColor)
        drawn.background = pdfColor(*run.backgroundColor);
    if (!run.underline && !run.strikeThrough)
        return drawn;
    // Made only for runs that have a decoration. The width has a floor of 0.5: a thickness of 0.2
    // becomes 0.5, while 1.2 stays.
    const QPen decoration = pdfPen(run.color, std::max(run.decorationThickness, 0.5));
    if (run.underline) {
        // Y grows downwards, so adding moves below the baseline: at baseline 100 and size 20 the
        // underline lies at 101.6 and the strike-through at 94. Both span the full bounds of the
        // run, not the glyphs' own extent.
        const double y = run.baseline + 0.08 * run.fontSize;
        drawn.decorations.append({{run.bounds.left(), y}, {run.bounds.right(), y}, decoration});
    }
    if (run.strikeThrough) {
        const double y = run.baseline - 0.3 * run.fontSize;
        drawn.decorations.append({{run.bounds.left(), y}, {run.bounds.right(), y}, decoration});
    }
    return drawn;
}

} // namespace

CreatorDocumentPdfDrawnPage drawnCreatorDocumentPdfPage(const CreatorDocumentPdfPage &page,
                                                        const CreatorDocumentPdfFontSet &fonts)
{
    QList<CreatorDocumentPdfShapedRun> shaped = shapeCreatorDocumentPdfPageText(page, fonts);
    CreatorDocumentPdfDrawnPage drawn;
    drawn.rectangles.reserve(page.rectangles().size());
    for (const CreatorDocumentPdfVectorRect &rectangle : page.rectangles())
        drawn.rectangles.append(drawnRectangle(rectangle));
    drawn.lines.reserve(page.lines().size());
    for (const CreatorDocumentPdfVectorLine &line : page.lines())
        drawn.lines.append({line.start, line.end, pdfPen(line.color, line.width)});
    drawn.texts.reserve(page.textRuns().size());
    // Runs and shaped glyphs are paired by index, so the shaped list must hold one entry per run
    // in the same order. Each entry is moved out and must not be read again afterwards.
    for (qsizetype i = 0; i < page.textRuns().size(); ++i)
        drawn.texts.append(drawnText(page.textRuns()[i], std::move(shaped[i])));
    return drawn;
}

} // namespace orvel
