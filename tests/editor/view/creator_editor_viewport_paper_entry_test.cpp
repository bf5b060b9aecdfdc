#include "core/utils/fault_point.h"
#include "editor/editor_screenshots.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

const QString kPreparing = u"A4 hazırlanıyor · metin düzenlenebilir"_s;
const QString kFailed = u"A4 hazırlanamadı · metin düzenlenebilir"_s;

QList<CreatorIdeaDocumentBlock> numberedParagraphs(int count)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 1; i <= count; ++i)
        blocks.append(pdf_test::paragraph(u"Satır %1: haftalık planın kısa bir notu"_s.arg(i)));
    return blocks;
}

// A table whose one cell, at the limits of its style (200 px text, line height 4, 240 px
// space before), makes a band taller than an A4 page's body.
CreatorIdeaDocumentBlock oversizedTable()
{
    const DocumentTextFormat huge(
        0, {},
        DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::start, 4.0, 240, 0),
                          {DocumentStyleRun{0, 3, DocumentInlineStyle(std::nullopt, std::nullopt, 200.0,
                                                                      std::nullopt)}}));
    return pdf_test::tableBlock(u"dev"_s, 1, 1, false,
                                [&](const QString &id, int, int) { return DocumentTableCell(id, u"Dev"_s, huge); });
}

// The lengths of the runs of pixels along a line that differ from the view's background.
QList<int> runsOffBackground(const QImage &image, QPoint from, QPoint step, int count, QRgb background)
{
    QList<int> runs;
    int run = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint point = from + step * i;
        if (image.pixel(point) != background) {
            ++run;
        } else if (run > 0) {
            runs.append(run);
            run = 0;
        }
    }
    if (run > 0)
        runs.append(run);
    return runs;
}

// What the view shows at its top edge: the text position 84 px into the page column.
int topTextOffset(CreatorEditorViewport &view)
{
    auto &layout = const_cast<EditorCanvasLayout &>(view.layout());
    return layout.getPositionForOffset(QPointF(layout.pageOriginX() + 84, view.verticalOffset())).offset;
}

// How far the top edge lies below the top of that text's line.
double distanceBelowLineTop(CreatorEditorViewport &view, int offset)
{
    auto &layout = const_cast<EditorCanvasLayout &>(view.layout());
    return view.verticalOffset() - layout.getCaretRect({offset}).top();
}

// Critical messages of the toolkit, which the local diagnostics write down by category.
QStringList criticalMessages;
void recordCritical(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg)
        criticalMessages.append(QString::fromUtf8(context.category) + u": "_s + message);
}

} // namespace

TEST(CreatorEditorViewportPaperEntry, PreparesTheA4PagesWhileTheTextStaysEditableAndKeepsTheTopText)
{
    ViewFixture fixture(numberedParagraphs(3000));
    fixture.focus();
    fixture.view->scrollToRow(1500, true);
    fixture.pump();

    fixture.setPaperMode(true);
    EXPECT_EQ(fixture.badgeText(), kPreparing);
    EXPECT_FALSE(fixture.view->isPaperMode());
    EXPECT_TRUE(editor_test::savePicture(fixture.view->grab().toImage(), u"editor-view-a4-preparing"_s));

    // Typing goes on in the continuous view; every edit starts the preparation again.
    const int caret = fixture.controller().lineStarts()[1500];
    fixture.controller().setSelection(EditorTextSelection::collapsed(caret));
    fixture.type(u"yeni "_s);
    fixture.pump();
    EXPECT_TRUE(fixture.controller().rows()[1500].title().startsWith(u"yeni Satır 1501"_s));
    ASSERT_FALSE(fixture.view->isPaperMode());
    EXPECT_EQ(fixture.badgeText(), kPreparing);
    const int topRow = fixture.view->layout().indexAtY(fixture.view->verticalOffset());
    const int topText = topTextOffset(*fixture.view);
    const double topDistance = distanceBelowLineTop(*fixture.view, topText);

    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    EXPECT_EQ(fixture.badgeText(), QString());
    // Only a preparation of the current rows is ever shown.
    EXPECT_EQ(&fixture.view->layout().rows(), &fixture.controller().rows());
    EXPECT_EQ(fixture.view->layout().indexAtY(fixture.view->verticalOffset()), topRow);
    EXPECT_NEAR(distanceBelowLineTop(*fixture.view, topText), topDistance, 0.5);

    // White pages 794 px wide, 24 px apart: look across a page and down through a gap.
    const auto &paged = dynamic_cast<const EditorPagedViewportLayout &>(fixture.view->layout());
    const double stride = paged.geometry().pageStride();
    const int page = static_cast<int>(fixture.view->verticalOffset() / stride) + 1;
    fixture.view->verticalScrollBar()->setValue(static_cast<int>(page * stride - 300));
    fixture.pump();
    const QImage image = fixture.grab();
    const QRgb background = fixture.view->configuration().colors.background.rgb();
    const double pageTopInView = page * stride - fixture.view->verticalOffset();
    const QList<int> across =
        runsOffBackground(image, QPoint(0, static_cast<int>(pageTopInView + 20)), QPoint(1, 0), image.width(), background);
    ASSERT_EQ(across.size(), 1);
    EXPECT_NEAR(across.first(), 794, 1);
    const int middle = static_cast<int>(paged.pageOriginX() + paged.geometry().pageWidth() / 2);
    const QList<int> down = runsOffBackground(image, QPoint(middle, 0), QPoint(0, 1), image.height(), background);
    ASSERT_EQ(down.size(), 2);
    EXPECT_NEAR(image.height() - down[0] - down[1], 24, 1);
    EXPECT_EQ(image.pixel(QPoint(middle, static_cast<int>(pageTopInView + 20))), qRgb(255, 255, 255));
}

