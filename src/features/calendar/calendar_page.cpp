/*
 * Drives the calendar screen from two pieces of state, the view mode and the selected day. Each
 * change of either goes through a rebuild, which watches the events of the visible range and then
 * arranges the page: it places the toolbar, builds a new view for the mode, or puts progress or an
 * error in its place. Arriving events and resizes take the same path through a scheduler. Toolbar,
 * scroll area and the fixed container last as long as the page, while the day, week and month
 * views are thrown away and built anew.
 */
#include "features/calendar/calendar_page.h"

#include "features/calendar/calendar_month_view.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/texts/error_text.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Compared with the page's full width, while the next two are compared with the toolbar's width,
// which is 32 px less.
constexpr int kWidePage = 760;
constexpr int kOneRowToolbar = 920;
constexpr int kTitleBesideButtons = 560;
constexpr int kPageMargin = 16;

} // namespace

// A page of 960 gives a toolbar of 928 and one row; a page of 900 gives 868 and the title beside
// the buttons; a page of 580 gives 548 and three stacked rows.
CalendarToolbarLayout calendarToolbarLayout(bool pageWide, int toolbarWidth)
{
    if (pageWide && toolbarWidth >= kOneRowToolbar)
        return CalendarToolbarLayout::oneRow;
    return toolbarWidth >= kTitleBesideButtons ? CalendarToolbarLayout::titleBesideButtons : CalendarToolbarLayout::stacked;
}

bool calendarPageIsWide(int width) { return width >= kWidePage; }

struct CalendarPage::Impl {
    Impl(CalendarPage &page, const ProviderContainer &container, CalendarEventOpener open);

    void rebuild();
    void arrange();
    void arrangeToolbar();
    void styleModes();
    void select(const Instant &day);
    QWidget *buildDay(const Instant &today);
    QWidget *buildWeek(const Instant &today, bool wide);
    QWidget *buildMonth(const Instant &today, bool wide);
    bool wide() const { return calendarPageIsWide(page.width()); }

    CalendarPage &page;
    const ProviderContainer &container;
    CalendarEventOpener open;
    // Must stay declared before selected, whose initializer calls it.
    Clock clock;
    CalendarViewMode mode = CalendarViewMode::week;
    Instant selected;
    // Empty until the first rebuild, so the first comparison always differs and starts the watch.
    std::optional<CalendarRange> range;
    WatchedValue<std::vector<CalendarEvent>> events;
    // The month grid holds a pointer to this member, so it has to be a member and not a local of
    // arrange.
    CalendarDayEvents days;
    RebuildScheduler rebuilds{[this] { rebuild(); }};

    QWidget *toolbar = nullptr;
    QGridLayout *toolbarGrid = nullptr;
    ElidedLabel *title = nullptr;
    QWidget *navigation = nullptr;
    QWidget *modes = nullptr;
    QButtonGroup *modeGroup = nullptr;
    QVBoxLayout *top = nullptr;      // holds the toolbar above the calendar
    QVBoxLayout *inside = nullptr;   // holds it inside the scrolling list
    QStackedWidget *body = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *scrolled = nullptr;
    QVBoxLayout *scrolledColumn = nullptr;
    QVBoxLayout *viewSlot = nullptr; // the view inside the scrolling list
    QWidget *fixed = nullptr;        // the wide week, filling the height
    QVBoxLayout *fixedColumn = nullptr;
    QWidget *shown = nullptr;        // the current mode's view
    QWidget *loading = nullptr;
    QLabel *error = nullptr;
};

