/*
 * Renders small hand-built page layouts to PDF and judges the bytes from outside, mostly through
 * command-line tools: pdfinfo, pdffonts, qpdf, pdftotext and pdftoppm. A layout goes through the
 * renderer into a file in a temporary folder, a tool reads that file, and its text output or page
 * image is compared with the layout's own numbers. Layout units are 1/96 inch, so they match image
 * pixels at 96 dpi and become PDF points when multiplied by 0.75. The refusal tests need no tool:
 * they catch the exception and compare its message.
 */
#include "editor/pdf/creator_document_pdf_renderer.h"

#include "core/errors/errors.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "pdf_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using pdf_test::measuredRun;
using pdf_test::runTool;
using Face = CreatorDocumentPdfFontFace;

// Left edge of most runs, in layout units; on paper it is 68.03 * 0.75 = about 51.02 pt from the
// page's edge.
constexpr double kMargin = 68.03149606299213;

// Two pages as the projection would give them: every face, a to-do box with its check mark, a
// quote bar, a header cell on a grey ground, underlined and struck text, a highlight.
CreatorDocumentPdfLayout twoPageDocument()
{
    CreatorDocumentPdfTextRun underlined = measuredRun(u"Altı çizili"_s, kMargin + 12, 200);
    underlined.underline = true;
    // Starts 6 units after the underlined run's right edge on the same baseline, so text
    // extraction sees a gap and reads the two runs as separate words of one line.
    CreatorDocumentPdfTextRun struck = measuredRun(u"üstü çizili"_s, underlined.bounds.right() + 6, 200);
    struck.strikeThrough = true;
    struck.backgroundColor = 0xFFFFF59D;
    // The arguments are text runs, then lines, then rectangles. The first two lines are the check
    // mark: they meet at 0.42 * 12 = 5.04 units into the 12-unit box and stay inside it. The quote
    // bar and the rule along the top of the header cell follow.
    const CreatorDocumentPdfPage first(
        {measuredRun(u"Haftalık çalışma planı"_s, kMargin, 100, Face::bold, 22),
         measuredRun(u"Pazartesi günü ağaç dikimi, Çarşamba öğle yemeği."_s, kMargin, 140),
         measuredRun(u"Yapıldı"_s, kMargin + 22, 170, Face::italic), underlined, struck,
         measuredRun(u"Başlık hücresi"_s, kMargin + 4, 250, Face::boldItalic)},
        {{{kMargin + 2, 164}, {kMargin + 0.42 * 12, 168}, 0xFF777777, 1.4},
         {{kMargin + 0.42 * 12, 168}, {kMargin + 10, 160}, 0xFF777777, 1.4},
         {{kMargin, 186}, {kMargin, 206}, 0xFF777777, 1.5},
         {{kMargin, 232}, {kMargin + 200, 232}, 0xFF8B8B8B, 0.7}},
        {{QRectF(kMargin, 158, 12, 12), std::nullopt, 0xFF8B8B8B, 1},
         {QRectF(kMargin, 232, 200, 26), 0xFFEEEEEE, std::nullopt, 0.7}});
    const CreatorDocumentPdfPage second({measuredRun(u"İkinci sayfa: Işık ve gölge."_s, kMargin, 100)}, {}, {});
    return CreatorDocumentPdfLayout({first, second});
}

// Uses the renderer's default geometry and title; tests that need others call the renderer
// directly. Its exceptions pass through to the caller, which the refusal tests rely on.
QByteArray rendered(const CreatorDocumentPdfLayout &layout)
{
    return renderCreatorDocumentPdf(layout, loadEditorDocumentFontAssets());
}

// The rendered layout as a file in its own folder, for the tools to read.
struct RenderedFile {
    explicit RenderedFile(const CreatorDocumentPdfLayout &layout) : path(folder.filePath(u"belge.pdf"_s))
    {
        // An EXPECT, because gtest's fatal ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(pdf_test::writeBytes(path, rendered(layout)));
    }
    // Must stay declared before `path`: members are initialised in declaration order and `path` is
    // built from the folder. The folder is deleted with this object, so it has to outlive each
    // tool run on the file.
    QTemporaryDir folder;
    QString path;
};

