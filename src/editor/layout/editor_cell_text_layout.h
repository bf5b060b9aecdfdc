#pragma once

#include "editor/layout/cell_paragraph_layout.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line.h"

#include <memory>
#include <optional>

class QPainter;

namespace orvel {

// The one text layout of a table cell, used by every table view, the table page layout and
// the PDF export. Inside it is either the hanging-prefix CellParagraphLayout (asked for,
// and possible for this text) or a single paragraph; both answer in the same form: one
// list of page-flow lines, carets kept inside the cell, boxes, positions and boundaries.
// Building it twice from the same arguments gives the same lines.
class EditorCellTextLayout {
public:
    struct Arguments {
        bool hangingListPrefixes = false; // true exactly when the cell's block has no list style
        EditorTextStyle style{};          // from editorCellTextStyle
        QString text{};
        EditorTextAlign textAlign = EditorTextAlign::left;
        double textScale = 1.0;
        EditorTextSpan textSpan{};        // from editorCellTextSpan
        double width = 0;
        Qt::LayoutDirection textDirection = Qt::LeftToRight;
    };

    explicit EditorCellTextLayout(const Arguments &arguments);
    ~EditorCellTextLayout();
    EditorCellTextLayout(const EditorCellTextLayout &) = delete;
    EditorCellTextLayout &operator=(const EditorCellTextLayout &) = delete;

    const QString &text() const { return _text; }
    const EditorTextSpan &textSpan() const { return _textSpan; }
    double width() const { return _width; }
    const QList<EditorVisualLine> &lines() const { return _lines; }
    bool usesHangingPrefixes() const { return _paragraph != nullptr; }

    double height() const;
    QRectF caretRect(EditorTextPosition position) const;
    QList<EditorTextBox> getBoxesForSelection(int start, int end) const;
    EditorTextPosition getPositionForOffset(QPointF point) const;
    QPointF getOffsetForCaret(EditorTextPosition position) const;
    int lineIndexForPosition(EditorTextPosition position) const;
    EditorTextPosition moveVertically(EditorTextPosition position, int lineDelta,
                                      std::optional<double> preferredX = std::nullopt) const;
    // The visual line of the position, its trailing line feed excluded.
    EditorTextRange getLineBoundary(EditorTextPosition position) const;
    EditorTextRange getWordBoundary(EditorTextPosition position) const;
    // The text ranges to print for line `lineIndex`, in order.
    QList<EditorTextRange> sourceSegmentsForLine(int lineIndex) const;
    // The same lines within 0.02 px: ranges and safe breaks exactly, geometry nearly.
    bool matchesLines(const QList<EditorVisualLine> &other) const;

    void paint(QPainter &painter, QPointF offset) const;
    void dispose();

private:
    QRectF _visibleCaret(QRectF caret) const;

    QString _text;
    EditorTextSpan _textSpan;
    double _width;
    QList<EditorVisualLine> _lines;
    std::unique_ptr<CellParagraphLayout> _paragraph;
    std::unique_ptr<EditorTextParagraph> _fallback;
    bool _disposed = false;
};

} // namespace orvel