// Builds the parts that last and connects them, but shows no calendar yet: the toolbar gets its
// slot and the body its view in the first rebuild, which the page's constructor runs.
CalendarPage::Impl::Impl(CalendarPage &owner, const ProviderContainer &reader, CalendarEventOpener opener)
    : page(owner), container(reader), open(std::move(opener)), clock(reader.read(focusTimerEnvironmentProvider).clock),
      selected(clock().toLocal())
{
    toolbar = new QWidget;
    toolbar->setObjectName(u"calendar-toolbar"_s);
    toolbarGrid = new QGridLayout(toolbar);
    toolbarGrid->setContentsMargins(0, 0, 0, 0);
    toolbarGrid->setHorizontalSpacing(8);
    toolbarGrid->setVerticalSpacing(8);
    title = new ElidedLabel;
    title->setObjectName(u"calendar-title"_s);
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);

    navigation = new QWidget;
    auto *buttons = new QHBoxLayout(navigation);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    auto *previous = new OrvelIconButton(OrvelIcon::back, u"Önceki"_s);
    previous->setObjectName(u"calendar-previous"_s);
    auto *today = new QPushButton(u"Bugün"_s);
    today->setObjectName(u"calendar-today"_s);
    today->setFlat(true);
    auto *next = new OrvelIconButton(OrvelIcon::forward, u"Sonraki"_s);
    next->setObjectName(u"calendar-next"_s);
    buttons->addWidget(previous);
    buttons->addWidget(today);
    buttons->addWidget(next);
    // Moves by one unit of the current mode, a step calendarMove works out, then rebuilds with the
    // new day.
    QObject::connect(previous, &QToolButton::clicked, &page, [this] {
        selected = calendarMove(mode, selected, -1);
        rebuild();
    });
    QObject::connect(next, &QToolButton::clicked, &page, [this] {
        selected = calendarMove(mode, selected, 1);
        rebuild();
    });
    // Reads the clock at the press, so a page left open past midnight still jumps to the current
    // day. The mode is kept.
    QObject::connect(today, &QPushButton::clicked, &page, [this] { select(clock()); });

    modes = new QWidget;
    auto *segments = new QHBoxLayout(modes);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    modeGroup = new QButtonGroup(modes);
    // The ids 0, 1 and 2 are cast to CalendarViewMode and back, so the order of this list must
    // follow the enum's values.
    int id = 0;
    for (const auto &[key, text] : {std::pair{u"calendar-mode-day"_s, u"Gün"_s}, std::pair{u"calendar-mode-week"_s, u"Hafta"_s},
                                    std::pair{u"calendar-mode-month"_s, u"Ay"_s}}) {
        auto *segment = new QPushButton(text);
        segment->setObjectName(key);
        segment->setCheckable(true);
        segment->setMinimumHeight(36);
        modeGroup->addButton(segment, id++);
        segments->addWidget(segment, 1);
    }
    styleModes();
    modeGroup->button(int(mode))->setChecked(true);
    // idClicked comes from presses only; the setChecked call in rebuild does not emit it, so the
    // two cannot trigger each other.
    QObject::connect(modeGroup, &QButtonGroup::idClicked, &page, [this](int chosen) {
        mode = CalendarViewMode(chosen);
        rebuild();
    });

    // The progress and error widgets are reused: arrange hides them where it deletes other views.
    loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new BusyCircle(32), 0, Qt::AlignCenter);
    error = new QLabel;
    error->setObjectName(u"calendar-error"_s);
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    error->setStyleSheet(u"QLabel { border: 1px solid palette(mid); border-radius: 10px; padding: 16px; }"_s);

    scrolled = new QWidget;
    scrolledColumn = new QVBoxLayout(scrolled);
    scrolledColumn->setContentsMargins(kPageMargin, 0, kPageMargin, kPageMargin);
    scrolledColumn->setSpacing(12);
    // Two nested layouts keep the toolbar above the view, whichever of them is filled first. The
    // stretch after them holds short content at the top.
    inside = new QVBoxLayout;
    viewSlot = new QVBoxLayout;
    scrolledColumn->addLayout(inside);
    scrolledColumn->addLayout(viewSlot);
    scrolledColumn->addStretch(1);
    scroll = new QScrollArea;
    scroll->setObjectName(u"calendar-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(scrolled);
    // Sits outside the scroll area so the wide week can take the body's full height and let each
    // column scroll alone.
    fixed = new QWidget;
    fixedColumn = new QVBoxLayout(fixed);
    fixedColumn->setContentsMargins(kPageMargin, 0, kPageMargin, kPageMargin);
    body = new QStackedWidget;
    body->addWidget(scroll);
    body->addWidget(fixed);

    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, kPageMargin, 0, 0);
    column->setSpacing(12);
    top = new QVBoxLayout;
    top->setContentsMargins(kPageMargin, 0, kPageMargin, 0);
    column->addLayout(top);
    column->addWidget(body, 1);
}

// The common path for day headers, grid cells and the today button. It reduces the instant to its
// day before storing it.
void CalendarPage::Impl::select(const Instant &day)
{
    selected = calendarDay(day);
    rebuild();
}

void CalendarPage::Impl::rebuild()
{
    // This run already does the work of a pending scheduled one, which would only build the same
    // view again.
    rebuilds.cancel();
    const CalendarRange visible = calendarVisibleRange(mode, selected);
    // Another day in the same visible range keeps the running watch and its events: selecting
    // Thursday instead of Tuesday in one week only rearranges the page.
    if (visible != range) {
        // A new range is a new request: its progress stands in until its events arrive.
        events = {};
        // The notification schedules a rebuild instead of running one directly. That later rebuild
        // finds the range unchanged, so it does not start a new watch.
        events.watch(container, calendarEventsProvider(visible), [this] { rebuilds.schedule(); });
        range = visible;
    }
    title->setText(calendarHeaderTitle(mode, selected));
    // Brings the buttons in line with mode, which is the value that counts.
    modeGroup->button(int(mode))->setChecked(true);
    arrange();
}

