// Whole documents through the PDF path the export dialog uses: the columns projected onto the
// editor's A4 pages, checked, drawn and read back with poppler and qpdf.
#include "editor/pdf/creator_document_pdf_export.h"

#include "core/utils/worker_pool.h"
#include "editor/view/editor_view_fixture.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "pdf_document_fixture.h"
#include "pdf_test_support.h"
#include "process_events_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

// What exportCreatorDocumentPdf answered.
QByteArray exportedPdf(const QList<CreatorDocumentExportColumn> &columns)
{
    WorkerPool workers;
    bool answered = false;
    QByteArray pdf;
    std::exception_ptr failure;
    exportCreatorDocumentPdf(columns, workers, nullptr, [&](QByteArray bytes, std::exception_ptr error) {
        answered = true;
        pdf = std::move(bytes);
        failure = error;
    });
    EXPECT_TRUE(testing::processEventsUntil([&] { return answered; }, 60000));
    if (failure)
        std::rethrow_exception(failure);
    return pdf;
}

DocumentTextFormat inlineStyles(const QString &text)
{
    const auto at = [&text](const QString &word) { return static_cast<int>(text.indexOf(word)); };
    const auto run = [&](const QString &word, int marks) {
        return DocumentTextRun{at(word), at(word) + static_cast<int>(word.size()), marks};
    };
    const auto style = [&](const QString &word, DocumentInlineStyle inline_) {
        return DocumentStyleRun{at(word), at(word) + static_cast<int>(word.size()), std::move(inline_)};
    };
    return DocumentTextFormat(
        0,
        {run(u"kalın"_s, int(DocumentTextMark::bold)), run(u"eğik"_s, int(DocumentTextMark::italic)),
         run(u"ikisi birden"_s, int(DocumentTextMark::bold) | int(DocumentTextMark::italic)),
         run(u"altı çizili"_s, int(DocumentTextMark::underline)),
         run(u"üstü çizili"_s, int(DocumentTextMark::strikeThrough))},
        DocumentTextStyle(DocumentBlockStyle(),
                          {style(u"kırmızı"_s, DocumentInlineStyle(0xFFC62828, std::nullopt, std::nullopt, std::nullopt)),
                           style(u"vurgulu"_s, DocumentInlineStyle(std::nullopt, 0xFFFFF59D, std::nullopt, std::nullopt)),
                           style(u"büyük"_s, DocumentInlineStyle(std::nullopt, std::nullopt, 20.0, std::nullopt))}));
}

// Two pages in all four faces: a bold heading, regular text with italic and bold italic words,
// and a paragraph of soft-broken lines that runs over the page break.
QList<CreatorIdeaDocumentBlock> twoPageBlocks()
{
    const QString styled = u"Düz, eğik ve kalın eğik sözcükler."_s;
    return {heading(u"Haftalık çalışma planı"_s, 1),
            formatted(styled, DocumentTextFormat(0, {{5, 9, int(DocumentTextMark::italic)},
                                                     {13, 24, int(DocumentTextMark::bold) | int(DocumentTextMark::italic)}})),
            paragraph(softLines(u"Işık ve gölge, satır"_s, 60))};
}

// The PDF in a folder of its own, for the tools to read.
struct ExportedFile {
    explicit ExportedFile(const QList<CreatorDocumentExportColumn> &columns) : path(folder.filePath(u"belge.pdf"_s))
    {
        EXPECT_TRUE(writeBytes(path, exportedPdf(columns)));
    }
    QTemporaryDir folder;
    QString path;
};

TEST(CreatorDocumentPdfDocumentExport, ATwoPageDocumentIsTwoA4PagesWithTheFourFacesEmbedded)
{
    const ExportedFile file(oneColumn(twoPageBlocks()));
    const auto info = runTool(u"pdfinfo"_s, {file.path});
    REQUIRE_TOOL(info, "pdfinfo");
    EXPECT_TRUE(info->output.contains(QRegularExpression(u"Pages:\\s+2\\n"_s))) << info->output.toStdString();
    EXPECT_TRUE(info->output.contains(u"Page size:       595.276 x 841.89 pts (A4)"_s)) << info->output.toStdString();

    const auto fonts = pdfFontNames(file.path);
    REQUIRE_TOOL(fonts, "pdffonts");
    EXPECT_EQ(*fonts, kNotoSansFaces);

    const auto check = runTool(u"qpdf"_s, {u"--check"_s, file.path});
    REQUIRE_TOOL(check, "qpdf");
    EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
}