// Page `page` (from 1) as poppler draws it at 96 dpi; null when it could not.
QImage pageImage(const QString &pdf, const QString &folder, int page = 1)
{
    const QString stem = QDir(folder).filePath(u"page"_s);
    const QString number = QString::number(page);
    // With -singlefile the tool writes exactly `stem`.png, without a page number in the name.
    // Calls for the same folder therefore overwrite one picture, which is harmless since the image
    // is loaded before returning.
    const auto render = runTool(u"pdftoppm"_s, {u"-r"_s, u"96"_s, u"-f"_s, number, u"-l"_s, number, u"-png"_s,
                                                u"-singlefile"_s, pdf, stem});
    return render && render->exitCode == 0 ? QImage(stem + u".png"_s) : QImage();
}

TEST(CreatorDocumentPdfRenderer, TwoPagesOfA4WithTheFourNotoSansFacesEmbedded)
{
    const RenderedFile file(twoPageDocument());
    const auto info = runTool(u"pdfinfo"_s, {file.path});
    REQUIRE_TOOL(info, "pdfinfo");
    EXPECT_TRUE(info->output.contains(QRegularExpression(u"Pages:\\s+2\\n"_s))) << info->output.toStdString();
    // A4 is 210 x 297 mm, and 210 / 25.4 * 72 = 595.276 pt. The match includes pdfinfo's column
    // spacing.
    EXPECT_TRUE(info->output.contains(u"Page size:       595.276 x 841.89 pts (A4)"_s)) << info->output.toStdString();

    const auto fonts = pdf_test::pdfFontNames(file.path);
    REQUIRE_TOOL(fonts, "pdffonts");
    EXPECT_EQ(*fonts, pdf_test::kNotoSansFaces);

    // qpdf exits with a nonzero code for warnings as well as errors, so the file must raise
    // neither.
    const auto check = runTool(u"qpdf"_s, {u"--check"_s, file.path});
    REQUIRE_TOOL(check, "qpdf");
    EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
    EXPECT_TRUE(check->output.contains(u"No syntax or stream encoding errors found"_s)) << check->output.toStdString();

    for (int page : {1, 2}) {
        const QImage image = pageImage(file.path, file.folder.path(), page);
        // 595.276 pt is 793.7 px at 96 dpi and 841.89 pt is 1122.5 px; the tool rounds both up. A
        // null image has size 0 x 0 and stops here, before the picture is saved.
        ASSERT_EQ(image.size(), QSize(794, 1123)) << page;
        EXPECT_TRUE(pdf_test::savePicture(image, u"pdf-two-pages-"_s + QString::number(page)));
    }
}

// An exported PDF's Title was empty.
TEST(CreatorDocumentPdfRenderer, TheDocumentsTitleIsTheFilesTitle)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"belge.pdf"_s);
    // The title holds parentheses, which delimit literal strings in PDF syntax, and a letter
    // outside Latin-1 (ı), so both escaping and encoding have to survive.
    ASSERT_TRUE(pdf_test::writeBytes(path, renderCreatorDocumentPdf(twoPageDocument(), loadEditorDocumentFontAssets(),
                                                                   EditorPageGeometry::a4(), u"Haftalık plan (taslak)"_s)));
    const auto info = runTool(u"pdfinfo"_s, {path});
    REQUIRE_TOOL(info, "pdfinfo");
    EXPECT_TRUE(info->output.contains(QRegularExpression(u"Title:\\s+Haftalık plan \\(taslak\\)\\n"_s)))
        << info->output.toStdString();
}

TEST(CreatorDocumentPdfRenderer, TheTextReadsBackInOrderPageByPage)
{
    const RenderedFile file(twoPageDocument());
    const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file.path, u"-"_s});
    REQUIRE_TOOL(text, "pdftotext");
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty. Hence at least two parts below, not exactly two.
    const QStringList pages = text->output.split(u'\f');
    ASSERT_GE(pages.size(), 2) << text->output.toStdString();
    // simplified() folds line breaks and spacing into single spaces, leaving only the words and
    // their order to compare.
    EXPECT_EQ(pages[0].simplified(),
              u"Haftalık çalışma planı Pazartesi günü ağaç dikimi, Çarşamba öğle yemeği. Yapıldı Altı çizili üstü "
              u"çizili Başlık hücresi"_s);
    EXPECT_EQ(pages[1].simplified(), u"İkinci sayfa: Işık ve gölge."_s);
}