// Needs range and events to be current, so it runs last in rebuild. The order inside matters too:
// the new view is built and the old one dismissed before the new one enters its layout.
void CalendarPage::Impl::arrange()
{
    arrangeToolbar();
    const bool isWide = wide();
    // Only the wide week fills the height; all other combinations go into the scrolling list.
    const bool fills = isWide && mode == CalendarViewMode::week;
    // The toolbar is added only when its slot does not hold it yet; adding it to the other slot
    // also takes it out of the one it was in.
    const bool scrollsWithToolbar = !isWide || mode == CalendarViewMode::day;
    // The toolbar scrolls with the calendar in the narrow layout and in the day view.
    if (QBoxLayout *slot = scrollsWithToolbar ? inside : top; slot->indexOf(toolbar) < 0)
        slot->addWidget(toolbar);

    QWidget *view = nullptr;
    const Instant today = clock();
    // During a retry after an error the message gives way to the last value, if there is one, or
    // else to the progress circle.
    if (events.error() && !events.isRefreshing()) {
        error->setText(u"Takvim verileri yüklenemedi: "_s + errorText(events.error()));
        view = error;
    } else if (!events.hasValue()) {
        view = loading;
    } else {
        // Regrouped before any build function runs, since all three read days.
        days = groupCalendarEvents(*events.value());
        view = mode == CalendarViewMode::day    ? buildDay(today)
               : mode == CalendarViewMode::week ? buildWeek(today, isWide)
                                                : buildMonth(today, isWide);
    }
    // While loading follows loading, or error follows error, the widget is the same and must not
    // be hidden or deleted.
    if (shown && shown != view) {
        shown->hide();
        // Deletion is deferred because this can run inside a click on the old view itself: a day
        // header or grid cell calls select, which rebuilds the page before the click handler has
        // returned.
        if (shown != error && shown != loading)
            shown->deleteLater();
    }
    shown = view;
    (fills ? fixedColumn : viewSlot)->addWidget(view);
    // The stack page must be the one whose column has just received the view.
    body->setCurrentWidget(fills ? fixed : scroll);
    // A reused progress or error widget was hidden explicitly when last replaced, and adding it to
    // a layout does not undo that.
    view->show();
}

void CalendarPage::Impl::arrangeToolbar()
{
    // Taken from the page, because the toolbar's own width lags behind until its layout has run.
    const int width = page.width() - 2 * kPageMargin;
    // The parts are taken out first, so that none keeps a cell or span from the previous
    // arrangement.
    for (QWidget *part : {static_cast<QWidget *>(title), navigation, modes})
        toolbarGrid->removeWidget(part);
    switch (calendarToolbarLayout(wide(), width)) {
    case CalendarToolbarLayout::oneRow:
        toolbarGrid->addWidget(title, 0, 0);
        toolbarGrid->addWidget(navigation, 0, 1);
        toolbarGrid->addWidget(modes, 0, 2);
        toolbarGrid->setColumnStretch(0, 1);
        break;
    case CalendarToolbarLayout::titleBesideButtons:
        toolbarGrid->addWidget(title, 0, 0);
        toolbarGrid->addWidget(navigation, 0, 1);
        // Spans both columns, so the mode buttons get the toolbar's full width below the title and
        // navigation.
        toolbarGrid->addWidget(modes, 1, 0, 1, 2);
        toolbarGrid->setColumnStretch(0, 1);
        break;
    case CalendarToolbarLayout::stacked:
        toolbarGrid->addWidget(title, 0, 0, 1, 2);
        toolbarGrid->addWidget(navigation, 1, 0, 1, 2, Qt::AlignRight);
        toolbarGrid->addWidget(modes, 2, 0, 1, 2);
        toolbarGrid->setColumnStretch(0, 1);
        break;
    }
    // Records the chosen arrangement as a readable property of the widget; the layout itself does
    // not depend on it.
    toolbar->setProperty("arrangement", int(calendarToolbarLayout(wide(), width)));
}

