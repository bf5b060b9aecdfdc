/*
 * Paints one frame of the visible rows from a set of fields, and works out where a newer painter
 * draws differently from an older one. Construction copies the controller's value, its revision
 * and the visible page rectangles, so two painters can be compared after the document has moved
 * on. Painting clips to the viewport and goes from pages to rows to caret. The comparison first
 * rules out changes that touch the whole window, then joins the unmatched rows and the caret into
 * one vertical band. Skipping rows and building the band both rely on `paintedSpan`, so they agree
 * on how far a row reaches.
 */
#include "editor/view/creator_editor_painter_detail.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <QMultiHash>
#include <QPainter>
#include <algorithm>

namespace orvel::detail {
namespace {

constexpr double kTodoCornerRadius = 3;
constexpr double kTodoStrokeWidth = 1.4;
constexpr double kComposingStrokeWidth = 1.5;

// The row's first offset in the whole text. The rows come from the layout, so its line
// starts are the ones they were laid out with.
int rowLineStart(const EditorCanvasLayout &layout, const EditorRowLayout &row)
{
    const QList<int> &starts = layout.lineStarts();
    // An index outside the layout's line starts gives 0 instead of reading past the list.
    return row.index >= 0 && row.index < starts.size() ? starts[row.index] : 0;
}

// Measures the text that was laid out, not the controller's current row, so that local offsets
// stay inside the paragraph they are used on.
int paintedLength(const EditorRowLayout &row) { return static_cast<int>(row.painter->plainText().size()); }

// Glyphs and strokes may reach a little past a row's box.
constexpr double kRowBleed = 2;

// The heights a row draws between: its box and everything drawn beside it.
std::pair<double, double> paintedSpan(const EditorRowLayout &row)
{
    double top = row.top;
    double bottom = row.top + row.height;
    const auto include = [&](const std::optional<QRectF> &rect) {
        if (rect) {
            top = std::min(top, rect->top());
            bottom = std::max(bottom, rect->bottom());
        }
    };
    include(row.checkboxRect);
    include(row.foldButtonRect);
    include(row.quoteBarRect);
    include(row.tableRect);
    include(row.clipRect);
    // A paragraph disposed since drew its text inside the row's box.
    if (!row.painter->isDisposed()) {
        top = std::min(top, row.textTop);
        bottom = std::max(bottom, row.textTop + row.painter->height());
    }
    if (row.markerPainter && row.markerOffset && !row.markerPainter->isDisposed()) {
        top = std::min(top, row.markerOffset->y());
        bottom = std::max(bottom, row.markerOffset->y() + row.markerPainter->height());
    }
    // A row at top 100 with height 20 and a table rectangle ending at 130 spans {98, 132}.
    return {top - kRowBleed, bottom + kRowBleed};
}

// Whether two row layouts draw the same pixels: paragraphs are laid out once, so the same
// paragraph objects at the same places draw the same text.
bool paintsAlike(const EditorRowLayout &a, const EditorRowLayout &b)
{
    // The paragraph is compared by pointer and the position exactly, so a row pushed down by a new
    // line above it counts as changed even though its text is the same. A disposed paragraph never
    // matches: it is skipped when painting now, whatever it drew before.
    return a.index == b.index && a.row.key() == b.row.key() && a.row.isCompleted() == b.row.isCompleted() &&
           a.painter == b.painter && a.top == b.top && a.height == b.height && a.textLeft == b.textLeft &&
           a.textTop == b.textTop && a.checkboxRect == b.checkboxRect && a.guides == b.guides &&
           a.foldButtonRect == b.foldButtonRect && a.quoteBarRect == b.quoteBarRect &&
           a.markerPainter == b.markerPainter && a.markerOffset == b.markerOffset && a.tableRect == b.tableRect &&
           a.clipRect == b.clipRect && !a.painter->isDisposed() && !b.painter->isDisposed();
}

// Adds to `band` the spans of the rows in `rows` that nothing in `others` paints alike.
void addUnmatchedRows(CreatorEditorRepaint &band, const QList<EditorRowLayout> &rows,
                      const QList<EditorRowLayout> &others)
{
    // Several fragments of one row can share a key, hence the multi-hash: a row is matched if one
    // of the entries under its key paints alike. The stored pointers refer into `others`, which
    // must not change while this runs.
    QMultiHash<int, const EditorRowLayout *> byKey;
    for (const EditorRowLayout &other : others)
        byKey.insert(other.row.key(), &other);
    for (const EditorRowLayout &row : rows) {
        bool matched = false;
        for (auto it = byKey.constFind(row.row.key()); it != byKey.cend() && it.key() == row.row.key(); ++it)
            matched = matched || paintsAlike(row, **it);
        if (matched)
            continue;
        const auto [top, bottom] = paintedSpan(row);
        // The second line tests emptiness after `top` is already set. For a first span of 50 to 74
        // the band is then 50 to 0, still empty, so the bottom becomes 74. For a first span of -2
        // to 22 it is -2 to 0, no longer empty, and the maximum of 0 and 22 still gives 22.
        band.top = band.isEmpty() ? top : std::min(band.top, top);
        band.bottom = band.isEmpty() ? bottom : std::max(band.bottom, bottom);
    }
}

// Widens the band to take in the rectangle and its bleed. The band stays one interval, so two
// distant rectangles also bring in what lies between them.
void addRect(CreatorEditorRepaint &band, const std::optional<QRectF> &rect)
{
    if (!rect)
        return;
    const double top = rect->top() - kRowBleed;
    const double bottom = rect->bottom() + kRowBleed;
    band.top = band.isEmpty() ? top : std::min(band.top, top);
    band.bottom = band.isEmpty() ? bottom : std::max(band.bottom, bottom);
}

} // namespace

// Members are initialised in the order they are declared, `_fields` first. The others therefore
// read from `_fields`, because the parameter has been moved from by then. The controller must not
// be null.
CreatorEditorPainter::CreatorEditorPainter(CreatorEditorPainterFields fields)
    : _fields(std::move(fields)), _value(_fields.controller->value()), _revision(_fields.controller->revision()),
      _pages(_visiblePages())
{
}

QList<QRectF> CreatorEditorPainter::_visiblePages() const
{
    // Only a paged layout that already has a plan yields pages; otherwise the list is empty and no
    // page background is drawn.
    const auto *paged = dynamic_cast<const EditorPagedViewportLayout *>(_fields.layout);
    if (!paged || !paged->pagePlan())
        return {};
    const EditorPagePlan &plan = *paged->pagePlan();
    // The query always covers the page width from x = 0. The horizontal origin is added to the
    // results only, so it has no say in which pages are found.
    const QRectF window(0, _fields.viewportTop, plan.geometry().pageWidth(), _fields.viewportHeight);
    QList<QRectF> pages;
    for (const int index : plan.visiblePageRangeFor(window).indices())
        pages.append(plan.pages()[index].canvasRect.translated(paged->pageOriginX(), 0));
    return pages;
}

int CreatorEditorPainter::lowerBoundFindMatch(int offset) const
{
    // The binary search relies on the matches being sorted by start. With starts 3, 10 and 20,
    // offset 10 gives 1, offset 11 gives 2 and offset 21 gives 3.
    const QList<EditorTextMatch> &matches = *_fields.findMatches;
    const auto found = std::lower_bound(matches.cbegin(), matches.cend(), offset,
                                        [](const EditorTextMatch &match, int value) { return match.start < value; });
    return static_cast<int>(found - matches.cbegin());
}

void CreatorEditorPainter::paint(QPainter &painter, QSizeF size, std::optional<QRectF> exposed) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Later clips intersect with this one, so a row that is only partly in view cannot draw
    // outside the viewport.
    painter.setClipRect(QRectF(0, _fields.viewportTop, size.width(), _fields.viewportHeight));
    _paintPages(painter);
    for (const EditorRowLayout &row : *_fields.rows) {
        // A paragraph the layout dropped since the build paints at the next build instead.
        if (row.painter->isDisposed())
            continue;
        if (exposed) {
            const auto [top, bottom] = paintedSpan(row);
            // Spans that merely touch the exposed area are skipped: a row spanning 98 to 120 is
            // left out when the area starts at 120. Pages and caret are drawn whatever is exposed.
            if (bottom <= exposed->top() || top >= exposed->bottom())
                continue;
        }
        _paintRow(painter, row);
    }
    if (const std::optional<QRectF> caret = _paintedCaret())
        painter.fillRect(*caret, _caretColor());
    painter.restore();
}

