#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/search/editor_text_search.h"
#include "editor/tables/editor_measured_table_layout.h"
#include "editor/tables/editor_table_colors.h"

#include <QHash>
#include <memory>
#include <optional>

class QPainter;

namespace orvel {

class EditorCellTextLayout;

// Paints one page band piece of an A4 table, in canvas coordinates: per cell its header
// ground and active tint, then inside its line's slice the find matches, the selection, the
// text, the composing underline, the caret and the list marker, then the quote bar and the
// cell's borders. A row split by a page break closes on the first page and opens on the next;
// the bands inside one row draw no horizontal lines.
struct EditorPagedTableBandPainter {
    static constexpr QRgb kSelectionColor = 0x664F8CC9;
    static constexpr QRgb kCaretColor = 0xFF4F8CC9;

    const EditorTablePageBandFragment &band;
    double pageOriginX = 0;
    double textScale = 1.0;
    // The text layout of each cell by id; a cell without one shows no text.
    const QHash<QString, std::shared_ptr<const EditorCellTextLayout>> &layouts;
    std::optional<QString> activeCellId{};
    EditorEditingValue editingValue{};
    bool focused = false;
    bool editRejected = false;
    const QHash<QString, QList<EditorContentMatch>> &matchesByCell;
    std::optional<EditorContentMatch> currentMatch{};
    EditorTableColors colors{};

    void paint(QPainter &painter) const;

private:
    void _paintCell(QPainter &painter, const EditorTableCellBandFragment &fragment, const QRectF &column) const;
    void _paintLine(QPainter &painter, const EditorTableCellBandFragment &fragment, const QRectF &column) const;
};

// Whether two matches are one: the same row, table, cell and range.
bool isSameEditorCellMatch(const EditorContentMatch &a, const std::optional<EditorContentMatch> &b);

} // namespace orvel
