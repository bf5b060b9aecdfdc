/*
 * Checks the heights a table takes in the editor: the header, the scrolling grid and the panel
 * that holds both. Tables are built in memory and passed to EditorTableViewportMetrics, while the
 * expected heights come from laying out the same text with EditorCellTextLayout. That keeps the
 * numbers tied to real line heights instead of fixed pixels. Rows have a 36 px minimum and the
 * grid a 224 px cap, and the cases sit on both sides of these limits.
 */
#include "domain/document/document_table.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const EditorTextStyle kDocumentStyle = defaultEditorTextStyle();

DocumentTable tableOf(const QList<QList<DocumentTableCell>> &rows, bool headerRow = false)
{
    // The column count comes from the first row, so `rows` must not be empty.
    QStringList columns;
    for (qsizetype i = 0; i < rows.first().size(); ++i)
        columns << u"c"_s + QString::number(i);
    QList<DocumentTableRow> tableRows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        tableRows.append(DocumentTableRow(u"r"_s + QString::number(i), rows[i]));
    return DocumentTable(u"t"_s, columns, tableRows, headerRow);
}

DocumentTableCell plainCell(const QString &id, const QString &text, DocumentBlockStyle block = {})
{
    return DocumentTableCell(id, text, DocumentTextFormat(0, {}, DocumentTextStyle(block)));
}

double cellTextHeight(const QString &text, double width)
{
    // The style and the span are made from the same default format, so a cell with block
    // formatting needs its spacing and narrower width added by the caller.
    const EditorTextStyle style = editorCellTextStyle(kDocumentStyle, DocumentTextFormat(), false);
    return EditorCellTextLayout({.style = style,
                                 .text = text,
                                 .textSpan = editorCellTextSpan(text, DocumentTextFormat(), style),
                                 .width = width})
        .height();
}

TEST(EditorTableViewportMetrics, HeaderIsOneScaledLineAndNeverUnder36)
{
    // At scale 1 the 36 px minimum decides the height; at scale 2 the computed height is above it.
    EXPECT_EQ(EditorTableViewportMetrics::headerHeightFor(1.0), 36);
    EXPECT_NEAR(EditorTableViewportMetrics::headerHeightFor(2.0), 53.2, 1e-9);
}

TEST(EditorTableViewportMetrics, RowsGrowWithTheirTallestCellAndTheGridStopsAt224)
{
    const QString tall = QStringList(20, u"satır"_s).join(u'\n');
    const QString four = u"a\nb\nc\nd"_s;
    // The expected row height is the text laid out 204 px wide plus 16 px.
    const double fourLines = cellTextHeight(four, 204) + 16;
    // These guards keep a four-line row between about 74.7 and 112 px. Two such rows then stay
    // under the cap and three pass it, which the "rows add up" and "third row" cases depend on.
    ASSERT_LT(fourLines * 2, 224);
    ASSERT_GT(fourLines * 3, 224);
    // 14 px lines: a one-line cell measures 30 px, under the minimum row height.
    const DocumentBlockStyle singleSpaced(false, DocumentListStyle::none, DocumentAlignment::start, 1.0, 0, 0);
    struct Case {
        const char *name;
        DocumentTable table;
        double grid;
    };
    // In "spacing counts" the 12 and 8 px of block spacing add 20 px to the row. In the last case
    // a single row is cut to 224, so the cap applies even without a second row.
    const Case cases[] = {
        {"one short row", tableOf({{plainCell(u"a"_s, u"kısa"_s, singleSpaced), plainCell(u"b"_s, {}, singleSpaced)}}), 36},
        {"tallest cell wins", tableOf({{plainCell(u"a"_s, u"x"_s), plainCell(u"b"_s, four)}}), fourLines},
        {"spacing counts",
         tableOf({{plainCell(u"a"_s, four, DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::start,
                                                               std::nullopt, 12, 8))}}),
         fourLines + 20},
        {"rows add up", tableOf({{plainCell(u"a"_s, four)}, {plainCell(u"b"_s, four)}}), 2 * fourLines},
        {"third row reaches the cap",
         tableOf({{plainCell(u"a"_s, four)}, {plainCell(u"b"_s, four)}, {plainCell(u"c"_s, four)},
                  {plainCell(u"d"_s, four)}}),
         224},
        {"one cell taller than the cap", tableOf({{plainCell(u"a"_s, tall), plainCell(u"b"_s, u"x"_s)}}), 224},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EditorTableViewportMetrics::gridHeightFor(c.table, 1.0, kDocumentStyle), c.grid, 1e-9);
        EXPECT_NEAR(EditorTableViewportMetrics::panelHeightFor(c.table, 1.0, kDocumentStyle), 36 + c.grid, 1e-9);
    }
    // The short row takes the 36 px minimum, and with the 36 px header the panel is exactly 72.
    EXPECT_EQ(EditorTableViewportMetrics::panelHeightFor(cases[0].table, 1.0, kDocumentStyle), 72);
}

TEST(EditorTableViewportMetrics, AListQuoteCellIsMeasuredNarrowerByItsMarkerAndIndent)
{
    // Wraps onto one more line at 164.9 px (204 - 29.1 - 10) than at 204 px.
    QString text = u"kelime"_s;
    // Stops at the longest run of words that still fits one line at 204 px, so a slightly narrower
    // cell has to wrap it.
    while (cellTextHeight(text + u" kelime"_s, 204) == cellTextHeight(u"x"_s, 204))
        text += u" kelime"_s;
    // Without this difference the test would also pass if the marker and indent were ignored.
    ASSERT_GT(cellTextHeight(text, 164.9), cellTextHeight(text, 204));
    const DocumentTable quoted = tableOf({{plainCell(
        u"a"_s, text, DocumentBlockStyle(true, DocumentListStyle::bullet, DocumentAlignment::start, std::nullopt, 0, 0))}});
    // The maximum mirrors the minimum row height, in case two lines plus 16 px come out below 36.
    EXPECT_NEAR(EditorTableViewportMetrics::gridHeightFor(quoted, 1.0, kDocumentStyle),
                std::max(36.0, cellTextHeight(text, 164.9) + 16), 1e-9);
}

} // namespace
} // namespace orvel
