#include "editor/view/creator_editor_painter_detail.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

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
    return row.index >= 0 && row.index < starts.size() ? starts[row.index] : 0;
}

int paintedLength(const EditorRowLayout &row) { return static_cast<int>(row.painter->plainText().size()); }

} // namespace

CreatorEditorPainter::CreatorEditorPainter(CreatorEditorPainterFields fields)
    : _fields(std::move(fields)), _value(_fields.controller->value()), _revision(_fields.controller->revision())
{
}

int CreatorEditorPainter::lowerBoundFindMatch(int offset) const
{
    const QList<EditorTextMatch> &matches = *_fields.findMatches;
    const auto found = std::lower_bound(matches.cbegin(), matches.cend(), offset,
                                        [](const EditorTextMatch &match, int value) { return match.start < value; });
    return static_cast<int>(found - matches.cbegin());
}

void CreatorEditorPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(0, _fields.viewportTop, size.width(), _fields.viewportHeight));
    _paintPages(painter);
    for (const EditorRowLayout &row : *_fields.rows) {
        // A paragraph the layout dropped since the build paints at the next build instead.
        if (!row.painter->isDisposed())
            _paintRow(painter, row);
    }
    const EditorTextSelection &selection = _value.selection;
    if (_fields.showCaret && selection.isValid() && selection.isCollapsed() && _fields.caretRect)
        painter.fillRect(*_fields.caretRect, QColor::fromRgba(kCaretColor));
    painter.restore();
}

void CreatorEditorPainter::_paintPages(QPainter &painter) const
{
    const auto *paged = dynamic_cast<const EditorPagedViewportLayout *>(_fields.layout);
    if (!paged || !paged->pagePlan())
        return;
    const EditorPagePlan &plan = *paged->pagePlan();
    const QRectF window(0, _fields.viewportTop, plan.geometry().pageWidth(), _fields.viewportHeight);
    QPen border(_fields.pageBorderColor);
    border.setWidthF(1);
    for (const int index : plan.visiblePageRangeFor(window).indices()) {
        const QRectF page = plan.pages()[index].canvasRect.translated(paged->pageOriginX(), 0);
        painter.fillRect(page, _fields.pageColor);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(page.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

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
        _fillRange(painter, row, selection.start(), selection.end(), QColor::fromRgba(kSelectionColor));

    const EditorTextRange &composing = _value.composing;
    if (composing.isValid()) {
        if (const auto range = _localRange(row, composing.start, composing.end)) {
            QPen underline(QColor::fromRgba(kComposingColor));
            underline.setWidthF(kComposingStrokeWidth);
            painter.setPen(underline);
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
    if (start < 0 || end < 0 || start >= lineStart + length || lineStart >= end)
        return std::nullopt;
    const int localStart = std::max(start - lineStart, 0);
    const int localEnd = std::min(length, end - lineStart);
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
    if (index > 0)
        --index;
    for (; index < matches.size(); ++index) {
        const EditorTextMatch &match = matches[index];
        if (match.start >= rowEnd)
            break;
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
    const CreatorEditorPainterFields &p = previous._fields;
    return previous._value != _value || previous._revision != _revision || p.showCaret != _fields.showCaret ||
           p.layout != _fields.layout || p.pageColor != _fields.pageColor ||
           p.pageBorderColor != _fields.pageBorderColor || p.rows != _fields.rows ||
           p.viewportHeight != _fields.viewportHeight || p.viewportTop != _fields.viewportTop ||
           p.caretRect != _fields.caretRect || p.findMatches != _fields.findMatches ||
           p.currentMatchIndex != _fields.currentMatchIndex;
}

} // namespace orvel::detail
