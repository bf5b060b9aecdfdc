// The text is shaped ahead of the writer, on several threads, and the writer draws the placed
// glyphs: the file must be the one the writer gave when it laid each run out itself.
#include "editor/pdf/creator_document_pdf_shaped_run.h"

#include "core/utils/worker_pool.h"
#include "editor/pdf/creator_document_pdf_font_set.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"
#include "editor/pdf/creator_document_pdf_text_run_scale.h"
#include "pdf_document_fixture.h"
#include "pdf_test_support.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

// The glyphs of `layout` only, page by page: its text runs without their grounds and lines.
CreatorDocumentPdfLayout textOnly(const CreatorDocumentPdfLayout &layout)
{
    QList<CreatorDocumentPdfPage> pages;
    for (const CreatorDocumentPdfPage &page : layout.pages()) {
        QList<CreatorDocumentPdfTextRun> runs = page.textRuns();
        for (CreatorDocumentPdfTextRun &run : runs) {
            run.backgroundColor.reset();
            run.underline = run.strikeThrough = false;
        }
        pages.append(CreatorDocumentPdfPage(runs, {}, {}));
    }
    return CreatorDocumentPdfLayout(pages);
}

QColor opaque(QRgb color) { return QColor(qRed(color), qGreen(color), qBlue(color)); }

QPen flatPen(QRgb color, double width) { return QPen(opaque(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// A layout drawn with the painter calls of its page model, as the writer made them when it drew
// each page straight from the model: per page its rectangles, lines and text runs; each run's
// text laid out by QPainter::drawText in the run's font, stretched by the advance
// QFontMetricsF measures, in the same painter states.
QByteArray drawnByQtsTextLayout(const CreatorDocumentPdfLayout &layout, const QString &title)
{
    const CreatorDocumentPdfFontSet fonts(loadEditorDocumentFontAssets());
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&output);
        writer.setTitle(title);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (qsizetype i = 0; i < layout.pages().size(); ++i) {
            if (i > 0)
                writer.newPage();
            const CreatorDocumentPdfPage &page = layout.pages()[i];
            painter.save();
            for (const CreatorDocumentPdfVectorRect &rectangle : page.rectangles()) {
                if (rectangle.fillColor)
                    painter.fillRect(rectangle.rect, opaque(*rectangle.fillColor));
                if (rectangle.strokeColor) {
                    painter.setPen(flatPen(*rectangle.strokeColor, rectangle.strokeWidth));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(rectangle.rect);
                }
            }
            for (const CreatorDocumentPdfVectorLine &line : page.lines()) {
                painter.setPen(flatPen(line.color, line.width));
                painter.drawLine(line.start, line.end);
            }
            for (const CreatorDocumentPdfTextRun &run : page.textRuns()) {
                if (run.clipBounds) {
                    painter.save();
                    painter.setClipRect(*run.clipBounds);
                }
                if (run.backgroundColor)
                    painter.fillRect(run.bounds, opaque(*run.backgroundColor));
                const QFont font = fonts.font(run.fontFace, run.fontSize);
                const QString text = creatorDocumentPdfDrawnText(run.text);
                const double advance = QFontMetricsF(font, &writer).horizontalAdvance(text) / run.fontSize;
                painter.save();
                painter.setFont(font);
                painter.setPen(opaque(run.color));
                painter.translate(run.x, run.baseline);
                painter.scale(creatorDocumentPdfTextRunScale(advance, run.fontSize, run.bounds.width()), 1);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
                const QPen decoration = flatPen(run.color, std::max(run.decorationThickness, 0.5));
                for (const auto &[drawn, offset] : {std::pair{run.underline, 0.08}, std::pair{run.strikeThrough, -0.3}}) {
                    if (!drawn)
                        continue;
                    const double y = run.baseline + offset * run.fontSize;
                    painter.setPen(decoration);
                    painter.drawLine(QPointF(run.bounds.left(), y), QPointF(run.bounds.right(), y));
                }
                if (run.clipBounds)
                    painter.restore();
            }
            painter.restore();
        }
    }
    QByteArray pdf = output.data();
    return pdf.replace("/MediaBox [0 0 595.000000 842.000000]", "/MediaBox [0 0.110236 595.275591 842]");
}

TEST(CreatorDocumentPdfShapedRun, TheWriterDrawsTheBytesQtsOwnTextLayoutDrew)
{
    ensureEditorDocumentFontsLoaded();
    // Every block kind, tables over page breaks, two columns; bold and italic slices that end in
    // a space, cell text cut at its cell.
    const CreatorDocumentPdfLayout layout = textOnly(projectCreatorDocumentPdfLayout(twoColumns()));
    ASSERT_GE(layout.pages().size(), 6);
    const QByteArray expected = withoutCreationDate(drawnByQtsTextLayout(layout, u"Plan"_s));
    ASSERT_TRUE(expected.startsWith("%PDF"));

    const EditorDocumentFontAssets &assets = loadEditorDocumentFontAssets();
    WorkerPool workers;
    for (const int helpers : {0, kHelpers}) {
        SCOPED_TRACE(helpers);
        const QByteArray pdf =
            renderCreatorDocumentPdf(layout, assets, EditorPageGeometry::a4(), u"Plan"_s, &workers, helpers);
        EXPECT_TRUE(withoutCreationDate(pdf) == expected);
    }
}

// Plain Latin text and punctuation are placed from the raw font at their glyphs' advances, other
// text is laid out as the painter lays it out: either way the glyphs stand where Qt's own text
// drawing put them, for text that would move if placed glyph by glyph too (a combining accent,
// soft hyphens, a ligature character).
TEST(CreatorDocumentPdfShapedRun, TextOfEveryKindTheFacesCoverDrawsTheBytesOfQtsTextLayout)
{
    ensureEditorDocumentFontsLoaded();
    const CreatorIdeaDocumentBlock blocks[] = {
        paragraph(u"Çağrı “not” — şimdi… ıİöÖüÜ 1–2 ‘a’ § ½ ǅ ȷ"_s),
        paragraph(u"Cafe\u0301 kahve"_s),
        paragraph(u"ko\u00ADnu\u00ADşma"_s),
        paragraph(u"fi fl ffi ﬁ"_s),
        heading(u"Başlıkta fi ve fl"_s, 2),
    };
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        SCOPED_TRACE(block.title.toStdString());
        const CreatorDocumentPdfLayout layout = textOnly(projectCreatorDocumentPdfLayout(oneColumn({block})));
        const QByteArray expected = withoutCreationDate(drawnByQtsTextLayout(layout, u"Yazı"_s));
        const QByteArray pdf =
            renderCreatorDocumentPdf(layout, loadEditorDocumentFontAssets(), EditorPageGeometry::a4(), u"Yazı"_s);
        EXPECT_TRUE(withoutCreationDate(pdf) == expected);
    }
}

