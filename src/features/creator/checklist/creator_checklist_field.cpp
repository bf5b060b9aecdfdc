/*
 * A plain text editor that draws check boxes over the markers of checklist lines while the text
 * itself keeps them. The highlighter makes each marker transparent and widens its spacing;
 * paintEvent then lets the base class draw the text and adds the guides and the boxes on top.
 * Painting and hit testing take a box from the same _boxAt, so a click lands where the box is
 * seen. A click on a box only reports the marker's offset through the callback; the field does not
 * edit the text itself.
 */
#include "features/creator/checklist/creator_checklist_field.h"

#include "features/creator/checklist/creator_checklist_guides.h"
#include "features/creator/checklist/creator_checklist_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <algorithm>
#include <map>

namespace orvel {
namespace {

constexpr qreal kIndentSpacing = 6;

// Hides markers (painted as boxes instead) and strikes done titles, block by block; the
// paint model of one line is the same as the whole text's for that line.
class ChecklistHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Gets one block at a time, so the offsets count from the start of the line. Taking first()
    // requires at least one paint line for any text, an empty block included.
    void highlightBlock(const QString &text) override
    {
        const CreatorChecklistPaintLine line = creatorChecklistPaintLines(text).first();
        if (!line.isTodo)
            return;
        // Two blanks are narrow: a level is widened to about a box and a half, so that a nested
        // box stands clear of the guide under its parent's box.
        QTextCharFormat indent;
        indent.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        indent.setFontLetterSpacing(kIndentSpacing);
        // Covers the blanks before the marker; at two blanks a level, each level gains 12 px.
        setFormat(0, line.markerOffset, indent);
        QTextCharFormat hidden;
        // Transparent and not removed, the marker still counts for the caret, for copying and for
        // all text offsets.
        hidden.setForeground(Qt::transparent);
        // The box is wider than the glyph it hides; the title starts after it.
        hidden.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        hidden.setFontLetterSpacing(6);
        setFormat(line.markerOffset, 1, hidden);
        for (const auto &[start, end] : creatorChecklistDisplay(text).doneRanges) {
            QTextCharFormat done;
            done.setFontStrikeOut(true);
            QColor muted(Qt::gray);
            muted.setAlphaF(0.72);
            done.setForeground(muted);
            // The ranges exclude their end: 2 to 7 formats five characters.
            setFormat(start, end - start, done);
        }
    }
};

constexpr qreal kBoxHalf = 7.5;

} // namespace

