#pragma once

#include "editor/layout/editor_text_paragraph.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace orvel {

enum class CellLineBreak { softWrap, lf, endOfText };

// The vertical and horizontal metrics of one line of one laid-out segment, in that
// segment's own coordinates.
struct CellBand {
    double top = 0;
    double bottom = 0;
    double baseline = 0;
    double left = 0;
    double width = 0;
    double centerY = 0;
    double ascentTop = 0;
    double descentBottom = 0;
    double leadingSlack = 0;
};

// One visual line of a cell, in the layout's coordinates.
struct CellVisualLine {
    int index = 0;
    EditorTextRange range;        // the whole line without its line feed (with the prefix on a first line)
    EditorTextRange contentRange; // the part in the paragraph body
    EditorTextRange prefixRange;  // the prefix on a first line, else empty at the line start
    EditorTextRange breakRange;   // the line feed that ends the paragraph, else empty at the line end
    CellLineBreak lineBreak = CellLineBreak::softWrap;
    double top = 0;
    double baseline = 0;
    double height = 0;
    double ascentTop = 0;
    double descentBottom = 0;
    double left = 0;
    double width = 0;
    bool safeBreakAfter = false;
    double contentX = 0;          // where the paragraph's body starts: the prefix width
    QPointF contentOffset;        // where the body segment is painted so this line lands at `top`
    std::optional<QPointF> prefixOffset;
    int contentSegment = 0;       // index of the body's segment
    std::optional<int> prefixSegment;
    CellBand band;                // this line inside the body segment
};

struct CellSelectionBox {
    QRectF rect;
    bool isLineBreak = false;

    bool operator==(const CellSelectionBox &other) const = default;
};

// The text of a table cell whose lines begin with typed list prefixes ("- ", "• ", "3. "),
// laid out with a hanging indent: every visual line of such a paragraph, the wrapped ones
// too, starts at the prefix's right edge. Each prefix and each paragraph body is its own
// EditorTextParagraph; the lines of all of them are stacked into one list. It supports
// left-to-right text with LF as the only hard break and refuses anything else with an
// exception, which the cell text layout answers with a single paragraph.
class CellParagraphLayout {
public:
    CellParagraphLayout(const EditorTextSpan &richText, const EditorTextStyle &style, const QString &text,
                        Qt::LayoutDirection textDirection, double textScale, double width);
    ~CellParagraphLayout();
    CellParagraphLayout(const CellParagraphLayout &) = delete;
    CellParagraphLayout &operator=(const CellParagraphLayout &) = delete;

    const QString &text() const { return _text; }
    double width() const { return _width; }
    double height() const { return _height; }
    const QList<CellVisualLine> &lines() const { return _lines; }

    const CellVisualLine &lineForPosition(EditorTextPosition position) const;
    QRectF caretRect(EditorTextPosition position) const;
    QPointF getOffsetForCaret(EditorTextPosition position) const;
    EditorTextPosition getPositionForOffset(QPointF point) const;
    QList<CellSelectionBox> selectionBoxes(int start, int end) const;
    EditorTextRange getWordBoundary(EditorTextPosition position) const;
    void paint(QPainter &painter, QPointF offset) const;
    void paintLines(QPainter &painter, QPointF offset, int endLine) const;

    void dispose();

private:
    struct Segment;
    struct Source;

    void _check() const;
    void _positionCheck(EditorTextPosition position) const;
    int _segment(int start, int end, double maxWidth);
    void _layOutParagraph(int paragraphStart, int paragraphEnd, bool endsWithFeed, double &y);
    int _lineAtY(double y) const;
    std::pair<int, QPointF> _anchor(EditorTextPosition position) const;

    QString _text;
    double _width;
    double _textScale;
    double _height = 0;
    QList<CellVisualLine> _lines;
    std::vector<std::unique_ptr<Segment>> _segments;
    std::unique_ptr<Source> _source;
    bool _disposed = false;
};

namespace detail {

// The line bands of a laid-out segment; an empty segment gets one band of its height.
QList<CellBand> cellBandsOf(const EditorTextParagraph &paragraph);

// The line starts of a body, relative to its start, for its bands: [0, ..., bodyLength],
// or nothing when a line the engine made does not start after the one before it or not on
// a grapheme boundary (`isBoundary`, relative to the body).
std::optional<QList<int>> collectCellLineStarts(const QList<CellBand> &bands, int bodyLength,
                                                const std::function<int(QPointF probe)> &lineStartAt,
                                                const std::function<bool(int offset)> &isBoundary);

// How a body's lines are found: laid out at the space it has, and when the engine broke a
// grapheme cluster, laid out again at the widest grapheme advance so the cluster overflows
// the cell instead. `layOut(maxWidth)` lays the body out and answers its line starts (or
// nothing when they are invalid); `widestGraphemeAdvance` measures the body's clusters.
QList<int> resolveCellBodyLineStarts(double availableWidth, int contentStart, int paragraphEnd,
                                     const std::function<std::optional<QList<int>>(double maxWidth)> &layOut,
                                     const std::function<double()> &widestGraphemeAdvance);

} // namespace detail

} // namespace orvel
