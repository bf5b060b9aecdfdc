#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_text_span.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <memory>
#include <optional>

class QPainter;

namespace orvel {

// What one table cell's text shows: the styled text, and for the cell being edited its
// editing value with selection, composition and caret; find matches for any cell.
struct EditorCellText {
    static constexpr QRgb kSelectionColor = 0x664F8CC9;
    static constexpr QRgb kCaretColor = 0xFF4F8CC9;
    static constexpr QRgb kHighlightColor = 0x66FFD54F;
    static constexpr QRgb kActiveMatchColor = 0x99FFAB40;

    QString text{};
    EditorTextSpan span{}; // its plain text is `text`
    EditorTextStyle style{};
    double textScale = 1.0;
    EditorTextAlign textAlign = EditorTextAlign::left;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    bool hangingListPrefixes = false;
    std::optional<EditorEditingValue> value{}; // only for the cell being edited
    bool showCaret = false;
    QList<EditorTextRange> highlights{};
    std::optional<EditorTextRange> activeMatch{};
    QColor selectionColor = QColor::fromRgba(kSelectionColor);
    QColor caretColor = QColor::fromRgba(kCaretColor);

    // Whether a layout made for `other` also serves this one.
    bool laysOutLike(const EditorCellText &other) const;
};

// Lays one cell text out with the cell text layout and paints it. Owns its layout: a new
// configuration that changes only what is painted (value, caret, matches, colours) keeps it,
// and so does laying out again at the same width under the same font metrics.
class RenderEditorCellText {
public:
    explicit RenderEditorCellText(EditorCellText configuration = {});
    ~RenderEditorCellText();
    RenderEditorCellText(const RenderEditorCellText &) = delete;
    RenderEditorCellText &operator=(const RenderEditorCellText &) = delete;

    const EditorCellText &configuration() const { return _configuration; }
    void setConfiguration(EditorCellText configuration);

    // The widest line the text takes without wrapping, at least 1.
    double unwrappedWidth() const;
    // Lays out at `maxWidth` (infinite: the unwrapped width) and answers the layout's size.
    QSizeF layout(double maxWidth);
    double heightForWidth(double width) const;
    // The first line's baseline; needs a layout.
    double baseline() const;
    // The last layout, or none before the first.
    const EditorCellTextLayout *geometry() const { return _layout.get(); }
    QSizeF size() const;
    // The text position at a point in the text's own coordinates; needs a layout.
    EditorTextPosition positionAt(QPointF point) const;

    void paint(QPainter &painter, QPointF offset) const;

private:
    std::unique_ptr<EditorCellTextLayout> _measure(double width) const;

    EditorCellText _configuration;
    std::unique_ptr<EditorCellTextLayout> _layout;
    double _laidOutAt = -1;
    int _fontEpoch = -1;
};

// Fills the boxes of [start, end) of `layout` moved by `offset`; a selected line break of no
// width shows as a 3 px block. Nothing for an empty, invalid or stale range.
void paintEditorCellTextRange(QPainter &painter, const EditorCellTextLayout &layout, QPointF offset, int start,
                              int end, const QColor &color);

} // namespace orvel
