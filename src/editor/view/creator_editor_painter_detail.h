#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/search/editor_text_search.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_row_layout.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <utility>

class QPainter;

namespace orvel {
class EditorDocumentController;
}

namespace orvel::detail {

// What one painter of the editor view draws, as the view's build hands it over.
struct CreatorEditorPainterFields {
    const EditorDocumentController *controller = nullptr;
    EditorCanvasLayout *layout = nullptr;
    QColor pageColor{};
    QColor pageBorderColor{};
    // Invalid: the blue of a light page (kCaretColor, kSelectionColor).
    QColor caretColor{};
    QColor selectionColor{};
    // The row layouts of the visible window; in the paged layout one per page fragment.
    std::shared_ptr<const QList<EditorRowLayout>> rows = std::make_shared<const QList<EditorRowLayout>>();
    bool showCaret = false;
    double viewportHeight = 0;
    double viewportTop = 0;
    // How far the canvas is scrolled sideways; the painter paints in canvas coordinates, but a
    // sideways scroll moves everything it drew.
    double viewportLeft = 0;
    std::optional<QRectF> caretRect{};
    // In the controller's whole text, sorted by start and not overlapping.
    std::shared_ptr<const QList<EditorTextMatch>> findMatches = std::make_shared<const QList<EditorTextMatch>>();
    int currentMatchIndex = -1;
};

// Where a new painter draws differently from the one before it: everything, or the
// full-width band [top, bottom) of the canvas (empty when top == bottom).
struct CreatorEditorRepaint {
    bool everything = false;
    double top = 0;
    double bottom = 0;

    bool isEmpty() const { return !everything && bottom <= top; }
};

// Draws the text part of a document column on its canvas: the A4 pages behind the text,
// then per visible row its text, find highlights, selection, composing underline, quote bar,
// list marker, to-do box and indentation guides, and the caret last. Immutable: the view
// makes a new one on every build and repaints only when `shouldRepaint` says so. It never
// lays text out; it only asks the rows' paragraphs for boxes. UI thread only.
class CreatorEditorPainter {
public:
    static constexpr QRgb kFindMatchColor = 0x304F8CC9;
    static constexpr QRgb kCurrentFindMatchColor = 0x995F9FE8;
    static constexpr QRgb kSelectionColor = 0x664F8CC9;
    static constexpr QRgb kCaretColor = 0xFF4F8CC9;
    static constexpr QRgb kQuoteBarColor = 0xFF8C939C;
    static constexpr QRgb kOpenTodoColor = 0xFF6B7280;
    static constexpr QRgb kDoneTodoColor = 0xFF4F8CC9;
    static constexpr QRgb kGuideColor = 0x226B7280;

    // Reads the controller's value and revision as they are now.
    explicit CreatorEditorPainter(CreatorEditorPainterFields fields);

    // `size` is the painted canvas size; the painter is in canvas coordinates. Rows that
    // draw nothing inside `exposed` (canvas coordinates) are skipped.
    void paint(QPainter &painter, QSizeF size, std::optional<QRectF> exposed = std::nullopt) const;
    bool shouldRepaint(const CreatorEditorPainter &previous) const;
    // A keystroke changes one row and the caret: the rows both painters draw alike, at the
    // same place, are left out, so the view repaints only what changed.
    CreatorEditorRepaint repaintAfter(const CreatorEditorPainter &previous) const;
    // The index of the first find match starting at or after `offset`; the match count
    // when there is none.
    int lowerBoundFindMatch(int offset) const;

    const CreatorEditorPainterFields &fields() const { return _fields; }
    const EditorEditingValue &value() const { return _value; }

private:
    void _paintPages(QPainter &painter) const;
    void _paintRow(QPainter &painter, const EditorRowLayout &row) const;
    void _paintFindHighlights(QPainter &painter, const EditorRowLayout &row) const;
    // The part [start, end) of the whole text that the row shows, in the row's offsets;
    // nothing when it is empty.
    std::optional<std::pair<int, int>> _localRange(const EditorRowLayout &row, int start, int end) const;
    // Fills the boxes of [start, end) of the whole text that lie in the row.
    void _fillRange(QPainter &painter, const EditorRowLayout &row, int start, int end, QColor color) const;
    void _paintTodoBox(QPainter &painter, const EditorRowLayout &row) const;
    bool _drawsTheWholeWindowAlike(const CreatorEditorPainter &previous) const;
    // The caret's rectangle when it is drawn.
    std::optional<QRectF> _paintedCaret() const;
    QList<QRectF> _visiblePages() const;
    QColor _caretColor() const;
    QColor _selectionColor() const;

    CreatorEditorPainterFields _fields;
    EditorEditingValue _value;
    int _revision = 0;
    // The A4 pages in the window when the painter was made; the layout moves on afterwards.
    QList<QRectF> _pages;
};

} // namespace orvel::detail
