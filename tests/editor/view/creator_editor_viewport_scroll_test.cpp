#include "editor/pdf/pdf_document_fixture.h"
#include "editor/positions/editor_position_resolution.h"
#include "editor/view/editor_view_fixture.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Rows of a few lines each, numbered, with a heading every tenth row.
QList<CreatorIdeaDocumentBlock> longDocument(int count = 200)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0)
            blocks.append(pdf_test::heading(u"Bölüm %1"_s.arg(i / 10 + 1), 2));
        else
            blocks.append(pdf_test::paragraph(
                u"Satır %1: bir paragraf ki pencere daraldığında iki ya da üç satıra bölünecek kadar uzun "
                u"bir metin taşır ve her genişlikte başka bir yükseklik alır."_s.arg(i)));
    }
    for (CreatorIdeaDocumentBlock &block : blocks)
        block.createdAt = fixedNow();
    return blocks;
}

EditorCanvasLayout &layoutOf(ViewFixture &fixture) { return const_cast<EditorCanvasLayout &>(fixture.view->layout()); }

} // namespace

TEST(CreatorEditorViewportScroll, ScrollsARowToTheTopByTheFractionOfItsHeight)
{
    ViewFixture fixture(longDocument());
    struct Case {
        const char *name;
        double fraction;
        double expected;
    };
    const Case cases[] = {
        {"half the row above the edge", 0.5, 0.5},
        {"more than the row counts as the whole row", 1.7, 1.0},
        {"a fraction that is not a number counts as none", std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture.view->scrollToRow(60, true, c.fraction);
        fixture.pump();
        EditorCanvasLayout &layout = layoutOf(fixture);
        const double height = layout.layoutRow(60).height;
        EXPECT_NEAR(fixture.view->verticalOffset(), layout.rowTop(60) + height * c.expected, 0.5);
    }
}

TEST(CreatorEditorViewportScroll, ScrollingToAFoldedRowOpensItsSectionFirst)
{
    ViewFixture fixture(longDocument());
    const int heading = fixture.controller().rows()[50].key();
    fixture.view->toggleSection(heading);
    fixture.pump();
    ASSERT_FALSE(fixture.view->layout().isRowVisible(55));
    fixture.view->scrollToRow(55, true);
    fixture.pump();
    EXPECT_TRUE(fixture.view->layout().isRowVisible(55));
    EXPECT_NEAR(fixture.view->verticalOffset(), fixture.view->layout().rowTop(55), 0.5);
}

TEST(CreatorEditorViewportScroll, APageWiderThanTheWindowScrollsSidewaysToTheCaret)
{
    ViewFixture fixture(longDocument(20), [](CreatorEditorViewportConfiguration &c) { c.paperMode = true; },
                        QSize(500, 400));
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();
    // A place in the first line of a long row beyond the right edge of the window.
    const double width = fixture.view->viewport()->width();
    int offset = controller.lineStarts()[1];
    while (layoutOf(fixture).getCaretRect({offset}).right() <= width + 40)
        ++offset;
    const QRectF caret = layoutOf(fixture).getCaretRect({offset});
    controller.setSelection(EditorTextSelection::collapsed(offset));
    fixture.pump();
    EXPECT_GT(fixture.view->horizontalOffset(), 0);
    EXPECT_NEAR(caret.right() - fixture.view->horizontalOffset(), width - 20, 0.5);
}

TEST(CreatorEditorViewportScroll, ARelayoutKeepsTheTopRowAtTheSameDistance)
{
    ViewFixture fixture(longDocument(), {}, QSize(900, 500));
    fixture.view->scrollToRow(120, true, 0.25);
    fixture.pump();
    EditorCanvasLayout &before = layoutOf(fixture);
    const double distance = fixture.view->verticalOffset() - before.rowTop(120);

    // Narrower rows wrap into more lines above and in the top row itself.
    fixture.view->resize(520, 500);
    fixture.pump();
    EditorCanvasLayout &after = layoutOf(fixture);
    EXPECT_EQ(after.indexAtY(fixture.view->verticalOffset()), 120);
    EXPECT_NEAR(fixture.view->verticalOffset() - after.rowTop(120), distance, 0.5);
}

TEST(CreatorEditorViewportScroll, AJumpToTheCaretInRowsStillEstimatedLandsWhereTheCaretThenStays)
{
    // Narrow rows wrap into several lines where their estimates count one, and a short last row
    // takes letters without a new line.
    QList<CreatorIdeaDocumentBlock> blocks = longDocument(300);
    blocks.append(pdf_test::paragraph(u"Son"_s));
    blocks.last().createdAt = fixedNow();
    struct Case {
        const char *name;
        // Takes the caret to the end of the text and the window to it; answers the caret's offset.
        std::function<int(ViewFixture &)> jump;
    };
    const Case cases[] = {
        {"Ctrl+End",
         [](ViewFixture &f) {
             f.focus();
             QTest::keyClick(f.view.get(), Qt::Key_End, Qt::ControlModifier);
             return int(f.controller().value().text.size());
         }},
        {"a first key with the caret put at the end out of view",
         [](ViewFixture &f) {
             const int end = int(f.controller().value().text.size());
             f.controller().setSelection(EditorTextSelection::collapsed(end));
             f.focus();
             f.type(u"a"_s);
             return end + 1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture fixture(blocks, {}, QSize(520, 500));
        const int caret = c.jump(fixture);
        fixture.pump();
        const double viewHeight = fixture.view->viewport()->height();
        const auto caretOnScreen = [&] {
            return layoutOf(fixture).getCaretRect({caret}).translated(0, -fixture.view->verticalOffset());
        };
        // The caret's bottom stands the reveal margin above the window's bottom edge.
        EXPECT_NEAR(caretOnScreen().bottom(), viewHeight - CreatorEditorViewport::kRevealMargin, 0.5);
        const double top = fixture.view->verticalOffset();
        const double shownAt = caretOnScreen().top();
        for (const QString &letter : {u"b"_s, u"c"_s}) {
            fixture.type(letter);
            fixture.pump();
            EXPECT_NEAR(fixture.view->verticalOffset(), top, 0.5) << "after " << letter.toStdString();
            EXPECT_NEAR(caretOnScreen().top(), shownAt, 0.5) << "after " << letter.toStdString();
        }
    }
}

TEST(CreatorEditorViewportScroll, AKeyThatBringsTheCaretBackFindsTheRowsItShowsBuiltAhead)
{
    // The user left the caret at the end, out of view, and types after a pause.
    QList<CreatorIdeaDocumentBlock> blocks = longDocument(300);
    blocks.append(pdf_test::paragraph(u"Son"_s));
    blocks.last().createdAt = fixedNow();
    ViewFixture fixture(blocks, {}, QSize(520, 500));
    // Without the focus the caret moves without a reveal.
    fixture.view->clearFocus();
    const int end = int(fixture.controller().value().text.size());
    fixture.controller().setSelection(EditorTextSelection::collapsed(end));
    fixture.focus();
    auto &layout = dynamic_cast<EditorViewportLayout &>(layoutOf(fixture));
    // The window the key will show holds the rows above the last one too.
    const EditorRowList &rows = fixture.controller().rows();
    const int aboveKey = rows[rows.size() - 9].key();
    ASSERT_TRUE(fixture.pumpUntil([&] { return layout.hasCachedPainter(aboveKey); }, 2000))
        << "the pause built nothing above the caret";
    ASSERT_EQ(fixture.view->verticalOffset(), 0);

    const int built = layout.paragraphsBuilt();
    fixture.type(u"a"_s);
    fixture.pump();
    // Only the row the key changed was laid out anew, and the caret stands where a reveal puts it.
    EXPECT_EQ(layout.paragraphsBuilt() - built, 1);
    const QRectF caret = layout.getCaretRect({end + 1}).translated(0, -fixture.view->verticalOffset());
    EXPECT_NEAR(caret.bottom(), fixture.view->viewport()->height() - CreatorEditorViewport::kRevealMargin, 0.5);
}

TEST(CreatorEditorViewportScroll, WorkWaitingForTheFrameIsDroppedWhenWhatItWasForMovedOn)
{
    // The session the view is handed later outlives it.
    InMemoryDocumentEditingSession other(std::make_unique<EditorDocumentController>(longDocument()));
    ViewFixture fixture(longDocument());
    fixture.focus();
    EditorDocumentController &controller = fixture.controller();

    // A caret reveal loses to a row scroll asked for before its frame.
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[150]));
    fixture.view->scrollToRow(20, true);
    fixture.pump();
    EXPECT_NEAR(fixture.view->verticalOffset(), fixture.view->layout().rowTop(20), 0.5);

    // A row scroll that waits for a layout of the new revision goes with its controller.
    const double offset = fixture.view->verticalOffset();
    fixture.type(u"x"_s);
    fixture.view->scrollToRow(180, true);
    ASSERT_EQ(other.document().rows()[180].key(), controller.rows()[180].key());
    CreatorEditorViewportConfiguration configuration = fixture.view->configuration();
    configuration.controller = &other.document();
    configuration.viewportMemory = &other.viewportMemory();
    configuration.pendingTableDrafts = &other.pendingTableDrafts();
    fixture.view->setConfiguration(configuration);
    fixture.pump();
    EXPECT_NEAR(fixture.view->verticalOffset(), offset, 30);
    EXPECT_LT(fixture.view->verticalOffset(), fixture.view->layout().rowTop(100));

    // A match found before its row changed is not revealed.
    const EditorRow row = other.document().rows()[5];
    const EditorContentMatch match{.rowKey = row.key(), .text = row.title(), .start = 0, .end = 5};
    other.document().setSelection(EditorTextSelection::collapsed(other.document().lineStarts()[5]));
    fixture.type(u"z"_s);
    EXPECT_FALSE(fixture.view->revealContentMatch(match));
}

TEST(CreatorEditorViewportScroll, ARevealedMatchInPaperModeStandsWithContextAboveItUnlessTheTextMoved)
{
    ViewFixture fixture(longDocument(), [](CreatorEditorViewportConfiguration &c) { c.paperMode = true; });
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    EditorDocumentController &controller = fixture.controller();
    const EditorRow row = controller.rows()[140];
    const EditorContentMatch match{.rowKey = row.key(), .text = row.title(), .start = 0, .end = 5};

    ASSERT_TRUE(fixture.view->revealContentMatch(match));
    fixture.pump();
    const double caretTop = layoutOf(fixture).getCaretRect({controller.lineStarts()[140]}).top();
    EXPECT_NEAR(fixture.view->verticalOffset(), caretTop - 24, 0.5);

    // The text moved before the frame: the exact reveal is dropped and the row scroll stands.
    ASSERT_TRUE(fixture.view->revealContentMatch(
        {.rowKey = controller.rows()[40].key(), .text = controller.rows()[40].title(), .start = 0, .end = 5}));
    controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[40]));
    fixture.type(u"y"_s);
    fixture.pump();
    EXPECT_GT(std::abs(fixture.view->verticalOffset() -
                       (layoutOf(fixture).getCaretRect({controller.lineStarts()[40]}).top() - 24)),
              1);
    // A match whose ends split a surrogate pair is not revealed.
    EXPECT_FALSE(fixture.view->revealContentMatch(
        {.rowKey = row.key(), .text = row.title(), .start = 0, .end = -1}));
}