TEST(CreatorDocumentPdfDocumentExport, TheTextReadsBackInDocumentOrderOverThePageBreak)
{
    const ExportedFile file(oneColumn(twoPageBlocks()));
    const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file.path, u"-"_s});
    REQUIRE_TOOL(text, "pdftotext");
    const QStringList pages = text->output.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text->output.toStdString();
    QStringList document{u"Haftalık çalışma planı"_s, u"Düz, eğik ve kalın eğik sözcükler."_s};
    document += softLines(u"Işık ve gölge, satır"_s, 60).split(QChar(0x2028));
    EXPECT_EQ((pages[0] + u' ' + pages[1]).simplified(), document.join(u' '));
    // The page break falls between two lines of the last paragraph.
    const QString second = pages[1].simplified();
    ASSERT_TRUE(second.startsWith(u"Işık ve gölge, satır "_s)) << second.toStdString();
    const int firstOnSecond = second.section(u' ', 4, 4).toInt();
    EXPECT_GT(firstOnSecond, 1);
    EXPECT_TRUE(pages[0].simplified().endsWith(u"satır "_s + QString::number(firstOnSecond - 1)));
}

// Every kind of block, then a table long enough to run over a page break.
QList<CreatorIdeaDocumentBlock> everyBlockKind()
{
    const QString styled = u"Bir paragrafta kalın, eğik, ikisi birden, altı çizili, üstü çizili, kırmızı, vurgulu ve "
                           u"büyük sözcükler."_s;
    QList<CreatorIdeaDocumentBlock> blocks{
        heading(u"Haftalık çalışma planı"_s, 1),
        paragraph(u"Pazartesi günü ağaç dikimi, Çarşamba öğle yemeği; Işık ve gölge üzerine notlar. Bu paragraf "
                  u"sayfanın genişliğini aşacak kadar uzun tutuldu, böylece satırlar sarılır ve ikinci, üçüncü "
                  u"satırlar da ilk satırın hizasından başlar."_s),
        formatted(styled, inlineStyles(styled)),
        heading(u"Listeler"_s, 2),
        listItem(u"Madde bir"_s, DocumentListStyle::bullet),
        listItem(u"İç madde"_s, DocumentListStyle::bullet, 1),
        listItem(u"Birinci adım"_s, DocumentListStyle::numbered),
        listItem(u"İkinci adım"_s, DocumentListStyle::numbered),
        todo(u"Açık iş"_s, false),
        todo(u"Bitmiş iş"_s, true),
        heading(u"Alıntı ve satır sonları"_s, 3),
        quoted(u"Bir alıntı, iki satıra yayılacak kadar uzun bir cümle: düzenleyici onu sol kenarındaki çizgiyle "
               u"gösterir, PDF de aynısını çizer."_s),
        paragraph(softLines(u"Yumuşak satır"_s, 3)),
        tableBlock(u"t1"_s, 3, 3, true, [](const QString &id, int r, int c) {
            if (r == 0)
                return DocumentTableCell(id, QStringList{u"Gün"_s, u"İş"_s, u"Not"_s}[c]);
            if (c == 1)
                return DocumentTableCell(id, u"Uzun bir hücre metni, iki satıra sarılır"_s);
            if (c == 2 && r == 2)
                return DocumentTableCell(
                    id, u"Liste"_s,
                    DocumentTextFormat(0, {}, DocumentTextStyle(blockStyle(DocumentListStyle::numbered, true))));
            return DocumentTableCell(id, u"Satır %1"_s.arg(r));
        }),
    };
    for (int i = 0; i < 8; ++i)
        blocks.append(paragraph(u"Dolgu paragrafı %1: sayfanın sonuna doğru ilerleyen sıradan bir metin, tablonun "
                                u"bir sayfa sonuna denk gelmesi için burada."_s.arg(i + 1)));
    // The last row's cell runs over the page break between its lines.
    blocks.append(tableBlock(u"t2"_s, 22, 2, true, [](const QString &id, int r, int c) {
        if (r == 0)
            return DocumentTableCell(id, c == 0 ? u"Ad"_s : u"Açıklama"_s);
        if (r == 21 && c == 1)
            return DocumentTableCell(id, softLines(u"Uzun hücre satırı"_s, 8).replace(QChar(0x2028), u'\n'));
        return DocumentTableCell(id, u"Hücre %1.%2"_s.arg(r).arg(c));
    }));
    return blocks;
}