CreatorChecklistField::CreatorChecklistField(std::function<void(int)> onMarkerClicked, QWidget *parent)
    : QPlainTextEdit(parent), _onMarkerClicked(std::move(onMarkerClicked))
{
    // The document is the highlighter's parent and deletes it.
    new ChecklistHighlighter(document());
    setMouseTracking(true);
    // Without tracking, moves arrive only while a button is held, and the pointer would not change
    // over a box.
    viewport()->setMouseTracking(true);
    setViewportMargins(20, 18, 54, 30);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Centres the box between the caret positions before and after the marker, in viewport
// coordinates, so the widened spacing is included. Carets at x 40 and 56 give a centre of 48 and a
// box from 40.5 to 55.5.
QRectF CreatorChecklistField::_boxAt(int markerOffset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(markerOffset);
    const QRect r0 = cursorRect(cursor);
    cursor.setPosition(markerOffset + 1);
    const QRect r1 = cursorRect(cursor);
    const QPointF centre((r0.left() + r1.left()) / 2.0, r0.top() + r0.height() / 2.0 + 0.75);
    return {centre.x() - kBoxHalf, centre.y() - kBoxHalf, 2 * kBoxHalf, 2 * kBoxHalf};
}

// Takes a viewport point and returns the marker's offset in the whole text, or -1. The 15 px box
// is grown by 2 px on each side, which makes a target of 19 px.
int CreatorChecklistField::markerAt(const QPoint &point) const
{
    for (const CreatorChecklistPaintLine &line : creatorChecklistPaintLines(toPlainText()))
        if (line.isTodo && _boxAt(line.markerOffset).adjusted(-2, -2, 2, 2).contains(point))
            return line.markerOffset;
    return -1;
}

void CreatorChecklistField::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    const QList<CreatorChecklistPaintLine> lines = creatorChecklistPaintLines(toPlainText());
    // Drawn before the boxes, so a box lies over any guide it meets.
    _paintGuides(painter, lines, event->rect());
    for (const CreatorChecklistPaintLine &line : lines) {
        if (!line.isTodo)
            continue;
        const QRectF box = _boxAt(line.markerOffset);
        if (!box.intersects(event->rect()))
            continue;
        if (!line.isCompleted) {
            painter.setPen(QPen(muted, 1.65));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 2.4, 2.4);
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawRoundedRect(box, 2.4, 2.4);
        QPainterPath check;
        // The points are offsets from the edges of a 15 px box; another kBoxHalf needs them
        // adjusted too.
        check.moveTo(box.left() + 3.3, box.center().y());
        check.lineTo(box.left() + 6.2, box.bottom() - 3.5);
        check.lineTo(box.right() - 3.0, box.top() + 3.6);
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
}

void CreatorChecklistField::_paintGuides(QPainter &painter, const QList<CreatorChecklistPaintLine> &lines, const QRect &dirty) const
{
    const QRect shown = viewport()->rect();
    // The repainted strip is widened by 48 px both ways and cut to the viewport: a strip from 100
    // to 120 gives 52 to 168. QRect's bottom() is the last row inside, hence the + 1 for the
    // viewport's lower edge.
    const qreal areaTop = std::max<qreal>(shown.top(), dirty.top() - 48);
    const qreal areaBottom = std::min<qreal>(shown.bottom() + 1, dirty.bottom() + 48);
    if (areaTop >= areaBottom)
        return;
    // Only the blocks on screen (one block per line) are measured.
    QTextBlock block = firstVisibleBlock();
    const int first = block.isValid() ? block.blockNumber() : 0;
    int end = first;
    const QPointF offset = contentOffset();
    // Block numbers serve as indexes into lines, and end is one past the last block that starts
    // within the area.
    for (; block.isValid() && blockBoundingGeometry(block).translated(offset).top() <= areaBottom; block = block.next())
        end = block.blockNumber() + 1;
    std::map<int, QRectF> carets;
    const auto caret = [&](int position) {
        // characterCount() includes the final block separator, so the last valid position is one
        // less: 3 for "abc". The map keeps each position from being measured twice in one paint.
        position = std::clamp(position, 0, document()->characterCount() - 1);
        if (const auto known = carets.find(position); known != carets.end())
            return known->second;
        QTextCursor cursor(document());
        cursor.setPosition(position);
        return carets[position] = QRectF(cursorRect(cursor));
    };
    QColor color = palette().color(QPalette::Highlight);
    color.setAlphaF(hasFocus() ? 0.34 : 0.24);
    painter.setPen(QPen(color, 1.15, Qt::SolidLine, Qt::RoundCap));
    for (const CreatorChecklistGuide &guide : creatorChecklistGuides(lines, first, end, areaTop, areaBottom, caret))
        painter.drawLine(QPointF(guide.x, guide.top), QPointF(guide.x, guide.bottom));
}

void CreatorChecklistField::mousePressEvent(QMouseEvent *event)
{
    const int marker = event->button() == Qt::LeftButton ? markerAt(event->position().toPoint()) : -1;
    if (marker < 0) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    // The base class does not see this press, so the caret and the selection stay where they were.
    _onMarkerClicked(marker);
}

void CreatorChecklistField::mouseMoveEvent(QMouseEvent *event)
{
    // Set on the viewport, the widget under the pointer; the base class still gets the move, which
    // it needs to extend a selection.
    viewport()->setCursor(markerAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

} // namespace orvel