QColor CreatorEditorPainter::_caretColor() const
{
    return _fields.caretColor.isValid() ? _fields.caretColor : QColor::fromRgba(kCaretColor);
}

QColor CreatorEditorPainter::_selectionColor() const
{
    return _fields.selectionColor.isValid() ? _fields.selectionColor : QColor::fromRgba(kSelectionColor);
}

// A range selection shows no caret. `repaintAfter` asks both painters through here, so a caret
// that appears, vanishes or moves is noticed as a difference between two results.
std::optional<QRectF> CreatorEditorPainter::_paintedCaret() const
{
    const EditorTextSelection &selection = _value.selection;
    if (_fields.showCaret && selection.isValid() && selection.isCollapsed() && _fields.caretRect)
        return _fields.caretRect;
    return std::nullopt;
}

void CreatorEditorPainter::_paintPages(QPainter &painter) const
{
    QPen border(_fields.pageBorderColor);
    border.setWidthF(1);
    for (const QRectF &page : _pages) {
        painter.fillRect(page, _fields.pageColor);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path. Moving the path in by 0.5 puts the whole border
        // inside the page: for a left edge at 0 it covers 0 to 1.
        painter.drawRect(page.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Expects a paragraph that is not disposed, which `paint` has checked. Highlights and selection
// are filled over the text, so their colours need some transparency for it to stay readable, as
// the defaults have. The save and restore pair keeps the row's clip and pens from reaching the
// next row.
void CreatorEditorPainter::_paintRow(QPainter &painter, const EditorRowLayout &row) const
{
    painter.save();
    if (row.clipRect)
        painter.setClipRect(*row.clipRect, Qt::IntersectClip);
    const QPointF origin(row.textLeft, row.textTop);
    row.painter->paint(painter, origin);
    _paintFindHighlights(painter, row);

    const EditorTextSelection &selection = _value.selection;
    if (selection.isValid())
        _fillRange(painter, row, selection.start(), selection.end(), _selectionColor());

    const EditorTextRange &composing = _value.composing;
    if (composing.isValid()) {
        if (const auto range = _localRange(row, composing.start, composing.end)) {
            QPen underline(_caretColor());
            underline.setWidthF(kComposingStrokeWidth);
            painter.setPen(underline);
            // A composition that wraps comes back as several boxes, and each gets its own
            // underline.
            for (const EditorTextBox &box : row.painter->boxesForRange(range->first, range->second)) {
                const QRectF rect = box.rect.translated(origin);
                painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            }
        }
    }

    if (row.quoteBarRect)
        painter.fillRect(*row.quoteBarRect, QColor::fromRgba(kQuoteBarColor));
    if (row.markerPainter && row.markerOffset && !row.markerPainter->isDisposed())
        row.markerPainter->paint(painter, *row.markerOffset);
    if (row.checkboxRect)
        _paintTodoBox(painter, row);
    QPen guide(QColor::fromRgba(kGuideColor));
    guide.setWidthF(1);
    painter.setPen(guide);
    for (const double x : row.guides)
        painter.drawLine(QPointF(x, row.top), QPointF(x, row.top + row.height));
    painter.restore();
}

std::optional<std::pair<int, int>> CreatorEditorPainter::_localRange(const EditorRowLayout &row, int start,
                                                                     int end) const
{
    const int lineStart = rowLineStart(*_fields.layout, row);
    const int length = paintedLength(row);
    // For a row that starts at 100 and is 20 long, [110, 130) becomes (10, 20), [90, 105) becomes
    // (0, 5), and [120, 130) gives nothing because the end is exclusive.
    if (start < 0 || end < 0 || start >= lineStart + length || lineStart >= end)
        return std::nullopt;
    const int localStart = std::max(start - lineStart, 0);
    const int localEnd = std::min(length, end - lineStart);
    // Catches empty ranges: a collapsed selection at 110 in a row starting at 100 gives 10 and 10.
    // That is why `_paintRow` can pass a collapsed selection on without a check of its own.
    if (localStart >= localEnd)
        return std::nullopt;
    return std::pair(localStart, localEnd);
}

void CreatorEditorPainter::_fillRange(QPainter &painter, const EditorRowLayout &row, int start, int end,
                                      QColor color) const
{
    const auto range = _localRange(row, start, end);
    if (!range)
        return;
    const QPointF origin(row.textLeft, row.textTop);
    for (const EditorTextBox &box : row.painter->boxesForRange(range->first, range->second))
        painter.fillRect(box.rect.translated(origin), color);
}

void CreatorEditorPainter::_paintFindHighlights(QPainter &painter, const EditorRowLayout &row) const
{
    const QList<EditorTextMatch> &matches = *_fields.findMatches;
    if (matches.isEmpty())
        return;
    const int lineStart = rowLineStart(*_fields.layout, row);
    const int rowEnd = lineStart + paintedLength(row);
    // One step back, so a match that began in an earlier row and reaches into this one shows.
    int index = lowerBoundFindMatch(lineStart);
    // One step is enough because matches do not overlap, so at most one can cross the row's start.
    // For a row over [100, 120) and matches [95, 103), [110, 112) and [125, 127), the search gives
    // 1, the step back gives 0, the first two are drawn and the third ends the loop.
    if (index > 0)
        --index;
    for (; index < matches.size(); ++index) {
        const EditorTextMatch &match = matches[index];
        if (match.start >= rowEnd)
            break;
        // The match stepped back to may have ended before this row.
        if (match.end <= lineStart)
            continue;
        const QRgb color = index == _fields.currentMatchIndex ? kCurrentFindMatchColor : kFindMatchColor;
        _fillRange(painter, row, match.start, match.end, QColor::fromRgba(color));
    }
}

void CreatorEditorPainter::_paintTodoBox(QPainter &painter, const EditorRowLayout &row) const
{
    const QRectF box = *row.checkboxRect;
    if (row.row.isCompleted()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kDoneTodoColor));
        painter.drawRoundedRect(box, kTodoCornerRadius, kTodoCornerRadius);
        QPen check(Qt::white);
        check.setWidthF(kTodoStrokeWidth);
        painter.setPen(check);
        painter.setBrush(Qt::NoBrush);
        // The tick uses fixed distances from the box edges, not fractions of its size. In a box
        // from 0 to 16 it runs from (3, 8) to (7, 10) and up to (13, 5); a box of another size
        // changes its shape.
        const QPointF bend(box.center().x() - 1, box.center().y() + 2);
        painter.drawLine(QPointF(box.left() + 3, box.top() + 8), bend);
        painter.drawLine(bend, QPointF(box.right() - 3, box.top() + 5));
        return;
    }
    QPen outline(QColor::fromRgba(kOpenTodoColor));
    outline.setWidthF(kTodoStrokeWidth);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kTodoCornerRadius, kTodoCornerRadius);
}