QWidget *CalendarPage::Impl::buildDay(const Instant &today)
{
    auto *view = new QWidget;
    view->setObjectName(u"calendar-day-view"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // No weekday is passed here, unlike in the week's headers. A press selects the day already
    // shown, which only rebuilds the page.
    column->addWidget(new CalendarDayHeader(selected, today, std::nullopt, true, [this] { select(selected); }));
    const std::vector<CalendarEvent> &list = calendarEventsOn(days, selected);
    if (list.empty())
        column->addWidget(calendarEmptyDay());
    for (const CalendarEvent &event : list)
        column->addWidget(calendarEventTile(event, open));
    return view;
}

// The same seven cards serve both widths: side by side with their own scroll areas when wide,
// stacked in the page's scrolling list when narrow.
QWidget *CalendarPage::Impl::buildWeek(const Instant &today, bool isWide)
{
    auto *view = new QWidget;
    view->setObjectName(u"calendar-week-view"_s);
    QBoxLayout *line = isWide ? static_cast<QBoxLayout *>(new QHBoxLayout(view)) : new QVBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The range's start is taken as the first column, so the label for offset 0 is weekday 1 and
    // for offset 6 weekday 7.
    const Instant monday = calendarVisibleRange(CalendarViewMode::week, selected).start();
    for (int offset = 0; offset < 7; ++offset) {
        const Instant day = calendarDaysLater(monday, offset);
        auto *card = new QWidget;
        card->setObjectName(u"calendar-week-column-"_s + calendarDayKey(day));
        card->setAttribute(Qt::WA_StyledBackground);
        // The selector names this card's object, so the border is not inherited by the header and
        // tiles inside it. The day key in the name keeps the seven cards distinct.
        card->setStyleSheet(u"#%1 { border: 1px solid palette(mid); border-radius: 12px; }"_s.arg(card->objectName()));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(6, 6, 6, 6);
        cardColumn->setSpacing(6);
        // The day is captured by value, since the loop variable is gone by the time the header is
        // pressed.
        cardColumn->addWidget(new CalendarDayHeader(day, today, calendarWeekdayLabel(offset + 1), false,
                                                    [this, day] { select(day); }));
        auto *tiles = new QWidget;
        auto *tileColumn = new QVBoxLayout(tiles);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        tileColumn->setSpacing(4);
        const std::vector<CalendarEvent> &list = calendarEventsOn(days, day);
        if (list.empty()) {
            auto *none = new QLabel(u"—"_s);
            none->setAlignment(Qt::AlignCenter);
            tileColumn->addWidget(none);
        }
        for (const CalendarEvent &event : list)
            tileColumn->addWidget(calendarCompactTile(event, open));
        // Takes up the spare height, so a few tiles stay at the top of a tall column.
        tileColumn->addStretch(1);
        if (isWide) {
            // Each column's events scroll by themselves.
            auto *own = new QScrollArea;
            own->setFrameShape(QFrame::NoFrame);
            own->setWidgetResizable(true);
            // The tiles are resized to the column's width, so a sideways bar would only cost
            // height.
            own->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            own->setWidget(tiles);
            cardColumn->addWidget(own, 1);
        } else {
            cardColumn->addWidget(tiles);
        }
        // Equal stretch shares the width evenly between the seven columns when wide.
        line->addWidget(card, 1);
    }
    return view;
}

QWidget *CalendarPage::Impl::buildMonth(const Instant &today, bool isWide)
{
    // The grid may fill the visible height less the list's bottom margin: a viewport of 716 passes
    // on 700. When narrow there is no such target, as the rows have a fixed height.
    const std::optional<double> viewport =
        isWide ? std::optional<double>(scroll->viewport()->height() - kPageMargin) : std::nullopt;
    return new CalendarMonthView(selected, today, days, !isWide, viewport, [this](Instant day) { select(day); }, open);
}

// The chosen mode's fill is a tint of the surface, which a theme switch changes.
void CalendarPage::Impl::styleModes()
{
    // palette(mid) is resolved by the style sheet, but the mixed colour is written in as a fixed
    // value, so the sheet has to be built again after each palette change.
    const QString sheet = u"QPushButton { border: 1px solid palette(mid); padding: 6px 16px; }"
                          "QPushButton:checked { background: %1; }"_s.arg(
                              mixColors(page.palette().color(QPalette::Base), OrvelTheme::primary(), 0.28).name());
    for (QAbstractButton *segment : modeGroup->buttons())
        segment->setStyleSheet(sheet);
}

CalendarPage::CalendarPage(const ProviderContainer &container, CalendarEventOpener open, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"calendar-page"_s);
    _impl = std::make_unique<Impl>(*this, container, std::move(open));
    // Runs once _impl is set, so the page already has its toolbar and a view or progress circle
    // when it is first shown.
    _impl->rebuild();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
CalendarPage::~CalendarPage() = default;

void CalendarPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the base widget is being set up, before _impl exists; the
    // constructor then styles the buttons itself.
    if (event->type() == QEvent::PaletteChange && _impl)
        _impl->styleModes();
}

void CalendarPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout and the month's row height depend on the width and the visible height.
    _impl->rebuilds.schedule();
}

} // namespace orvel