TEST(CreatorEditorViewportPaperEntry, AFailedPreparationKeepsTheContinuousViewAndWaitsForAChangedInput)
{
    criticalMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordCritical);
    ViewFixture fixture({pdf_test::paragraph(u"Giriş"_s), oversizedTable(), pdf_test::paragraph(u"Son"_s)});
    fixture.focus();
    fixture.setPaperMode(true);

    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.badgeText() == kFailed; }));
    // Nothing is tried again while the inputs stay as they were.
    for (int frame = 0; frame < 50; ++frame) {
        QApplication::processEvents();
        ASSERT_EQ(fixture.badgeText(), kFailed);
    }
    EXPECT_FALSE(fixture.view->isPaperMode());
    EXPECT_TRUE(fixture.view->effectivePaperMode());

    // The text stays editable, and the edit is a new input: the preparation starts over.
    fixture.controller().setSelection(EditorTextSelection::collapsed(5));
    fixture.type(u" metni"_s);
    QApplication::processEvents();
    EXPECT_EQ(fixture.controller().rows().first().title(), u"Giriş metni"_s);
    EXPECT_EQ(fixture.badgeText(), kPreparing);
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.badgeText() == kFailed; }));
    // A page that cannot hold a band is the document's shape, not a fault to write down.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(criticalMessages.isEmpty()) << criticalMessages.join(u'\n').toStdString();
}

TEST(CreatorEditorViewportPaperEntry, APreparationFailingUnexpectedlyIsWrittenToTheDiagnostics)
{
    criticalMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordCritical);
    ViewFixture fixture(numberedParagraphs(20));
    FaultPoints::arm(u"editor.a4-preparation.step"_s, FaultAction::throwUnexpected);
    fixture.setPaperMode(true);

    const bool failed = fixture.pumpUntil([&] { return fixture.badgeText() == kFailed; });
    qInstallMessageHandler(previous);
    FaultPoints::clear();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(fixture.view->isPaperMode());
    ASSERT_EQ(criticalMessages.size(), 1);
    EXPECT_TRUE(criticalMessages.first().startsWith(u"editor-a4-preparation: "_s));
    EXPECT_TRUE(criticalMessages.first().contains(u"Fault point editor.a4-preparation.step"_s));
}

TEST(CreatorEditorViewportPaperEntry, TurningA4OffBeforeThePagesAreReadyLeavesAFreshContinuousView)
{
    ViewFixture fixture(numberedParagraphs(3000));
    fixture.setPaperMode(true);
    EXPECT_EQ(fixture.badgeText(), kPreparing);
    fixture.setPaperMode(false);
    EXPECT_EQ(fixture.badgeText(), QString());
    // Nothing prepared in the background comes in later.
    for (int frame = 0; frame < 200; ++frame)
        QApplication::processEvents();
    EXPECT_FALSE(fixture.view->isPaperMode());
    EXPECT_FALSE(fixture.view->effectivePaperMode());
}

TEST(CreatorEditorViewportPaperEntry, APagedLayoutThatCannotTakeAnEditShowsTheNoticeAndReportsItOnce)
{
    QStringList reported;
    CreatorIdeaDocumentBlock table = pdf_test::tableBlock(
        u"küçük"_s, 1, 1, false, [](const QString &id, int, int) { return DocumentTableCell(id, u"Dev"_s); });
    ViewFixture fixture({pdf_test::paragraph(u"Giriş"_s), table}, [&](CreatorEditorViewportConfiguration &c) {
        c.paperMode = true;
        c.onPaperLayoutError = [&](const QString &message) { reported.append(message); };
    });
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    const auto *notice = fixture.view->viewport()->findChild<QLabel *>(u"editor-paper-layout-fallback"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // The table's cell grows past what a page can hold.
    EditorDocumentController &controller = fixture.controller();
    ASSERT_TRUE(controller.updateTable(controller.rows()[1].key(), *oversizedTable().table));
    fixture.pump();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), u"Bu belge için kesintisiz görünüme dönülüyor. Metniniz değişmedi."_s);
    controller.setSelection(EditorTextSelection::collapsed(5));
    fixture.type(u"!"_s);
    fixture.pump();
    EXPECT_EQ(reported, QStringList{u"Bu belge henüz A4 görünümünde düzenlenemiyor. Kesintisiz görünüm korundu."_s});

    // The host turns A4 off: the continuous view comes back with the text as it was.
    fixture.setPaperMode(false);
    EXPECT_FALSE(fixture.view->isPaperMode());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(controller.rows()[0].title(), u"Giriş!"_s);
}
