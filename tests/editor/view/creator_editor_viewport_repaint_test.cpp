/*
 * Measures how much of the view is painted again after one typed letter. An event filter collects
 * paint rectangles per widget while a letter goes into the first row of a document with a table
 * further down. The viewport's rectangles must stay close to that row, and the table must not
 * paint, in the continuous and the A4 view alike.
 */
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/editor_view_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Four paragraphs stand between the top and the table, so a repaint that reaches the table has
// spread well beyond the typed row.
QList<CreatorIdeaDocumentBlock> textOverATable()
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const QString &title : {u"Giriş"_s, u"İkinci satır"_s, u"Üçüncü satır"_s, u"Dördüncü satır"_s})
        blocks.append(pdf_test::paragraph(title));
    blocks.append(pdf_test::tableBlock(u"t"_s, 3, 3, false, [](const QString &cell, int r, int c) {
        return DocumentTableCell(cell, u"h%1%2"_s.arg(r).arg(c));
    }));
    blocks.append(pdf_test::paragraph(u"Son"_s));
    return blocks;
}

} // namespace

// A letter typed into the first row repaints a band around that row: the rest of the page and the
// table below it are left as they are, in both modes.
TEST(CreatorEditorViewportRepaint, AKeystrokeRepaintsItsRowAndLeavesTheTableAlone)
{
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "A4" : "continuous");
        ViewFixture f(textOverATable());
        if (paper) {
            f.setPaperMode(true);
            // The pages are prepared over several frames, so the mode has to be waited for before
            // anything is measured.
            ASSERT_TRUE(f.pumpUntil([&] { return f.view->isPaperMode(); }));
        }
        f.focus();
        f.controller().setSelection(EditorTextSelection::collapsed(5));
        // Focus and the new selection cause painting of their own. This frame gets it done before
        // the recorder is attached, so that it is not counted.
        f.pump();

        QList<QWidget *> tables;
        // Both kinds of table widget are searched for, so the same code serves both modes. Exactly
        // one may exist in total; a widget left over from the other mode would fail the count.
        for (auto *table : f.view->viewport()->findChildren<EditorTableViewport *>())
            tables.append(table);
        for (auto *surface : f.view->viewport()->findChildren<EditorPagedTableSurface *>())
            tables.append(surface);
        ASSERT_EQ(tables.size(), 1);
        PaintRecorder recorder;
        f.view->viewport()->installEventFilter(&recorder);
        recorder.watch(tables.first());

        f.type(u"a"_s);
        f.pump();
        ASSERT_EQ(f.controller().rows()[0].title(), u"Girişa"_s);

        const QList<QRect> painted = recorder.rects.value(f.view->viewport());
        ASSERT_FALSE(painted.isEmpty());
        const EditorRowLayout first = const_cast<EditorCanvasLayout &>(f.view->layout()).layoutRow(0);
        // Layout positions are in document coordinates and paint rectangles in viewport
        // coordinates, so the scroll offset is taken off.
        const int rowMiddle = qRound(first.textTop + first.painter->height() / 2 - f.view->verticalOffset());
        for (const QRect &rect : painted) {
            EXPECT_TRUE(rect.top() <= rowMiddle && rect.bottom() >= rowMiddle) << "the typed row is in it";
            // Containing the row is not enough, because a full repaint does that too; the height
            // limit rules it out.
            EXPECT_LT(rect.height(), f.view->viewport()->height() / 4);
        }
        // Any key other than the viewport was added by watching the table, so a single entry means
        // that the table painted.
        for (auto it = recorder.rects.cbegin(); it != recorder.rects.cend(); ++it) {
            if (it.key() != f.view->viewport())
                ADD_FAILURE() << "the table painted " << it.key()->objectName().toStdString();
        }
    }
}
