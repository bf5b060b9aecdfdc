/*
 * Renders representative documents, saves the pictures under fixed names and, where colour
 * matters, counts pixels in the rendered image. Each test builds a fixture, sets the selection or
 * composition it needs, waits for the pages when A4 is on, and then grabs the view. The pixel
 * checks use layout positions to find rows and pages in the picture, so the view must have settled
 * before the grab. The saved pictures are not compared with references here.
 */
#include "editor/editor_screenshots.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QInputMethodEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QToolButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Every kind of block a column holds.
QList<CreatorIdeaDocumentBlock> everyBlockKind()
{
    // Rows 0 and 1 are relied on by offset and index below: the heading is 13 characters long, so
    // the long paragraph starts at offset 14.
    return {pdf_test::heading(u"Haftalık plan"_s, 1),
            pdf_test::paragraph(u"Bu hafta ekibin yapacağı işler, her birinin neden önemli olduğu ve kimin sorumlu olduğu "
                      u"aşağıda özetlenmiştir; kararlar ve teslim tarihleri tabloda durur."_s),
            pdf_test::heading(u"Öncelikler"_s, 2),
            pdf_test::listItem(u"Yayın takvimini güncelle"_s, DocumentListStyle::bullet),
            pdf_test::listItem(u"Ses kaydını gözden geçir"_s, DocumentListStyle::bullet, 1),
            pdf_test::listItem(u"Kapak görselini seç"_s, DocumentListStyle::numbered),
            pdf_test::listItem(u"Açıklama metnini yaz"_s, DocumentListStyle::numbered),
            pdf_test::heading(u"Yapılacaklar"_s, 3),
            pdf_test::todo(u"Mikrofonu test et"_s, false),
            pdf_test::todo(u"Sponsor notlarını gönder"_s, true),
            pdf_test::quoted(u"İyi bir plan bugün uygulanandır."_s),
            pdf_test::paragraph(pdf_test::softLines(u"Satır sonu"_s, 3)),
            pdf_test::tableBlock(u"plan"_s, 3, 3, true,
                       [](const QString &id, int r, int c) {
                           // Header cells count columns from 1, while body cells show the raw
                           // indices, so the first body cell reads "Hücre 1.0".
                           return DocumentTableCell(id, r == 0 ? u"Başlık %1"_s.arg(c + 1) : u"Hücre %1.%2"_s.arg(r).arg(c));
                       }),
            pdf_test::paragraph(u"Tablonun altındaki son paragraf."_s)};
}

// Window and Base differ, so the strip can be told from its surroundings. Text at a lightness of
// about 0.91 on Base at about 0.12 leaves room for the thresholds used below.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x12, 0x14, 0x16));
    dark.setColor(QPalette::Base, QColor(0x1B, 0x1E, 0x22));
    dark.setColor(QPalette::Text, QColor(0xE6, 0xE8, 0xEB));
    dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
    dark.setColor(QPalette::Highlight, QColor(0xF2, 0xA9, 0x3B));
    return dark;
}

// Only the saving itself is checked, and a failure does not stop the test.
void save(ViewFixture &fixture, const QString &name)
{
    EXPECT_TRUE(editor_test::savePicture(fixture.view->grab().toImage(), name));
}

} // namespace

TEST(CreatorEditorViewportScreenshots, EveryBlockKindInBothModes)
{
    ViewFixture fixture(everyBlockKind(), {}, QSize(900, 760));
    fixture.focus();
    // Offsets 20 to 60 lie inside the long paragraph, which starts at 14, so the highlight covers
    // part of one row that wraps over lines.
    fixture.controller().setSelection(EditorTextSelection::range(20, 60));
    fixture.pump();
    save(fixture, u"editor-view-continuous"_s);

    fixture.setPaperMode(true);
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    save(fixture, u"editor-view-paper"_s);
}

