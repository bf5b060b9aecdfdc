#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/layout/editor_text_span.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace orvel {

enum class EditorTextAlign { left, right, center, justify, start, end };

// How Qt's text layout writes an alignment.
Qt::Alignment editorQtAlignment(EditorTextAlign align);

// A text offset and the side of a line break it sits on.
struct EditorTextPosition {
    int offset = 0;
    EditorTextAffinity affinity = EditorTextAffinity::downstream;

    bool operator==(const EditorTextPosition &other) const = default;
};

// One selection rectangle and the direction of the text under it.
struct EditorTextBox {
    QRectF rect;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    bool operator==(const EditorTextBox &other) const = default;
};

// The metrics of one laid-out line, in the paragraph's coordinates.
struct EditorLineMetrics {
    int startOffset = 0; // first code unit of the line
    int endOffset = 0;   // after the line's last code unit, a hard break included
    bool hardBreak = false;
    double ascent = 0;
    double descent = 0;
    double height = 0;
    double baseline = 0;
    double left = 0;
    double width = 0;
};

struct EditorParagraphOptions {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    EditorTextAlign align = EditorTextAlign::left;
    double textScale = 1.0; // a linear text scaler
    std::optional<int> maxLines{};
};

// The one paragraph the editor measures and paints text with: the continuous strip, the
// A4 pages, table cells and the PDF export all lay text out through it, so what the
// screen breaks and what the paper breaks cannot differ. It lays a styled text out at a
// width with Qt's own shaping and line breaking; LF, CR, U+2028 and U+2029 are hard
// breaks, and a text that ends with one has an empty last line.
//
// An empty text has no lines to measure (lineMetrics() is empty); its height is one
// preferred line. Queries before layout() or after dispose() throw a StateError.
class EditorTextParagraph {
public:
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    explicit EditorTextParagraph(EditorTextSpan span, EditorParagraphOptions options = {});
    ~EditorTextParagraph();
    EditorTextParagraph(const EditorTextParagraph &) = delete;
    EditorTextParagraph &operator=(const EditorTextParagraph &) = delete;
    EditorTextParagraph(EditorTextParagraph &&) noexcept;
    EditorTextParagraph &operator=(EditorTextParagraph &&) noexcept;

    // Breaks the text into lines no wider than `maxWidth` (unbounded: one line per hard
    // break, as wide as its text). Laying out again replaces the lines.
    void layout(double maxWidth = unbounded);

    const QString &plainText() const { return _text; }
    const EditorTextSpan &span() const { return _span; }
    const EditorParagraphOptions &options() const { return _options; }

    // The width laid out at; for an unbounded layout the widest line.
    double width() const;
    double height() const;
    // The width of the widest hard-broken line, trailing blanks excluded.
    double maxIntrinsicWidth() const;
    // The height of one line in the paragraph's base style.
    double preferredLineHeight() const;
    // The distance from the top to the first line's baseline.
    double alphabeticBaseline() const;
    const QList<EditorLineMetrics> &lineMetrics() const;
    // Whether text was left over after the last of `maxLines` lines.
    bool didExceedMaxLines() const;

    // Top-left corner of the caret at the position.
    QPointF caretOffset(EditorTextPosition position) const;
    // The height of the line the caret at the position stands on.
    double fullCaretHeight(EditorTextPosition position) const;
    // Selection rectangles of [start, end), one per line it touches.
    QList<EditorTextBox> boxesForRange(int start, int end) const;
    // The text position nearest to a point in the paragraph's coordinates.
    EditorTextPosition positionForOffset(QPointF point) const;
    // The word (or the run of blanks or punctuation) at the position.
    EditorTextRange wordBoundary(EditorTextPosition position) const;
    // The line the position stands on, its hard break excluded.
    EditorTextRange lineBoundary(EditorTextPosition position) const;

    void paint(QPainter &painter, QPointF offset) const;

    // Releases the laid-out text; later calls are harmless.
    void dispose();
    bool isDisposed() const { return _disposed; }

private:
    struct Layout;
    void _checkLaidOut() const;
    int _lineIndexFor(EditorTextPosition position) const;
    int _lineIndexAtY(double y) const;

    EditorTextSpan _span;
    EditorParagraphOptions _options;
    QString _text;
    std::unique_ptr<Layout> _layout;
    bool _disposed = false;
};

} // namespace orvel
