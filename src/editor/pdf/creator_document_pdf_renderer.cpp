#include "editor/pdf/creator_document_pdf_renderer.h"

#include "core/errors/errors.h"
#include "core/utils/indexed_jobs.h"
#include "editor/pdf/creator_document_pdf_drawn_page.h"
#include "editor/pdf/creator_document_pdf_font_set.h"
#include "editor/pdf/creator_document_pdf_glyph_coverage.h"
#include "editor/pdf/creator_document_pdf_layout.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// 210 × 297 mm in points, as the writer's A4 page is.
constexpr double kPdfA4Width = 595.275590551181;
constexpr double kPdfA4Height = 841.8897637795275;
constexpr double kPdfPageSizeTolerance = 0.02;
constexpr double kPointsPerPixel = 0.75;
constexpr int kPdfResolution = 96;

// Undoes the painter's state changes however the drawing between ends.
class PainterStateGuard {
public:
    explicit PainterStateGuard(QPainter &painter) : _painter(painter) { _painter.save(); }
    ~PainterStateGuard() { _painter.restore(); }
    PainterStateGuard(const PainterStateGuard &) = delete;
    PainterStateGuard &operator=(const PainterStateGuard &) = delete;

private:
    QPainter &_painter;
};

void drawPdfLine(QPainter &painter, const CreatorDocumentPdfDrawnLine &line)
{
    painter.setPen(line.pen);
    painter.drawLine(line.start, line.end);
}

void drawPdfRectangle(QPainter &painter, const CreatorDocumentPdfDrawnRectangle &rectangle)
{
    if (rectangle.fill)
        painter.fillRect(rectangle.rect, *rectangle.fill);
    if (rectangle.stroke) {
        painter.setPen(*rectangle.stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rectangle.rect);
    }
}

} // namespace

// The glyph runs the writer draws the shaped glyphs with, one per face and size, each in a raw
// font resolved against the writer as the painter resolves the fonts it is given; a run is
// refilled for each text, so drawing one allocates nothing of ours. The writer's parts hold it,
// so it stays outside the anonymous namespace.
class PdfWriterFonts {
public:
    PdfWriterFonts(const CreatorDocumentPdfFontSet &fonts, const QPaintDevice &writer) : _fonts(fonts), _writer(writer) {}

    QGlyphRun &glyphRun(CreatorDocumentPdfFontFace face, double fontSize)
    {
        const std::pair key{static_cast<int>(face), fontSize};
        auto found = _runs.find(key);
        if (found == _runs.end()) {
            QGlyphRun run;
            run.setRawFont(QRawFont::fromFont(QFont(_fonts.font(face, fontSize), &_writer)));
            found = _runs.insert(key, run);
        }
        return *found;
    }

private:
    const CreatorDocumentPdfFontSet &_fonts;
    const QPaintDevice &_writer;
    QHash<std::pair<int, double>, QGlyphRun> _runs;
};

