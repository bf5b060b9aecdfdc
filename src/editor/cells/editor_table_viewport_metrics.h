#pragma once

#include "editor/layout/editor_text_style.h"

namespace orvel {

class DocumentBlockStyle;
class DocumentTable;

// The heights of a table's panel in the continuous editor: a one-line header above a grid
// of 224 px columns at most 224 px tall. The row layout reserves the panel's height before
// the panel exists, and the panel sizes itself by the same rules.
class EditorTableViewportMetrics {
public:
    static constexpr double columnWidth = 224;
    static constexpr double cellInset = 10;         // left and right of a cell's content
    static constexpr double cellVerticalInset = 8;  // above and below it
    static constexpr double quoteIndent = 10;       // a quote's bar and the gap after it
    static constexpr double cellTextWidth = 204;    // the column less the insets
    static constexpr double minimumHeight = 36;
    static constexpr double maximumHeight = 224;

    static double headerHeightFor(double textScale);
    // A list cell's marker column, and what a cell of `block` leaves its text of the 204 px.
    static double markerWidthFor(double textScale);
    static double cellTextWidthFor(const DocumentBlockStyle &block, double textScale);
    // Stops measuring once the grid reaches its maximum.
    static double gridHeightFor(const DocumentTable &table, double textScale, const EditorTextStyle &style);
    static double panelHeightFor(const DocumentTable &table, double textScale, const EditorTextStyle &style);
};

} // namespace orvel