// The font draws "fi", "fl" and "ffi" as ligature glyphs, which the file once mapped back to
// U+FB01 and its like: copied or searched, the text was not the document's.
TEST(CreatorDocumentPdfRenderer, LigaturesReadBackAsTheLettersTheyDraw)
{
    // Holds "fi" (Ofisteki, fikirler), "fl" (aflarla) and "ffl" (kaffle). In "affına" the "ff" is
    // followed by a dotless ı, which must not come back as i.
    const QString line = u"Ofisteki fikirler aflarla affına kaffle sığar"_s;
    // Each face is embedded as a font of its own with its own glyph-to-text mapping, so one face
    // passing says nothing about the others.
    for (const Face face : {Face::regular, Face::bold, Face::italic, Face::boldItalic}) {
        SCOPED_TRACE(int(face));
        const RenderedFile file(CreatorDocumentPdfLayout({CreatorDocumentPdfPage({measuredRun(line, kMargin, 100, face)}, {}, {})}));
        const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file.path, u"-"_s});
        REQUIRE_TOOL(text, "pdftotext");
        EXPECT_EQ(text->output.simplified(), line);
    }
}

// The tool's word boxes in points, for the first page.
struct WordBox {
    QString word;
    // Measured from the page's top left corner with y growing downwards, like the layout, so only
    // the 0.75 factor separates the two.
    double xMin, yMin, xMax, yMax;
};