// The pages are made ready ahead of the writer (pens, colours, checked rectangles, shaped text)
// and the writer only calls the painter: its file must stay the one drawn straight from the
// page model, grounds, grid lines, to-do boxes, quote bars, underlines and strike-throughs
// included, each painter state change as it was.
TEST(CreatorDocumentPdfShapedRun, PagesMadeReadyAheadDrawTheBytesOfThePageModelsPainterCalls)
{
    ensureEditorDocumentFontsLoaded();
    QList<CreatorDocumentPdfPage> pages = projectCreatorDocumentPdfLayout(twoColumns()).pages();
    CreatorDocumentPdfTextRun marked = measuredRun(u"Vurgulu, altı ve üstü çizili"_s, 96, 200);
    marked.backgroundColor = 0xFFFFF59D;
    marked.underline = marked.strikeThrough = true;
    marked.decorationThickness = 2;
    CreatorDocumentPdfTextRun thin = measuredRun(u"İnce çizgi"_s, 96, 240, CreatorDocumentPdfFontFace::italic);
    thin.underline = true;
    thin.decorationThickness = 0.2;
    thin.color = 0xFF1565C0;
    pages.insert(1, CreatorDocumentPdfPage({marked, thin}, {{{96, 260}, {300, 260}, 0xFF777777, 1.5}},
                                           {{QRectF(96, 280, 16, 16), 0xFFEEEEEE, 0xFF8B8B8B, 1}}));
    const CreatorDocumentPdfLayout layout(pages);
    ASSERT_GE(layout.pages().size(), 7);
    const QByteArray expected = withoutCreationDate(drawnByQtsTextLayout(layout, u"Plan"_s));
    ASSERT_TRUE(expected.startsWith("%PDF"));
    WorkerPool workers;
    EXPECT_TRUE(withoutCreationDate(renderCreatorDocumentPdf(layout, loadEditorDocumentFontAssets(),
                                                             EditorPageGeometry::a4(), u"Plan"_s, &workers, kHelpers))
                == expected);
}

// Pages are shaped side by side; a late page that fails first still loses to an earlier one.
TEST(CreatorDocumentPdfShapedRun, TheFirstRefusedPageNamesTheFailure)
{
    ensureEditorDocumentFontsLoaded();
    using Face = CreatorDocumentPdfFontFace;
    QList<CreatorDocumentPdfPage> pages(8, CreatorDocumentPdfPage({measuredRun(u"Sayfa"_s, 80, 100)}, {}, {}));
    pages[2] = CreatorDocumentPdfPage({measuredRun(u"Geniş"_s, 80, 100, Face::regular, 14, 2)}, {}, {});
    pages[6] = CreatorDocumentPdfPage({measuredRun(u"Ters"_s, 80, 100, Face::regular, 14, -1)}, {}, {});
    WorkerPool workers;
    const auto renderFailure = [&workers](const QList<CreatorDocumentPdfPage> &layout) {
        return failureOf([&] {
            renderCreatorDocumentPdf(CreatorDocumentPdfLayout(layout), loadEditorDocumentFontAssets(),
                                     EditorPageGeometry::a4(), {}, &workers, kHelpers);
        });
    };
    EXPECT_EQ(renderFailure(pages.mid(3)), u"A PDF text run has invalid measured glyph advances."_s);
    EXPECT_EQ(renderFailure(pages), u"PDF yazı tipi ölçümü, düzenleyici metin geometrisiyle eşleşmiyor."_s);
}

} // namespace
} // namespace orvel
