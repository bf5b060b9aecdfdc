/*
 * Paints a month as 42 cells on one widget and places the selected day's events below it. Row
 * height, label height and cell rectangles are all derived from the widget's width, and painting,
 * hit testing and preview counting share those rectangles, so what is drawn and what is pressed
 * stay aligned. The grid reads its events through a pointer at each paint instead of keeping its
 * own copy. A press only reports the day to a callback; the grid does not change its own
 * selection.
 */
#include "features/calendar/calendar_month_view.h"

#include "features/calendar/calendar_event_look.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kMonthWideInset = 7;
constexpr double kMonthNarrowInset = 4;
constexpr double kMonthDotGap = 4;

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

// The callback is invoked without a check, so it must hold a callable. The height-for-width policy
// is set because the rows grow when narrower columns wrap titles onto more lines.
CalendarMonthGrid::CalendarMonthGrid(std::function<void(Instant)> select, QWidget *parent)
    : QWidget(parent), _select(std::move(select)), _fonts(font())
{
    setObjectName(u"calendar-month-grid"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Keeps the address of days, not its contents, so the map must outlive the grid or be replaced by
// another call. A null pointer is allowed and leaves the cells with just their numbers.
void CalendarMonthGrid::setMonth(const Instant &selected, const Instant &today, const CalendarDayEvents *days, bool narrow,
                             std::optional<double> viewportHeight)
{
    _selected = calendarDay(selected);
    _today = today;
    // Cell 0 is the start of the visible range, which may lie in the previous month; every cell's
    // date is counted from here.
    _first = calendarVisibleRange(CalendarViewMode::month, selected).start();
    _days = days;
    _narrow = narrow;
    _viewport = viewportHeight;
    _rowHeight = _rowHeightFor(width());
    setFixedHeight(heightForWidth(width()));
    update();
}

double CalendarMonthGrid::_rowHeightFor(double width) const
{
    // Stands in for a null _days, so the row height is still computed from the day number and the
    // least share.
    static const CalendarDayEvents none;
    return calendarMonthRowHeight(_fonts, width - 2 * kMonthCardSpace, _narrow, _viewport, _days ? *_days : none);
}

double CalendarMonthGrid::_labelsHeight(double width) const
{
    // Has to match the cell width in calendarMonthRowHeight, which receives the width already
    // reduced by the card's two side spaces.
    const double cell = std::max((width - 2 * kMonthCardSpace - 6 * kMonthGridGap) / 7, 1.0);
    double labels = 0;
    for (int weekday = 1; weekday <= 7; ++weekday)
        labels = std::max(labels, calendarTextHeight(_fonts.weekday, calendarWeekdayLabel(weekday), cell));
    return labels;
}

// Adds up the same parts that calendarMonthRowHeight subtracts from the viewport: with labels of
// 15 and rows of 106 it is 16 + 15 + 8 + 636 + 25 = 700, so a grid without busy days fills a
// viewport of 700 exactly. Rounding up keeps the last row's fraction inside the widget.
int CalendarMonthGrid::heightForWidth(int width) const
{
    return int(std::ceil(2 * kMonthCardSpace + _labelsHeight(width) + kMonthLabelGap + 6 * _rowHeightFor(width) + 5 * kMonthGridGap));
}

QSize CalendarMonthGrid::sizeHint() const { return {700, heightForWidth(700)}; }

QRectF CalendarMonthGrid::_gridArea() const
{
    const double top = kMonthCardSpace + _labelsHeight(width()) + kMonthLabelGap;
    return QRectF(kMonthCardSpace, top, width() - 2 * kMonthCardSpace, 6 * _rowHeight + 5 * kMonthGridGap);
}

// Cells run row by row from 0 to 41: cell 9 lies in column 2 of row 1. The height is the stored
// _rowHeight, so that must be current before a rectangle is asked for.
QRectF CalendarMonthGrid::cellRect(int cell) const
{
    const QRectF area = _gridArea();
    const double cellWidth = std::max((area.width() - 6 * kMonthGridGap) / 7, 1.0);
    return QRectF(area.left() + (cell % 7) * (cellWidth + kMonthGridGap), area.top() + (cell / 7) * (_rowHeight + kMonthGridGap),
                  cellWidth, _rowHeight);
}

// Takes the insets, the day number and the gap below it off the cell, which leaves the area where
// _paintCell stacks its previews. Both must use the same insets and title width, or the count
// would not match what is drawn.
int CalendarMonthGrid::visiblePreviews(int cell) const
{
    if (_narrow || !_days)
        return 0;
    const QRectF rect = cellRect(cell).adjusted(kMonthWideInset, kMonthWideInset, -kMonthWideInset, -kMonthWideInset);
    const double number = calendarTextHeight(_fonts.number, u"30"_s, rect.width());
    return calendarVisiblePreviews(_fonts, calendarEventsOn(*_days, calendarDaysLater(_first, cell)), rect.width(),
                                   rect.height() - number - kMonthNumberGap);
}

void CalendarMonthGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Recomputed before the height is fixed, since cellRect reads the stored value. The resize
    // that a new height causes has the same width, so it arrives at the same height and the
    // sequence ends.
    _rowHeight = _rowHeightFor(width());
    // The scrolling area around the grid does not ask for a height by width: the grid takes it.
    setFixedHeight(heightForWidth(width()));
}

void CalendarMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &colors = OrvelTheme::of(palette()).colors();
    painter.setPen(QPen(colors.outline, 1));
    painter.setBrush(colors.surface);
    // The half pixel centres the 1 px outline on whole pixels and keeps it inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setFont(_fonts.weekday);
    painter.setPen(colors.mutedText);
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // The first seven cells supply the columns for the labels; only their left edge and width
        // are used.
        const QRectF cell = cellRect(weekday - 1);
        painter.drawText(QRectF(cell.left(), kMonthCardSpace, cell.width(), _labelsHeight(width())), Qt::AlignCenter,
                         calendarWeekdayLabel(weekday));
    }
    for (int cell = 0; cell < 42; ++cell)
        _paintCell(painter, cell);
}