TEST(CreatorDocumentPdfDocumentExport, EveryBlockKindAndATableOverAPageBreakAsPageImages)
{
    const ExportedFile file(oneColumn(everyBlockKind()));
    const auto info = runTool(u"pdfinfo"_s, {file.path});
    REQUIRE_TOOL(info, "pdfinfo");
    const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)\\n"_s).match(info->output);
    ASSERT_TRUE(pages.hasMatch()) << info->output.toStdString();
    const int count = pages.captured(1).toInt();
    EXPECT_GE(count, 2);
    // The pages beside the test executable, "screenshots/pdf-every-block-kind-<page>.png", to be looked at.
    const QDir folder(QCoreApplication::applicationDirPath() + u"/screenshots"_s);
    ASSERT_TRUE(folder.mkpath(u"."_s));
    const QString stem = folder.filePath(u"pdf-every-block-kind"_s);
    const auto images = runTool(u"pdftoppm"_s, {u"-r"_s, u"96"_s, u"-png"_s, file.path, stem});
    REQUIRE_TOOL(images, "pdftoppm");
    ASSERT_EQ(images->exitCode, 0);
    for (int page = 1; page <= count; ++page) {
        const QImage image(stem + u"-"_s + QString::number(page) + u".png"_s);
        EXPECT_EQ(image.size(), QSize(794, 1123)) << page;
    }
}

// The rows of a picture where text stands: runs of pixel rows holding a dark pixel, as [top, bottom).
// A run under 4 px is no line of text but a rule, a dot or a cedilla, which the two rasterisers'
// anti-aliasing may join to the line above or leave apart; those are left out.
QList<std::pair<int, int>> inkRuns(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QList<std::pair<int, int>> runs;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        const bool ink = std::any_of(line, line + gray.width(), [](uchar value) { return value < 96; });
        if (!ink)
            continue;
        if (!runs.isEmpty() && runs.last().second == y)
            runs.last().second = y + 1;
        else
            runs.append({y, y + 1});
    }
    runs.removeIf([](const std::pair<int, int> &run) { return run.second - run.first < 4; });
    return runs;
}

QString describeRuns(const QList<std::pair<int, int>> &runs)
{
    QStringList parts;
    for (const auto &[top, bottom] : runs)
        parts.append(u"%1-%2"_s.arg(top).arg(bottom));
    return parts.join(u' ');
}

// The A4 view's pages of the same document, each cropped from the view scrolled to it.
QList<QImage> a4ViewPages(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    // Without fold buttons beside the headings: the PDF has none.
    const auto paper = [](CreatorEditorViewportConfiguration &c) {
        c.paperMode = true;
        c.foldingEnabled = false;
    };
    view_test::ViewFixture fixture(blocks, paper, QSize(960, 1400));
    EXPECT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    // No caret: only the document's own ink is compared.
    fixture.view->clearFocus();
    fixture.pump();
    const auto &paged = dynamic_cast<const EditorPagedViewportLayout &>(fixture.view->layout());
    QList<QImage> pages;
    for (int page = 0; page < paged.pagePlan()->pages().size(); ++page) {
        const QRectF canvasPage = paged.geometry().canvasPageRectAt(page).translated(paged.pageOriginX(), 0);
        fixture.view->verticalScrollBar()->setValue(static_cast<int>(canvasPage.top()));
        fixture.pump();
        const QPoint offset(fixture.view->horizontalScrollBar()->value(), fixture.view->verticalScrollBar()->value());
        const QRect crop(QPoint(static_cast<int>(std::lround(canvasPage.left())),
                                static_cast<int>(std::lround(canvasPage.top()))) - offset,
                         QSize(794, 1123));
        const QImage shown = fixture.grab();
        EXPECT_TRUE(shown.rect().contains(crop)) << "page " << page + 1 << " lies wholly in the view";
        pages.append(shown.copy(crop));
    }
    return pages;
}

