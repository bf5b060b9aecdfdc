#pragma once

#include "editor/tables/editor_measured_table_layout.h"

#include <QHash>
#include <QList>
#include <memory>
#include <optional>

namespace orvel {

// Measures one table block for the A4 pages a small step at a time: one step per
// measured cell, per band height and per built band, and a last one that makes the
// result, so that a large table never holds a frame for long. Nothing is measured before
// the first step; a measurement error is thrown out of the step that meets it.
class EditorTableLayoutPreparation {
public:
    // Section width: as many 140 px columns as the body holds, at least one.
    static constexpr double kMinimumColumnWidth = 140;
    static constexpr double kCellInset = 10;
    static constexpr double kQuoteIndent = 10;
    static constexpr double kRowInset = 8;
    static constexpr double kMinimumRowHeight = 36;

    // `previous`, a measurement of an earlier version of the table with the same style, scale
    // and body width, lends the cells that did not change: an edit measures only its cells.
    EditorTableLayoutPreparation(int blockKey, EditorTextStyle baseStyle, DocumentTable table, double textScale,
                                 double bodyWidth, std::shared_ptr<const EditorMeasuredTableLayout> previous = nullptr);

    // True once finished, and on every later call; a step that threw leaves the
    // preparation finished without a result.
    bool step();
    const std::optional<EditorMeasuredTableLayout> &result() const { return _result; }

    // Measures one cell at its place in the section with the one cell text layout,
    // keeping only its lines.
    static EditorTableCellLayout measureCell(const EditorTextStyle &base, int column, bool header, int row,
                                             const DocumentTableCell &cell, double textScale, double left,
                                             double width);

private:
    enum class Phase { cells, bandHeights, bands };

    bool advance();
    void begin();
    void finishRow();
    void finish();
    int sectionEnd() const;
    // The earlier measurement of the cell at this place, when the cell is unchanged.
    std::shared_ptr<const EditorTableCellLayout> reusedCell(const DocumentTableCell &cell, int row, int column,
                                                            bool header, double left, double width) const;

    int _blockKey;
    EditorTextStyle _baseStyle;
    DocumentTable _table;
    double _textScale;
    double _bodyWidth;
    std::shared_ptr<const EditorMeasuredTableLayout> _previous;
    QHash<QString, std::shared_ptr<const EditorTableCellLayout>> _previousCells;

    bool _started = false;
    bool _finished = false;
    int _perSection = 1;
    int _section = 0;
    int _row = 0;
    Phase _phase = Phase::cells;
    int _index = 0; // the column or the band index within the current phase
    double _y = 0;
    QList<double> _safeBreaks;
    QList<std::shared_ptr<const EditorTableCellLayout>> _rowCells;
    QList<double> _bandHeights;
    int _lineCount = 0;
    double _topInset = 0;
    double _bottomInset = 0;
    QList<EditorTableBandLayout> _rowBands;
    QList<EditorMeasuredTableSection> _sections;
    std::optional<EditorMeasuredTableLayout> _result;
};

} // namespace orvel
