#pragma once

#include "features/calendar/calendar_dates.h"
#include "features/calendar/calendar_event_tiles.h"

#include <QWidget>
#include <memory>

namespace orvel {

class ProviderContainer;

// How the toolbar arranges itself: everything in one row (a wide page and at least 920 px), the
// title beside the buttons over the modes (from 560 px), or the title over the buttons over
// the modes.
enum class CalendarToolbarLayout { oneRow, titleBesideButtons, stacked };
CalendarToolbarLayout calendarToolbarLayout(bool pageWide, int toolbarWidth);
// Whether the page is wide (from 760 px).
bool calendarPageIsWide(int width);

// "Takvim": every dated item of the planner in a day, a week or a month, read from the calendar
// events of the visible range; an event opens through `open`.
class CalendarPage : public QWidget {
public:
    CalendarPage(const ProviderContainer &container, CalendarEventOpener open, QWidget *parent = nullptr);
    ~CalendarPage() override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