// The PDF's pages and the A4 view's, side by side in "screenshots/pdf-vs-a4-<page>-pdf.png" and
// "-view.png" to be looked at. Both come from one paged layout, so every line of text (and every
// rule of the table) starts on the same pixel row, give or take the rasterisers' anti-aliasing.
TEST(CreatorDocumentPdfDocumentExport, ThePdfPagesMatchTheA4ViewsPagesLineForLine)
{
    const QList<CreatorIdeaDocumentBlock> blocks = everyBlockKind();
    const ExportedFile file(oneColumn(blocks));
    QTemporaryDir folder;
    const QString stem = folder.filePath(u"page"_s);
    const auto images = runTool(u"pdftoppm"_s, {u"-r"_s, u"96"_s, u"-png"_s, file.path, stem});
    REQUIRE_TOOL(images, "pdftoppm");
    ASSERT_EQ(images->exitCode, 0);
    QList<QImage> pdfPages;
    for (int page = 1; QFile::exists(stem + u"-%1.png"_s.arg(page)); ++page)
        pdfPages.append(QImage(stem + u"-%1.png"_s.arg(page)));

    const QList<QImage> viewPages = a4ViewPages(blocks);
    ASSERT_GE(pdfPages.size(), 2);
    ASSERT_EQ(viewPages.size(), pdfPages.size());
    for (int page = 0; page < pdfPages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(savePicture(pdfPages[page], u"pdf-vs-a4-%1-pdf"_s.arg(page + 1)));
        EXPECT_TRUE(savePicture(viewPages[page], u"pdf-vs-a4-%1-view"_s.arg(page + 1)));
        const QList<std::pair<int, int>> pdf = inkRuns(pdfPages[page]);
        const QList<std::pair<int, int>> view = inkRuns(viewPages[page]);
        const std::string both = "pdf: " + describeRuns(pdf).toStdString() + "\nview: " + describeRuns(view).toStdString();
        EXPECT_GT(pdf.size(), 3) << both;
        EXPECT_EQ(pdf.size(), view.size()) << both;
        if (pdf.size() != view.size())
            continue;
        for (qsizetype i = 0; i < pdf.size(); ++i) {
            EXPECT_NEAR(pdf[i].first, view[i].first, 2) << "ink run " << i << "\n" << both;
            EXPECT_NEAR(pdf[i].second, view[i].second, 2) << "ink run " << i << "\n" << both;
        }
    }
}

// The window's thread only hands the export over: laying a long document out on the pages runs
// on the workers with the drawing, so the call returns long before the PDF arrives.
TEST(CreatorDocumentPdfDocumentExport, ALongDocumentIsLaidOutOffTheWindowsThread)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 0; i < 60; ++i)
        blocks.append(paragraph(softLines(u"Uzun belge satırı"_s, 40)));
    WorkerPool workers;
    bool answered = false;
    QByteArray pdf;
    QElapsedTimer clock;
    clock.start();
    exportCreatorDocumentPdf(oneColumn(blocks), workers, nullptr, [&](QByteArray bytes, std::exception_ptr error) {
        answered = true;
        pdf = error ? QByteArray() : std::move(bytes);
    });
    const qint64 call = clock.elapsed();
    ASSERT_TRUE(testing::processEventsUntil([&] { return answered; }, 60000));
    const qint64 whole = clock.elapsed();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_LT(call * 4, whole) << "call " << call << " ms of " << whole << " ms";
}

} // namespace
} // namespace orvel