void CalendarMonthGrid::_paintCell(QPainter &painter, int cell) const
{
    const Instant day = calendarDaysLater(_first, cell);
    // Compares month numbers alone, which is enough because 42 consecutive days cannot reach the
    // same month of another year.
    const bool inMonth = day.month() == _selected.month();
    const bool selected = sameCalendarDay(day, _selected);
    const bool today = sameCalendarDay(day, _today);
    const ThemeColors &colors = OrvelTheme::of(palette()).colors();
    const QColor primary = OrvelTheme::primary();
    const QRectF box = cellRect(cell);
    // Today's tint wins over the in-month fill, so today stays marked even in a cell that belongs
    // to a neighbouring month.
    const QColor fill = today ? withOpacity(primary, 0.18)
                        : inMonth ? mixColors(colors.surface, colors.text, 0.04)
                                  : withOpacity(colors.surface, 0.35);
    const double border = today ? 1.6 : selected ? 1.2 : 1.0;
    painter.setPen(QPen(selected || today ? primary : withOpacity(colors.outline, 0.32), border));
    painter.setBrush(fill);
    // The pen straddles its path, so half its width is taken off each side to keep neighbouring
    // borders out of the gaps.
    painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8, 8);

    const double inset = _narrow ? kMonthNarrowInset : kMonthWideInset;
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    QFont number = _fonts.number;
    if (today)
        number.setWeight(QFont::Black);
    painter.setFont(number);
    painter.setPen(!inMonth ? withOpacity(colors.mutedText, 0.55) : today ? primary : colors.text);
    // Measured with the regular number font even when today's number is drawn heavier, because
    // visiblePreviews subtracts this same height.
    const double numberHeight = calendarTextHeight(_fonts.number, u"30"_s, inner.width());
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), numberHeight), Qt::AlignLeft | Qt::AlignTop,
                     QString::number(day.day()));
    if (!_days)
        return;
    const std::vector<CalendarEvent> &events = calendarEventsOn(*_days, day);
    if (events.empty())
        return;
    // A narrow cell has a fixed height and no room for titles, so it ends here with a dot and the
    // total count in its bottom 10 px.
    if (_narrow) {
        const double bottom = inner.bottom() - 10;
        painter.setPen(Qt::NoPen);
        painter.setBrush(calendarEventColor(events.front().type, palette()));
        painter.drawEllipse(QRectF(inner.left(), bottom + 2.5, kMonthDotSize, kMonthDotSize));
        QFont count = _fonts.preview;
        count.setPixelSize(9);
        painter.setFont(count);
        painter.setPen(primary);
        painter.drawText(QRectF(inner.left() + kMonthDotSize + 3, bottom, inner.width(), 10), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(events.size()));
        return;
    }
    const int visible = visiblePreviews(cell);
    double top = inner.top() + numberHeight + kMonthNumberGap;
    // The 9 is the dot (5) plus kMonthDotGap (4), and equals the inset calendarVisiblePreviews
    // uses for its own measurement.
    const double titleWidth = std::max(inner.width() - 9, 1.0);
    for (int index = 0; index < visible; ++index) {
        const CalendarEvent &event = events[std::size_t(index)];
        const QFont font = calendarEventTitleFont(_fonts.preview, event);
        // The same height calendarVisiblePreviews summed for this event, so the stacked rows end
        // within the space it checked.
        const double height = std::max(kMonthDotSize, calendarTextHeight(font, event.title, titleWidth, 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(calendarEventColor(event.type, palette()));
        painter.drawEllipse(QRectF(inner.left(), top + 4, kMonthDotSize, kMonthDotSize));
        painter.setFont(font);
        painter.setPen(colors.text);
        const QFontMetricsF metrics(font);
        // A height of at least two line spacings means the title wrapped; the 0.5 absorbs
        // rounding. Eliding then allows two widths less 4 px, as word wrap leaves some of the
        // first line empty: a titleWidth of 80 cuts at 156 px instead of 80.
        const QString shown = metrics.lineSpacing() * 2 <= height + 0.5
                                  ? metrics.elidedText(event.title, Qt::ElideRight, titleWidth * 2 - 4)
                                  : metrics.elidedText(event.title, Qt::ElideRight, titleWidth);
        painter.drawText(QRectF(inner.left() + kMonthDotSize + kMonthDotGap, top, titleWidth, height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
        top += height;
    }
    // When not even one title fits, visible is 0 and the line counts every event, such as "+5
    // daha" for five.
    if (visible < int(events.size())) {
        painter.setFont(_fonts.preview);
        painter.setPen(primary);
        painter.drawText(QRectF(inner.left(), top, inner.width(), inner.bottom() - top), Qt::AlignLeft | Qt::AlignTop,
                         calendarMoreText(int(events.size()) - visible));
    }
}

void CalendarMonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A release in a gap, on the labels or on the card's edge matches no cell and selects nothing.
    for (int cell = 0; cell < 42; ++cell)
        if (cellRect(cell).contains(event->position())) {
            _select(calendarDaysLater(_first, cell));
            return;
        }
}

// The grid keeps a pointer to days, so the caller's map has to outlive this view.
CalendarMonthView::CalendarMonthView(const Instant &selected, const Instant &today, const CalendarDayEvents &days,
                                     bool narrow, std::optional<double> viewportHeight, std::function<void(Instant)> select,
                                     const CalendarEventOpener &open)
    : _grid(new CalendarMonthGrid(std::move(select)))
{
    setObjectName(u"calendar-month-view"_s);
    // The grid has not been laid out yet, so the heights set here rest on a provisional width;
    // resizeEvent derives them again at the real one.
    _grid->setMonth(selected, today, &days, narrow, viewportHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(_grid);
    auto *title = new QLabel(calendarDayTitle(selected));
    title->setObjectName(u"calendar-month-day-title"_s);
    title->setFont(mediumTitleFont(title->font()));
    column->addWidget(title);
    const std::vector<CalendarEvent> &events = calendarEventsOn(days, selected);
    if (events.empty())
        column->addWidget(calendarEmptyDay());
    for (const CalendarEvent &event : events)
        column->addWidget(calendarEventTile(event, open));
}

} // namespace orvel