TEST(CreatorEditorViewportScreenshots, TheDarkThemeInksTheStripLightAndKeepsADocumentsOwnColours)
{
    const QPalette dark = darkPalette();
    const QColor strip = dark.color(QPalette::Base);
    const QString red = u"Kırmızı kalan satır"_s;
    // The run spans the whole text. Its colour has red 208, green 32 and blue 32, well within the
    // limits the pixel count applies below.
    const DocumentTextFormat redFormat(
        0, {},
        DocumentTextStyle(DocumentBlockStyle(),
                          {DocumentStyleRun{0, static_cast<int>(red.size()),
                                            DocumentInlineStyle(0xFFD02020, std::nullopt, std::nullopt, std::nullopt)}}));
    QList<CreatorIdeaDocumentBlock> blocks = everyBlockKind();
    // Inserted after the long paragraph, the red line becomes row 2. The selection from 20 to 60
    // stays in row 1, so no highlight mixes into the pixels of rows 0 and 2, which are measured.
    blocks.insert(2, pdf_test::formatted(red, redFormat));
    ViewFixture fixture(blocks, [&](CreatorEditorViewportConfiguration &c) {
        // The dark colours are passed through the configuration, so the application's own palette
        // is left alone.
        c.colors = CreatorEditorViewportColors::fromPalette(dark);
    }, QSize(900, 760));
    fixture.focus();
    fixture.controller().setSelection(EditorTextSelection::range(20, 60));
    fixture.pump();
    const QImage image = fixture.view->grab().toImage();
    save(fixture, u"editor-view-continuous-dark"_s);

    // The pixels of a row's line, from its text's left edge across the view.
    const auto rowPixels = [&](int index) {
        // Layout coordinates are used as image coordinates without conversion, which holds only
        // while the view is not scrolled and one layout pixel is one image pixel.
        auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
        const EditorRowLayout row = layout.layoutRow(index);
        QList<QColor> pixels;
        const int top = static_cast<int>(row.textTop);
        // The last 40 px at the right edge are left out of the scan.
        for (int y = top; y < top + static_cast<int>(row.painter->height()); ++y)
            for (int x = static_cast<int>(row.textLeft); x < image.width() - 40; ++x)
                pixels.append(image.pixelColor(x, y));
        return pixels;
    };
    // The heading's default ink: light, and nothing darker than the strip it stands on.
    int light = 0;
    for (const QColor &pixel : rowPixels(0)) {
        light += pixel.lightnessF() > 0.7 ? 1 : 0;
        // Smoothed glyph edges blend the ink with the strip, so with light ink no pixel falls
        // below the strip's own lightness; 0.02 allows for rounding. Black ink would come out near
        // 0 and fail.
        EXPECT_GE(pixel.lightnessF(), strip.lightnessF() - 0.02) << "dark ink at " << pixel.name().toStdString();
    }
    EXPECT_GT(light, 50);
    // The stored red stays red on the dark strip.
    int redPixels = 0;
    for (const QColor &pixel : rowPixels(2))
        redPixels += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90 ? 1 : 0;
    EXPECT_GT(redPixels, 50);
    // The theme may change how a row is drawn, but not the format stored in the document.
    EXPECT_EQ(fixture.controller().rows()[2].textFormat(), redFormat) << "the document keeps its colour";

    // The A4 pages stay white paper with dark ink in the dark theme.
    fixture.setPaperMode(true);
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    const QImage paper = fixture.view->grab().toImage();
    save(fixture, u"editor-view-paper-dark"_s);
    const auto &paged = dynamic_cast<const EditorPagedViewportLayout &>(fixture.view->layout());
    const int pageLeft = static_cast<int>(paged.pageOriginX());
    // Ten pixels in from the page's corner is still margin, so the paper itself is sampled and not
    // a glyph.
    EXPECT_EQ(paper.pixelColor(pageLeft + 10, 10), QColor(Qt::white));
    int darkInk = 0;
    // The scan keeps to the page's width, because the dark background beside the page would count
    // as ink as well.
    for (int y = 0; y < 200; ++y)
        for (int x = pageLeft; x < pageLeft + static_cast<int>(paged.geometry().pageWidth()); ++x)
            darkInk += paper.pixelColor(x, y).lightnessF() < 0.3 ? 1 : 0;
    EXPECT_GT(darkInk, 50);
}

// A dark theme fills tool buttons with its dark surface; on the white A4 page the fold
// buttons stay transparent and their chevrons take the page's dark ink.
TEST(CreatorEditorViewportScreenshots, FoldChevronsOnTheA4PageAreDrawnInThePagesInk)
{
    // The style sheet belongs to the whole application, so the old one is kept and put back after
    // the inner block has destroyed the fixture.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(u"QToolButton { background-color: #1B1E22; border: 1px solid #3A3F45; }"_s);
    {
        ViewFixture fixture({pdf_test::heading(u"Haftalık plan"_s, 1), pdf_test::paragraph(u"Bu hafta"_s),
                             pdf_test::heading(u"Öncelikler"_s, 2), pdf_test::paragraph(u"Yayın takvimi"_s)},
                            [](CreatorEditorViewportConfiguration &c) {
                                c.colors = CreatorEditorViewportColors::fromPalette(darkPalette());
                                c.paperMode = true;
                            });
        ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
        const QList<QToolButton *> buttons = fixture.view->findChildren<QToolButton *>(
            QRegularExpression(u"^creator-fold-section-"_s));
        // One button per heading: the document has two headings, and the paragraphs get none.
        ASSERT_EQ(buttons.size(), 2);
        const QImage page = fixture.view->grab().toImage();
        save(fixture, u"editor-view-paper-fold-chevrons-dark"_s);
        for (QToolButton *button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            // The picture is of the whole view, so the button's corner is mapped to the view and
            // not to its direct parent. QRect's bottom and right are inclusive, hence the <= in
            // the loops.
            const QRect box(button->mapTo(fixture.view.get(), QPoint(0, 0)), button->size());
            int dark = 0;
            int ink = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const double lightness = page.pixelColor(x, y).lightnessF();
                    // The two counts overlap: a pixel below 0.35 is in both. The style sheet's
                    // fill has a lightness of about 0.12, so a filled button would make nearly its
                    // whole box dark and exceed the quarter allowed.
                    dark += lightness < 0.5 ? 1 : 0;
                    ink += lightness < 0.35 ? 1 : 0;
                }
            // Two pixels in is past the 1 px border the style sheet asks for, where a fill would
            // show.
            EXPECT_EQ(page.pixelColor(box.topLeft() + QPoint(2, 2)), QColor(Qt::white)) << "no filled square";
            EXPECT_LT(dark, box.width() * box.height() / 4) << "a chevron, not a square";
            EXPECT_GT(ink, 8) << "a chevron dark enough to see on white";
        }
    }
    qApp->setStyleSheet(before);
}

