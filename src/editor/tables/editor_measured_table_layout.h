#pragma once

#include "domain/document/document_table.h"
#include "editor/layout/editor_flow_block.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_text_span.h"
#include "editor/layout/editor_visual_line.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

namespace orvel {

// One measured cell: where its text goes inside the section and the lines it was
// measured into. Holds plain values only, so it can be shared by every view of the
// table and rebuilt as the same cell text layout (at the text scale it was measured with).
struct EditorTableCellLayout {
    int row = 0;
    int column = 0;
    DocumentTableCell cell;
    bool isHeader = false;
    EditorTextStyle style{};
    EditorTextAlign textAlign = EditorTextAlign::left;
    bool quote = false;
    std::optional<QString> marker{}; // "•" or "1."
    double left = 0;
    double width = 0;
    double markerWidth = 0;
    std::optional<double> quoteBarX{};
    std::optional<double> markerX{};
    double textX = 0;
    double textWidth = 0;
    EditorTextSpan textSpan{};
    QList<EditorVisualLine> lines{}; // never empty

    double quoteBarWidth() const { return quote ? 2 : 0; }
};

// What one cell shows in one band: its line of that index, or nothing when the cell has
// fewer lines (then an empty range at its text end).
struct EditorTableCellBandFragment {
    std::shared_ptr<const EditorTableCellLayout> cell;
    std::optional<int> lineIndex{};
    std::optional<EditorVisualLine> line{};
    EditorTextRange range{};
    // Where the cell's text layout origin goes, in table coordinates, for this line to
    // sit at the top of the band's content area.
    std::optional<QPointF> offset{};

    bool paintQuoteBar() const { return cell->quote; }
};

// One visual-line index of one row of one section; y in table coordinates. The first
// band of a row holds the row's top inset, the last its bottom inset.
struct EditorTableBandLayout {
    int row = 0;
    int section = 0;
    int band = 0;
    double top = 0;
    double bottom = 0;
    QList<EditorTableCellBandFragment> cells{}; // one per column of the section
};

struct EditorTableRowLayout {
    bool isHeader = false;
    QList<EditorTableBandLayout> bands{}; // at least one
};

struct EditorMeasuredTableSection {
    QList<EditorTableRowLayout> rows{}; // one per table row
};

// The part of one band on one page fragment: `rect` is where it is painted on the
// canvas, and painting a cell line at `origin` + the cell fragment's offset puts it there.
struct EditorTablePageBandFragment {
    EditorPageFragment fragment;
    EditorTableRowLayout row;
    EditorTableBandLayout band;
    double top = 0;
    double bottom = 0;
    QRectF rect{};
    QPointF origin{};
};

// A table block measured for the A4 pages and the PDF: columns cut into sections that fit
// the printable body width, stacked one below the other, each row cut into bands that a
// page may end between. Immutable; valid for exactly its table, block key and body width.
class EditorMeasuredTableLayout {
public:
    EditorMeasuredTableLayout(EditorFlowBlock flowBlock, int blockKey, QList<EditorMeasuredTableSection> sections,
                              DocumentTable table, double bodyWidth);

    const DocumentTable &table() const { return _table; }
    int blockKey() const { return _blockKey; }
    double bodyWidth() const { return _bodyWidth; }
    const EditorFlowBlock &flowBlock() const { return _flowBlock; }
    const QList<EditorMeasuredTableSection> &sections() const { return _sections; }
    // Every band of every section in order; tops and bottoms increase along the list.
    const QList<EditorTableBandLayout> &bands() const { return _bands; }
    double height() const { return _flowBlock.height(); }

    // Every band piece on every page of `plan`, in page order and then band order.
    // ArgumentError when the plan's body width or its fragments of this block do not
    // match this table.
    QList<EditorTablePageBandFragment> pageBandFragments(const EditorPagePlan &plan) const;

private:
    EditorFlowBlock _flowBlock;
    int _blockKey;
    QList<EditorMeasuredTableSection> _sections;
    DocumentTable _table;
    double _bodyWidth;
    QList<EditorTableBandLayout> _bands;
};

} // namespace orvel
