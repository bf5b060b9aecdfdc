#pragma once

#include "features/calendar/calendar_dates.h"
#include "features/calendar/calendar_event_tiles.h"
#include "features/calendar/calendar_month_layout.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvel {

// The six weeks of the selected day's month, painted ("calendar-month-grid"): every cell shows
// its number and, when wide, as many of its events as fit with "+N daha"; narrow, a dot in the
// first event's colour and the count. A press on a cell selects its day.
class CalendarMonthGrid : public QWidget {
public:
    CalendarMonthGrid(std::function<void(Instant)> select, QWidget *parent = nullptr);

    void setMonth(const Instant &selected, const Instant &today, const CalendarDayEvents *days, bool narrow,
              std::optional<double> viewportHeight);

    // The first of the 42 days, the rows' height and where a cell lies; what a cell shows.
    const Instant &firstDay() const { return _first; }
    double rowHeight() const { return _rowHeight; }
    QRectF cellRect(int cell) const;
    int visiblePreviews(int cell) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double _rowHeightFor(double width) const;
    double _labelsHeight(double width) const;
    QRectF _gridArea() const;
    void _paintCell(QPainter &painter, int cell) const;

    std::function<void(Instant)> _select;
    CalendarMonthFonts _fonts;
    Instant _selected;
    Instant _today;
    Instant _first;
    const CalendarDayEvents *_days = nullptr;
    bool _narrow = false;
    std::optional<double> _viewport;
    double _rowHeight = 0;
};

// The month mode: the grid on a card, then the selected day's title and its events.
class CalendarMonthView : public QWidget {
public:
    CalendarMonthView(const Instant &selected, const Instant &today, const CalendarDayEvents &days, bool narrow,
                      std::optional<double> viewportHeight, std::function<void(Instant)> select,
                      const CalendarEventOpener &open);

    CalendarMonthGrid *grid() const { return _grid; }

private:
    CalendarMonthGrid *_grid;
};

} // namespace orvel
