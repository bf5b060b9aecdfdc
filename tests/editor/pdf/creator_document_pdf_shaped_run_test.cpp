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

// A layout of text runs drawn as the writer drew them when it laid each run's text out itself:
// QPainter::drawText in the run's font, stretched by the advance QFontMetricsF measures, each
// run in the same painter states.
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
            painter.save();
            for (const CreatorDocumentPdfTextRun &run : layout.pages()[i].textRuns()) {
                if (run.clipBounds) {
                    painter.save();
                    painter.setClipRect(*run.clipBounds);
                }
                const QFont font = fonts.font(run.fontFace, run.fontSize);
                const QString text = creatorDocumentPdfDrawnText(run.text);
                const double advance = QFontMetricsF(font, &writer).horizontalAdvance(text) / run.fontSize;
                painter.save();
                painter.setFont(font);
                painter.setPen(QColor(qRed(run.color), qGreen(run.color), qBlue(run.color)));
                painter.translate(run.x, run.baseline);
                painter.scale(creatorDocumentPdfTextRunScale(advance, run.fontSize, run.bounds.width()), 1);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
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