TEST(CreatorEditorViewportScroll, RestoresTheSavedPositionOnceAfterTheFirstLayout)
{
    const QList<CreatorIdeaDocumentBlock> blocks = longDocument();
    const EditorControllerOptions options{
        .portableIdentityForRow = [](int key) { return std::optional<QString>(u"blok-%1"_s.arg(key)); },
        .clock = fixedNow};
    // Saved from an earlier opening: row 80 at the top with a quarter of it above the edge, and
    // the start of row 81 selected.
    EditorViewPosition saved;
    {
        const EditorDocumentController earlier(blocks, options);
        const int start = earlier.lineStarts()[81];
        saved = {.top = captureEditorTextAnchor(earlier, earlier.lineStarts()[80]),
                 .base = captureEditorTextAnchor(earlier, start),
                 .extent = captureEditorTextAnchor(earlier, start + 4),
                 .intraRowFraction = 0.25};
    }
    InMemoryDocumentEditingSession session(std::make_unique<EditorDocumentController>(blocks, options));
    CreatorEditorViewportConfiguration base;
    base.initialPosition = saved;
    CreatorEditorViewport view(creatorEditorViewportConfigurationFor(session, base));
    EXPECT_TRUE(view.configuration().restoreSelection);
    view.resize(900, 600);
    view.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    EditorCanvasLayout &layout = const_cast<EditorCanvasLayout &>(view.layout());
    EXPECT_NEAR(view.verticalOffset(), layout.rowTop(80) + layout.layoutRow(80).height * 0.25, 0.5);
    const int start = session.document().lineStarts()[81];
    EXPECT_EQ(session.document().value().selection, EditorTextSelection::range(start, start + 4));
    // A second view of the session does not take the selection again.
    EXPECT_FALSE(creatorEditorViewportConfigurationFor(session, base).restoreSelection);
}
