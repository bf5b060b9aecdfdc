#include "editor/pdf/creator_document_pdf_shaped_run.h"

#include "editor/pdf/creator_document_pdf_font_set.h"
#include "editor/pdf/creator_document_pdf_glyph_coverage.h"
#include "editor/pdf/creator_document_pdf_page.h"
#include "editor/pdf/creator_document_pdf_text_run_scale.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

namespace orvel {
namespace {

// The writer's resolution: a font resolved against this image has the pixel size the writer
// gives it, whatever the screen's resolution is.
constexpr int kWriterDotsPerMeter = 3780; // 96 dpi

const QImage &writerResolutionImage()
{
    static const QImage image = [] {
        QImage dots(1, 1, QImage::Format_Mono);
        dots.setDotsPerMeterX(kWriterDotsPerMeter);
        dots.setDotsPerMeterY(kWriterDotsPerMeter);
        return dots;
    }();
    return image;
}

CreatorDocumentPdfShapedRun shapedRun(const QString &text, const QFont &font, double fontSize, double measuredWidth)
{
    // One unbounded line, as the painter lays out a string it is asked to draw.
    QTextLayout layout(text, font, &writerResolutionImage());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    CreatorDocumentPdfShapedRun shaped;
    if (line.isValid()) {
        const double baseline = line.ascent();
        for (const QGlyphRun &run : line.glyphRuns()) {
            shaped.glyphIndexes += run.glyphIndexes();
            for (const QPointF &position : run.positions())
                shaped.glyphPositions.append({position.x(), position.y() - baseline});
        }
    }
    const double advance = fontSize > 0 && line.isValid() ? line.horizontalAdvance() / fontSize : 0;
    shaped.scale = creatorDocumentPdfTextRunScale(advance, fontSize, measuredWidth);
    return shaped;
}

// Whether Qt's one-line layout would place every character of `text` as one glyph at its
// advance: printable Latin (Turkish included), dashes, quotation marks and the ellipsis, none
// that shapes, joins, combines, breaks or hides. Such text is placed from its raw font, without
// a layout, which Qt builds and reads under one font lock that every thread shares.
bool placedAtItsAdvances(const QString &text)
{
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (!((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x250 && c != 0xAD) || (c >= 0x2010 && c < 0x2028)))
            return false;
    }
    return !text.isEmpty();
}

CreatorDocumentPdfShapedRun placedRun(const QString &text, const QRawFont &font, double fontSize, double measuredWidth)
{
    CreatorDocumentPdfShapedRun shaped;
    shaped.glyphIndexes = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(shaped.glyphIndexes, QRawFont::KernedAdvances);
    shaped.glyphPositions.reserve(advances.size());
    double x = 0;
    for (const QPointF &advance : advances) {
        shaped.glyphPositions.append({x, 0});
        x += advance.x();
    }
    shaped.scale = creatorDocumentPdfTextRunScale(fontSize > 0 ? x / fontSize : 0, fontSize, measuredWidth);
    return shaped;
}

} // namespace

QString creatorDocumentPdfDrawnText(const QString &text)
{
    QString drawn;
    drawn.reserve(text.size());
    for (const QChar unit : text)
        if (!isCreatorDocumentPdfLineBreak(unit.unicode()))
            drawn += unit;
    return drawn;
}

QList<CreatorDocumentPdfShapedRun> shapeCreatorDocumentPdfPageText(const CreatorDocumentPdfPage &page,
                                                                   const CreatorDocumentPdfFontSet &fonts)
{
    // A page uses a few faces and sizes; each is resolved once.
    QHash<std::pair<int, double>, QFont> resolved;
    QHash<std::pair<int, double>, QRawFont> raw;
    QList<CreatorDocumentPdfShapedRun> shaped;
    shaped.reserve(page.textRuns().size());
    for (const CreatorDocumentPdfTextRun &run : page.textRuns()) {
        const std::pair key{static_cast<int>(run.fontFace), run.fontSize};
        auto font = resolved.find(key);
        if (font == resolved.end())
            font = resolved.insert(key, QFont(fonts.font(run.fontFace, run.fontSize), &writerResolutionImage()));
        const QString text = creatorDocumentPdfDrawnText(run.text);
        if (!placedAtItsAdvances(text)) {
            shaped.append(shapedRun(text, *font, run.fontSize, run.bounds.width()));
            continue;
        }
        auto rawFont = raw.find(key);
        if (rawFont == raw.end())
            rawFont = raw.insert(key, QRawFont::fromFont(*font));
        shaped.append(placedRun(text, *rawFont, run.fontSize, run.bounds.width()));
    }
    return shaped;
}

} // namespace orvel