std::vector<WordBox> wordBoxes(const QString &path)
{
    const auto boxes = runTool(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path, u"-"_s});
    std::vector<WordBox> words;
    // A tool that could not be run gives no words; the caller tells that apart from a page without
    // text by looking for the executable.
    if (!boxes)
        return words;
    static const QRegularExpression wordLine(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    for (auto match = wordLine.globalMatch(boxes->output); match.hasNext();) {
        const auto m = match.next();
        // The word is the fifth capture because it follows the four box attributes in the tool's
        // line.
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

TEST(CreatorDocumentPdfRenderer, EachRunStandsWhereAndAsWideAsTheEditorMeasuredIt)
{
    // The same word at its own width, a fifth wider and a fifth narrower.
    const CreatorDocumentPdfTextRun natural = measuredRun(u"Ölçü"_s, 100, 120);
    const CreatorDocumentPdfTextRun wide = measuredRun(u"Ölçü"_s, 100, 160, Face::regular, 14, 1.2);
    // Fractional on purpose, so rounding to whole units would show: x 300.5 must come out at
    // 225.375 pt, and the bottom at 0.75 * (200.25 + 0.293 * 14) = 153.26 pt.
    const CreatorDocumentPdfTextRun narrow = measuredRun(u"Ölçü"_s, 300.5, 200.25, Face::regular, 14, 0.8);
    const RenderedFile file(CreatorDocumentPdfLayout({CreatorDocumentPdfPage({natural, wide, narrow}, {}, {})}));
    const std::vector<WordBox> words = wordBoxes(file.path);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    ASSERT_EQ(words.size(), 3u);
    const CreatorDocumentPdfTextRun *runs[] = {&natural, &wide, &narrow};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CreatorDocumentPdfTextRun &run = *runs[i];
        EXPECT_EQ(words[i].word, u"Ölçü"_s);
        // The tool's box starts at the first glyph's origin and ends after the last advance.
        EXPECT_NEAR(words[i].xMin, 0.75 * run.x, 0.05);
        EXPECT_NEAR(words[i].xMax - words[i].xMin, 0.75 * run.bounds.width(), 0.05);
        // Its bottom is the baseline plus the font's descent, 0.293 em for Noto Sans.
        EXPECT_NEAR(words[i].yMax, 0.75 * (run.baseline + 0.293 * run.fontSize), 0.1);
    }
}

// Whether some pixel of `area` is darker than mid grey.
bool hasInk(const QImage &image, const QRect &area)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(CreatorDocumentPdfRenderer, TextIsDrawnOverItsCellGroundAndCutAtTheCellEdge)
{
    // A header cell 120 px wide whose text runs on well past its right edge.
    const QRectF cell(100, 100, 120, 30);
    CreatorDocumentPdfTextRun overflowing =
        measuredRun(u"Çok uzun bir hücre metni taşıyor"_s, cell.left() + 4, cell.top() + 20);
    overflowing.clipBounds = cell;
    // Without this the test could pass for a short text: the overflow must reach past x = 280 if
    // it were not cut, well into the strip searched for ink below.
    ASSERT_GT(overflowing.bounds.right(), cell.right() + 60);
    const RenderedFile file(CreatorDocumentPdfLayout(
        {CreatorDocumentPdfPage({overflowing}, {}, {{cell, 0xFFEEEEEE, std::nullopt, 0.7}})}));
    // At 96 dpi one pixel is one layout unit, so the pixel positions below are layout coordinates.
    const QImage page = pageImage(file.path, file.folder.path());
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), QSize(794, 1123));
    EXPECT_TRUE(pdf_test::savePicture(page, u"pdf-clipped-cell"_s));
    // The ground shows in the cell's corner, the text over it, and nothing past its right edge.
    EXPECT_EQ(page.pixel(102, 126) & 0xFFFFFF, 0xEEEEEEu);
    EXPECT_TRUE(hasInk(page, QRect(105, 105, 110, 20)));
    // Starts two pixels past the cell's edge at 220, leaving room for smoothing at the cut.
    EXPECT_FALSE(hasInk(page, QRect(222, 100, 80, 30)));
    // hasInk misses light colours, the grey ground (0xEE = 238) among them, so exact white is
    // checked here too. The mask drops the alpha byte.
    EXPECT_EQ(page.pixel(240, 115) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(CreatorDocumentPdfRenderer, NamesTheFirstCharacterNoFaceCanDrawAndRendersNothing)
{
    // Characters beyond U+FFFF take two UTF-16 units and must be named as one code point, as
    // U+1F600 is. In the second case drawable text comes before the ✅, and the 中 on the next page
    // must not be the one reported.
    const struct {
        const char *name;
        QList<CreatorDocumentPdfPage> pages;
        QString message;
    } cases[] = {
        {"an emoji",
         {CreatorDocumentPdfPage({measuredRun(u"Harika 😀"_s, kMargin, 100)}, {}, {})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 😀 (U+1F600)."_s},
        {"the first in page order, in a bold run",
         {CreatorDocumentPdfPage({measuredRun(u"a"_s, kMargin, 100), measuredRun(u"b ✅"_s, kMargin, 120, Face::bold)}, {}, {}),
          CreatorDocumentPdfPage({measuredRun(u"中"_s, kMargin, 100)}, {}, {})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: ✅ (U+2705)."_s},
        {"a character outside the BMP that is not an emoji",
         {CreatorDocumentPdfPage({measuredRun(u"𝄞"_s, kMargin, 100, Face::italic)}, {}, {})},
         u"Noto Sans PDF fontu şu karakteri desteklemiyor: 𝄞 (U+1D11E)."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            rendered(CreatorDocumentPdfLayout(c.pages));
            // Reached only when nothing was thrown. An exception of another type leaves the try
            // block and fails the test through gtest.
            ADD_FAILURE() << "rendered";
        } catch (const PdfUnsupportedContentError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(CreatorDocumentPdfRenderer, LineBreaksInARunAreNeitherCheckedNorDrawn)
{
    CreatorDocumentPdfTextRun run = measuredRun(u"satır"_s, kMargin, 100);
    // Replaced after measuring, so the bounds still belong to the bare word. The text fits them
    // only if the breaks add no width.
    run.text = u"sat\u2028ır\r\n\u2029"_s;
    const QByteArray pdf = rendered(CreatorDocumentPdfLayout({CreatorDocumentPdfPage({run}, {}, {})}));
    // Getting any PDF back is the point: a break treated as a character the font lacks would have
    // thrown.
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
}

TEST(CreatorDocumentPdfRenderer, RefusesRectanglesWithoutAreaAndPagesThatAreNotA4)
{
    // Zero width, negative height, a NaN position and an infinite width. The last two have no size
    // that a plain "greater than zero" test would reject.
    for (const QRectF &rect : {QRectF(10, 10, 0, 5), QRectF(10, 10, 5, -1), QRectF(qQNaN(), 10, 5, 5),
                               QRectF(10, 10, qInf(), 5)}) {
        try {
            rendered(CreatorDocumentPdfLayout({CreatorDocumentPdfPage({}, {}, {{rect, 0xFF000000, std::nullopt, 1}})}));
            ADD_FAILURE() << "drawn";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), u"A PDF table rectangle is invalid."_s);
        }
    }
    // 816 x 1056 units are 8.5 x 11 inches. The document is one that renders on A4, so only the
    // geometry can be refused.
    const EditorPageGeometry letter(816, 1056, 72, 72, 72, 72);
    try {
        renderCreatorDocumentPdf(twoPageDocument(), loadEditorDocumentFontAssets(), letter);
        ADD_FAILURE() << "rendered on letter paper";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), u"Creator PDF currently supports A4 portrait pages."_s);
    }
}

} // namespace
} // namespace orvel