TEST(CreatorEditorViewportScreenshots, ASelectionAcrossAPageBreak)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    // Sixty paragraphs are enough to run over onto a second page.
    for (int i = 1; i <= 60; ++i)
        blocks.append(pdf_test::paragraph(u"Paragraf %1: sayfalar arasında süren bir seçimin parçası olan satır."_s.arg(i)));
    ViewFixture fixture(blocks, [](CreatorEditorViewportConfiguration &c) { c.paperMode = true; }, QSize(900, 600));
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    const auto &paged = dynamic_cast<const EditorPagedViewportLayout &>(fixture.view->layout());
    // One stride is a page and the gap after it, so this is the top of the second page.
    const double pageBreak = paged.geometry().pageStride();
    // Scrolling to 300 px before the break puts it near the middle of the 600 px view, with both
    // ends of the selection in sight.
    fixture.view->verticalScrollBar()->setValue(static_cast<int>(pageBreak - 300));
    fixture.pump();
    // From a row above the break to one below it.
    auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
    // The two points lie 150 px either side of the break and at different distances from the
    // page's left edge, so the selection begins and ends inside lines instead of at row starts.
    const int above = layout.getPositionForOffset(QPointF(paged.pageOriginX() + 200, pageBreak - 150)).offset;
    const int below = layout.getPositionForOffset(QPointF(paged.pageOriginX() + 300, pageBreak + 150)).offset;
    fixture.controller().setSelection(EditorTextSelection::range(above, below));
    fixture.pump();
    save(fixture, u"editor-view-selection-over-page-break"_s);
}

TEST(CreatorEditorViewportScreenshots, AnOpenComposition)
{
    ViewFixture fixture({pdf_test::heading(u"Notlar"_s, 2), pdf_test::paragraph(u"Toplantıda "_s)});
    fixture.focus();
    // The caret goes to the end of the document, so the composition continues the paragraph after
    // its trailing space.
    fixture.controller().setSelection(EditorTextSelection::collapsed(static_cast<int>(
        fixture.controller().value().text.size())));
    QInputMethodEvent preedit(u"konuşulanlar"_s, {});
    QApplication::sendEvent(fixture.view.get(), &preedit);
    fixture.pump();
    // Without this check, a preedit that was not accepted would still save a picture, only of the
    // wrong state.
    ASSERT_TRUE(fixture.view->hasActiveComposition());
    save(fixture, u"editor-view-open-composition"_s);
}

// Emoji once drew in the text's own ink, from a monochrome symbol face; the document font falls
// back to the colour emoji face, in the continuous strip and on the A4 page alike. The same line
// with a text smiley in its place shows that the colour is the emoji's.
TEST(CreatorEditorViewportScreenshots, EmojiDrawInColourInBothModes)
{
    // The yellow of the smiling face; the caret's blue is left out.
    const auto yellowPixels = [](const QImage &image) {
        int yellow = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Greys, black and white have no hue and too little saturation, so ordinary ink
                // and paper do not count. A hue from 25 to 65 takes in orange-yellow to yellow.
                yellow += pixel.hsvSaturation() >= 120 && pixel.value() >= 120 && pixel.hsvHue() >= 25 &&
                          pixel.hsvHue() <= 65;
            }
        return yellow;
    };
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "A4" : "continuous");
        // Indexed by the bool of the inner loop: counts[0] belongs to the line with the text
        // smiley, counts[1] to the one with the emoji.
        int counts[2] = {};
        for (const bool emoji : {false, true}) {
            // Each text gets its own fixture, so both pictures go through the same steps and
            // differ only in the smiley.
            ViewFixture fixture({pdf_test::paragraph(emoji ? u"Harika 😀 günaydın"_s : u"Harika :) günaydın"_s)}, {},
                                QSize(900, 400));
            if (paper) {
                fixture.setPaperMode(true);
                ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
            }
            counts[emoji] = yellowPixels(fixture.grab());
            if (emoji)
                save(fixture, paper ? u"editor-view-emoji-paper"_s : u"editor-view-emoji-continuous"_s);
        }
        // The zero shows that nothing else in the view is yellow; only then does the count above
        // 40 speak for the emoji.
        EXPECT_EQ(counts[false], 0);
        EXPECT_GT(counts[true], 40);
    }
}