bool CreatorEditorPainter::shouldRepaint(const CreatorEditorPainter &previous) const
{
    return !repaintAfter(previous).isEmpty();
}

// Whether everything but the rows, the text and the caret is as before.
bool CreatorEditorPainter::_drawsTheWholeWindowAlike(const CreatorEditorPainter &previous) const
{
    // Layout, rows and matches are compared by pointer. A fresh match list with equal content
    // therefore repaints everything, while a fresh row list only leads to the row by row
    // comparison in `repaintAfter`. A changed viewport position also ends here, since it moves all
    // that is drawn.
    const CreatorEditorPainterFields &p = previous._fields;
    const auto plainCaret = [](const EditorEditingValue &value) {
        return !value.composing.isValid() && (!value.selection.isValid() || value.selection.isCollapsed());
    };
    // Selections and compositions are drawn from whole-text offsets across rows.
    return plainCaret(_value) && plainCaret(previous._value) && p.layout == _fields.layout &&
           p.pageColor == _fields.pageColor && p.pageBorderColor == _fields.pageBorderColor &&
           p.caretColor == _fields.caretColor && p.selectionColor == _fields.selectionColor &&
           p.viewportHeight == _fields.viewportHeight && p.viewportTop == _fields.viewportTop &&
           p.viewportLeft == _fields.viewportLeft && p.findMatches == _fields.findMatches &&
           p.currentMatchIndex == _fields.currentMatchIndex && previous._pages == _pages &&
           // The same rows of a new text were laid out before that text.
           (p.rows != _fields.rows || (previous._revision == _revision && previous._value.text == _value.text));
}

CreatorEditorRepaint CreatorEditorPainter::repaintAfter(const CreatorEditorPainter &previous) const
{
    if (!_drawsTheWholeWindowAlike(previous))
        return {.everything = true};
    CreatorEditorRepaint band;
    if (previous._fields.rows != _fields.rows) {
        // Both directions are needed: the first call finds what must be drawn, the second what
        // must be erased. A row that has been deleted appears only in the previous list.
        addUnmatchedRows(band, *_fields.rows, *previous._fields.rows);
        addUnmatchedRows(band, *previous._fields.rows, *_fields.rows);
    }
    const std::optional<QRectF> caret = _paintedCaret();
    const std::optional<QRectF> previousCaret = previous._paintedCaret();
    // When only the caret blinks, the band is just its height plus the bleed: a caret from 100 to
    // 118 gives 98 to 120. When it moves, the old place is included so that it gets erased.
    if (caret != previousCaret) {
        addRect(band, caret);
        addRect(band, previousCaret);
    }
    return band;
}

} // namespace orvel::detail
