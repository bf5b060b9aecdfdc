/*
 * Checks how the editor view deals with the table views laid over its text, using a scripted host
 * in their place. The view hands the host a frame with the table rectangles, and asks it about
 * compositions and unfinished edits before it folds a section or changes mode. Tests set the
 * host's answers through its public fields, act on the view, then read the counters and rectangles
 * the host recorded.
 */
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/creator_editor_table_host.h"
#include "editor/view/editor_view_fixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Table views as a test scripts them: what they report, and what the view told them last.
class ScriptedTableHost final : public CreatorEditorTableHost {
public:
    void placeTables(const CreatorEditorTableFrame &frame) override
    {
        ++placements;
        // The list holds the latest frame only, while the counter runs on over all of them.
        tableRects.clear();
        for (const EditorRowLayout &row : frame.rows)
            if (row.tableRect)
                tableRects.append(*row.tableRect);
    }
    bool hasActiveComposition() const override { return composing; }
    bool hasPendingTableChanges() const override { return pending; }
    bool hasFocusedCell() const override { return false; }
    bool flushTables() override
    {
        ++flushes;
        return flushAccepted;
    }
    void forgetPagedTables() override {}

    bool composing = false;
    bool pending = false;
    bool flushAccepted = false;
    int placements = 0;
    int flushes = 0;
    QList<QRectF> tableRects;
};

QList<CreatorIdeaDocumentBlock> headingOverATable()
{
    return {pdf_test::heading(u"Tablolar"_s, 1),
            pdf_test::tableBlock(u"t"_s, 2, 2, true,
                                 [](const QString &id, int, int) { return DocumentTableCell(id, u"hücre"_s); })};
}

} // namespace

TEST(CreatorEditorViewportTableHost, TableViewsGetTheRectanglesTheLayoutKeepsForThem)
{
    // The host is declared before the fixture so that it outlives the view, which is given a plain
    // pointer to it.
    ScriptedTableHost host;
    ViewFixture fixture(headingOverATable());
    fixture.view->setTableHost(&host);
    fixture.pump();
    ASSERT_EQ(host.tableRects.size(), 1);
    // Row 1 is the table under the heading. Laying out a row needs a mutable layout, and the view
    // hands out a const one.
    const EditorRowLayout row = const_cast<EditorCanvasLayout &>(fixture.view->layout()).layoutRow(1);
    EXPECT_EQ(host.tableRects.first(), *row.tableRect);
    EXPECT_GT(row.tableRect->height(), 0);
    // Taken as a baseline because earlier frames have already placed the tables; the resize must
    // add at least one more placement.
    const int placements = host.placements;
    fixture.view->resize(700, 600);
    fixture.pump();
    EXPECT_GT(host.placements, placements);
}

TEST(CreatorEditorViewportTableHost, ACompositionInACellHoldsBackWhatTheTextsOwnWould)
{
    ScriptedTableHost host;
    ViewFixture fixture(headingOverATable());
    fixture.view->setTableHost(&host);
    host.composing = true;
    // The frames run after the flag is set, so that the fold button can pick up the composition
    // and turn disabled.
    fixture.pump();
    const int heading = fixture.controller().rows()[0].key();
    EXPECT_TRUE(fixture.view->hasActiveComposition());
    EXPECT_FALSE(fixture.view->viewport()->findChild<QToolButton *>(u"creator-fold-section-%1"_s.arg(heading))->isEnabled());
    fixture.view->toggleSection(heading);
    // The fold request was refused: no key was recorded as collapsed.
    EXPECT_TRUE(fixture.session->viewportMemory().sectionFolding->collapsedKeys().isEmpty());
    fixture.setPaperMode(true);
    EXPECT_FALSE(fixture.view->effectivePaperMode());
}

TEST(CreatorEditorViewportTableHost, AModeSwitchWaitsWhileATableEditCannotBeCommitted)
{
    ScriptedTableHost host;
    ViewFixture fixture(headingOverATable());
    fixture.view->setTableHost(&host);
    host.pending = true;
    fixture.setPaperMode(true);
    // One request makes one flush, even though the fixture runs many rounds of events after it.
    EXPECT_EQ(host.flushes, 1);
    EXPECT_FALSE(fixture.view->effectivePaperMode());
    EXPECT_EQ(fixture.messages, QStringList{u"Tablo değişikliği henüz çözümlenmedi. Görünüm değişikliği bekletildi."_s});

    // Once the edit commits, the switch goes through.
    host.flushAccepted = true;
    // Withdraws the request that was held back, so that the next call asks for paper mode anew.
    // The edit still counts as pending, so the switch now rests on the flush being accepted.
    fixture.setPaperMode(false);
    fixture.setPaperMode(true);
    EXPECT_TRUE(fixture.view->effectivePaperMode());
}