namespace {

// The state changes stay those the file's bytes were made with: the page and each run within
// save and restore the painter, and a run is moved and stretched by translate and scale.
void drawPdfTextUnclipped(QPainter &painter, const CreatorDocumentPdfDrawnText &text, PdfWriterFonts &fonts)
{
    if (text.background)
        painter.fillRect(text.bounds, *text.background);
    {
        PainterStateGuard state(painter);
        painter.setPen(text.pen);
        painter.translate(text.origin);
        painter.scale(text.glyphs.scale, 1);
        if (!text.glyphs.glyphIndexes.isEmpty()) {
            QGlyphRun &glyphs = fonts.glyphRun(text.fontFace, text.fontSize);
            glyphs.setGlyphIndexes(text.glyphs.glyphIndexes);
            glyphs.setPositions(text.glyphs.glyphPositions);
            painter.drawGlyphRun(QPointF(0, 0), glyphs);
        }
    }
    for (const CreatorDocumentPdfDrawnLine &decoration : text.decorations)
        drawPdfLine(painter, decoration);
}

void drawPdfText(QPainter &painter, const CreatorDocumentPdfDrawnText &text, PdfWriterFonts &fonts)
{
    if (!text.clip) {
        drawPdfTextUnclipped(painter, text, fonts);
        return;
    }
    PainterStateGuard state(painter);
    painter.setClipRect(*text.clip);
    drawPdfTextUnclipped(painter, text, fonts);
}

void drawPdfPage(QPainter &painter, const CreatorDocumentPdfDrawnPage &page, PdfWriterFonts &fonts)
{
    PainterStateGuard state(painter);
    for (const CreatorDocumentPdfDrawnRectangle &rectangle : page.rectangles)
        drawPdfRectangle(painter, rectangle);
    for (const CreatorDocumentPdfDrawnLine &line : page.lines)
        drawPdfLine(painter, line);
    for (const CreatorDocumentPdfDrawnText &text : page.texts)
        drawPdfText(painter, text, fonts);
}

// Qt writes the A4 page box in whole points (595 × 842). This gives it A4's exact size and keeps
// its top edge at 842, where Qt measured the drawing from, so every position stays 0.75 × its
// pixel distance from the page's top-left corner. The new text is as long as the old, so no
// offset in the file moves.
QByteArray withExactA4PageBoxes(QByteArray pdf)
{
    static constexpr char kWrittenBox[] = "/MediaBox [0 0 595.000000 842.000000]";
    static constexpr char kExactBox[] = "/MediaBox [0 0.110236 595.275591 842]";
    static_assert(sizeof(kWrittenBox) == sizeof(kExactBox));
    return pdf.replace(kWrittenBox, kExactBox);
}

} // namespace

struct CreatorDocumentPdfWriter::Parts {
    explicit Parts(const CreatorDocumentPdfFontSet &fontSet, const QString &title)
        : writer(&output), fonts(fontSet, writer)
    {
        output.open(QIODevice::WriteOnly);
        writer.setTitle(title);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // The painter starts the first page; a file without pages still gives that one, empty.
        if (!painter.begin(&writer))
            throw StateError(u"The PDF writer could not start."_s);
    }

    QBuffer output;
    QPdfWriter writer;
    QPainter painter;
    PdfWriterFonts fonts;
    qsizetype pages = 0;
};

CreatorDocumentPdfWriter::CreatorDocumentPdfWriter(const CreatorDocumentPdfFontSet &fonts, const QString &title)
    : _parts(std::make_unique<Parts>(fonts, title))
{
}

CreatorDocumentPdfWriter::~CreatorDocumentPdfWriter() = default;

void CreatorDocumentPdfWriter::addPage(const CreatorDocumentPdfDrawnPage &page)
{
    if (_parts->pages > 0 && !_parts->writer.newPage())
        throw StateError(u"The PDF writer could not add a page."_s);
    ++_parts->pages;
    drawPdfPage(_parts->painter, page, _parts->fonts);
}

QByteArray CreatorDocumentPdfWriter::finish()
{
    if (!_parts->painter.end())
        throw StateError(u"The PDF writer could not finish the file."_s);
    return withExactA4PageBoxes(_parts->output.data());
}

QByteArray renderCreatorDocumentPdf(const CreatorDocumentPdfLayout &layout, const EditorDocumentFontAssets &assets,
                                    const EditorPageGeometry &geometry, const QString &title, WorkerPool *helperPool,
                                    int helpers)
{
    const CreatorDocumentPdfFontSet fonts(assets);
    validateCreatorDocumentPdfGlyphCoverage(layout, fonts);
    if (std::abs(geometry.pageWidth() * kPointsPerPixel - kPdfA4Width) > kPdfPageSizeTolerance
        || std::abs(geometry.pageHeight() * kPointsPerPixel - kPdfA4Height) > kPdfPageSizeTolerance)
        throw ArgumentError(u"Creator PDF currently supports A4 portrait pages."_s);

    // The pages are made ready on several threads; the one writer then only draws.
    std::vector<CreatorDocumentPdfDrawnPage> drawn(static_cast<std::size_t>(layout.pages().size()));
    runIndexedJobs(static_cast<int>(drawn.size()), helperPool, helpers, [&](int page) {
        drawn[static_cast<std::size_t>(page)] = drawnCreatorDocumentPdfPage(layout.pages()[page], fonts);
    });
    CreatorDocumentPdfWriter writer(fonts, title);
    for (const CreatorDocumentPdfDrawnPage &page : drawn)
        writer.addPage(page);
    return writer.finish();
}

} // namespace orvel
