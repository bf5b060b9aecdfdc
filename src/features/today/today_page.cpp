/*
 * Builds the day's page and keeps its cards in step with the provider data. _listen ties each
 * source to _watch, which asks for a rebuild once that source has settled; _rebuild turns all
 * sources into one model and hands the cards their parts, except the goal card, which watches its
 * own data. Three narrower paths work without a rebuild: _showRunning for a new running target,
 * _showTracked for the ticking time and _showBusy for actions that start or end. The cards have to
 * exist before _listen runs, since it already pushes the running target into them.
 */
#include "features/today/today_page.h"

#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/planner/today_tracked_time_section.h"
#include "features/shared/texts/task_texts.h"
#include "features/shared/planner/workspace_task_index.h"
#include "features/today/today_focus_card.h"
#include "features/today/today_goal_card.h"
#include "features/today/today_page_actions.h"
#include "features/today/today_page_model.h"
#include "features/today/today_sections.h"
#include "features/today/today_texts.h"
#include "features/today/today_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kTodayMinTileWidth = 400;
constexpr int kTodayMaxLanes = 2;
constexpr double kTodayTileGap = 16;

// A card as a dashboard tile: the tile carries the tile id, the card its own key.
QWidget *todayTile(QWidget *card)
{
    auto *tile = new QWidget;
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    return tile;
}

// Places the dashboard's tiles again whenever one of them asks for another size (a list card
// that grew, a card that finished loading): the dashboard places its tiles by hand, so no layout
// hears of it.
class TodayDashboardRelayout : public QObject {
public:
    // Expects the dashboard to hold the tiles already, since each one is looked up by its id. The
    // dashboard is the parent, so the filter lives as long as the dashboard and nobody has to keep
    // a pointer to it.
    TodayDashboardRelayout(PrioritySpanDashboard *dashboard, const std::vector<DashboardTile> &tiles,
                           std::function<void()> relayout)
        : QObject(dashboard), _relayout(std::move(relayout))
    {
        for (const DashboardTile &tile : tiles)
            dashboard->tile(tile.id)->installEventFilter(this);
    }

protected:
    // Only listens in: the event goes on to the tile through the base class, so the tile's own
    // layout still handles it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            _relayout();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _relayout;
};

} // namespace

// Holds the page's state and widgets. Callbacks given to the cards, the scheduler, the actions and
// the providers capture `this`, so an Impl has to stay at one address for its whole life.
class TodayPage::Impl {
public:
    Impl(TodayPage &page, const ProviderContainer &container, bool creatorEnabled, TodayPage::OpenIdea openIdea);
    // Drops the timer listeners first, so none of them can reach a member that is already being
    // destroyed.
    ~Impl() { _subscriptions.clear(); }

private:
    void _listen();
    template <class T, class P>
    void _watch(WatchedValue<T> &watched, const P &provider);
    void _rebuild();
    void _showRunning(const FocusTimerSnapshot &timer);
    void _showTracked();
    void _showBusy();
    std::vector<DashboardTile> _tiles();
    void _chooseFocus();

    TodayPage &_page;
    const ProviderContainer &_container;
    const bool _creatorEnabled;
    const Clock _clock;
    // The watchers from _watch keep references to the fields in here, so this object must not be
    // replaced as a whole.
    TodayPageSources _sources;
    TodayPageActions _actions;
    // The overview of the last build, kept because the focus picker makes its groups from it
    // later.
    std::optional<TodayOverview> _overview;
    // Null when there is no focus task or when it has no id.
    std::optional<qint64> _focusTaskId;
    // One change reloads several of the lists: the page is built once, when all of them are back
    // (each arrival asks again), not once per list.
    RebuildScheduler _rebuilds{[this] {
        if (!_sources.anyReloading())
            _rebuild();
    }};
    // The loading flag of the last build, kept for the ticks that call _showTracked between
    // builds.
    bool _trackedLoading = true;
    // The entries last given to the section; null while they load, so that the first loaded list
    // is always handed over.
    std::optional<std::vector<TodayFocusTime>> _trackedShown;
    // So a tick does not walk every task.
    WorkspaceTaskIndex _taskIndex;
    // The targets last sent to the cards, one for each kind; _showRunning compares against them.
    std::optional<qint64> _runningTask;
    std::optional<qint64> _runningRoutine;
    std::optional<qint64> _runningIdea;

    QLabel *_header;
    PrioritySpanDashboard *_dashboard;
    TodayGoalCard *_goal;
    TodayFocusCard *_focus;
    TodayRoutinesSection *_routines;
    TodayTasksSection *_todayTasks;
    TodayTasksSection *_overdueTasks;
    // Both idea sections stay null while the creator workspace is off, so each use has to be
    // behind _creatorEnabled.
    TodayIdeasSection *_overdueIdeas = nullptr;
    TodayIdeasSection *_upcomingIdeas = nullptr;
    QLabel *_error;
    TodayTrackedTimeSection *_tracked;
    std::vector<ProviderSubscription> _subscriptions;
};

TodayPage::Impl::Impl(TodayPage &page, const ProviderContainer &container, bool creatorEnabled,
                      TodayPage::OpenIdea openIdea)
    : _page(page), _container(container), _creatorEnabled(creatorEnabled),
      _clock(container.read(focusTimerEnvironmentProvider).clock),
      _actions(&page, container, _clock, [this] { _showBusy(); }), _taskIndex(container)
{
    _sources.creatorEnabled = creatorEnabled;
    _header = new QLabel;
    _header->setObjectName(u"today-header"_s);
    QFont large = _header->font();
    large.setPixelSize(24);
    large.setWeight(QFont::DemiBold);
    _header->setFont(large);

    _goal = new TodayGoalCard(container, _clock);
    // The cards are created without a parent; each gets one when todayTile puts it into the layout
    // of its tile.
    _focus = new TodayFocusCard({
        .choose = [this] { _chooseFocus(); },
        .toggleTimer = [this](const Task &task) { _actions.toggleTaskTimer(task); },
    });
    _routines = new TodayRoutinesSection({
        .increment = [this](const Routine &routine) { _actions.incrementRoutine(routine); },
        .toggleTimer = [this](const Routine &routine) { _actions.toggleRoutineTimer(routine); },
    });
    // Makes the callbacks for both task sections. They differ only in `skip`, which stays empty
    // for the tasks of today.
    const auto taskActions = [this](bool overdue) {
        TodayTasksSection::Actions actions{
            .complete = [this](const Task &task) { _actions.completeTask(task); },
            .toggleTimer = [this](const Task &task) { _actions.toggleTaskTimer(task); },
            .reschedule = [this](const Task &task) { _actions.rescheduleTask(task); },
            .skip = {},
        };
        if (overdue)
            actions.skip = [this](const Task &task) { _actions.skipOverdueTask(task); };
        return actions;
    };
    _todayTasks = new TodayTasksSection(false, taskActions(false));
    _overdueTasks = new TodayTasksSection(true, taskActions(true));
    if (creatorEnabled) {
        // openIdea is moved from here, so both sections take their callbacks from this one object,
        // and nothing below may use openIdea again.
        const TodayIdeasSection::Actions ideaActions{
            .toggleTimer = [this](const CreatorContentIdea &idea) { _actions.toggleIdeaTimer(idea); },
            .reschedule = [this](const CreatorContentIdea &idea) { _actions.rescheduleIdea(idea); },
            .open = std::move(openIdea),
        };
        _overdueIdeas = new TodayIdeasSection(u"today-overdue-ideas-section"_s, u"today-overdue-idea"_s,
                                              u"Gecikmiş içerikler"_s, u"Gecikmiş içerik yok."_s, ideaActions);
        _upcomingIdeas = new TodayIdeasSection(u"today-upcoming-ideas-section"_s, u"today-upcoming-idea"_s,
                                               u"Yaklaşan içerikler · 7 gün"_s,
                                               u"Önümüzdeki 7 günde planlanmış içerik yok."_s, ideaActions);
    }

    _dashboard = new PrioritySpanDashboard(
        {.minLaneWidth = kTodayMinTileWidth, .maxLanes = kTodayMaxLanes, .gap = kTodayTileGap});
    _dashboard->setObjectName(u"today-priority-dashboard"_s);
    // Has to come after the cards are made, because _tiles captures their pointers, and before the
    // relayout filter, which looks the tiles up.
    _dashboard->setTiles(_tiles());
    new TodayDashboardRelayout(_dashboard, _tiles(), [this] { _dashboard->setTiles(_tiles()); });

    _error = new QLabel;
    _error->setObjectName(u"today-load-error"_s);
    _error->setWordWrap(true);
    _error->setFont(smallBodyFont(_error->font()));
    QPalette errorColors = _error->palette();
    errorColors.setColor(QPalette::WindowText, todayToneColor(_error->palette(), TodayTone::error));
    _error->setPalette(errorColors);
    _error->hide();
    _tracked = new TodayTrackedTimeSection(u"today-tracked-time-section"_s, u"Bugün henüz kayıtlı süre yok."_s);

    auto *content = new QWidget;
    content->setObjectName(u"today-page-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 20, 32, 28);
    column->setSpacing(16);
    column->addWidget(_header);
    column->addWidget(_dashboard);
    column->addWidget(_error);
    column->addWidget(_tracked);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"today-page-scroll"_s);
    scroll->setWidget(content);
    // The content takes the width of the viewport, which is why the horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pageColumn = new QVBoxLayout(&page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(scroll);

    // Listening comes first, then one build right away, so the page shows its header and the
    // cards' loading states without waiting for the scheduler.
    _listen();
    _rebuild();
}

std::vector<DashboardTile> TodayPage::Impl::_tiles()
{
    // Built once each; later calls find the tiles under their ids and only place them again.
    const auto tile = [](const char16_t *id, int order, int lane, QWidget *card) {
        return DashboardTile{.id = QString::fromUtf16(id), .priority = order, .lane = lane,
                                 .span = DashboardSpan::oneLane, .builder = [card] { return todayTile(card); }};
    };
    std::vector<DashboardTile> tiles{
        tile(u"today-goal-tile", 0, 0, _goal),
        tile(u"today-focus-tile", 1, 1, _focus),
        tile(u"today-routines-tile", 2, 0, _routines),
        tile(u"today-tasks-tile", 3, 1, _todayTasks),
        tile(u"today-overdue-tasks-tile", 4, 0, _overdueTasks),
    };
    // With these two, lane 0 is asked for by the orders 0, 2 and 4 and lane 1 by 1, 3, 5 and 6.
    // The ids must stay the same from call to call, since the dashboard finds its tiles by them.
    if (_creatorEnabled) {
        tiles.push_back(tile(u"today-overdue-ideas-tile", 5, 1, _overdueIdeas));
        tiles.push_back(tile(u"today-upcoming-ideas-tile", 6, 1, _upcomingIdeas));
    }
    return tiles;
}

// Ties one source to the shared scheduler. `watched` is captured by reference, so it must be a
// field that lives as long as the Impl. The test here covers the source that reported, the
// scheduler's own test the others: when a change reloads tasks and routines and the tasks return
// first, that run finds the routines still reloading and builds nothing, and the arrival of the
// routines asks for the run that builds.
template <class T, class P>
void TodayPage::Impl::_watch(WatchedValue<T> &watched, const P &provider)
{
    watched.watch(_container, provider, [this, &watched] {
        // A reload keeps the earlier value on screen: nothing changes until it settles.
        if (!watched.isLoading() && !watched.isRefreshing())
            _rebuilds.schedule();
    });
}

void TodayPage::Impl::_listen()
{
    _watch(_sources.tasks, workspaceTasksProvider);
    _watch(_sources.routines, routinesProvider);
    _watch(_sources.focusTask, focusTaskProvider);
    _watch(_sources.categories, allCategoriesProvider);
    _watch(_sources.completionCounts, routineTodayCompletionCountsProvider);
    _watch(_sources.routineSeconds, routineTodayDurationSecondsProvider);
    _watch(_sources.snapshot, focusTimeSnapshotProvider);
    if (_creatorEnabled)
        _watch(_sources.creator, creatorWorkspaceSummaryProvider);
    // The cards' timer buttons follow only the running target; the ticks reach the tracked time
    // through the display state, which changes once a second.
    _subscriptions.push_back(
        _container.listen(focusTimerProvider, [this](const FocusTimerState &state) { _showRunning(state); }));
    _subscriptions.push_back(
        _container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &) { _showTracked(); }));
    // Takes in a session that is already running when the page opens, instead of waiting for the
    // next change.
    _showRunning(_container.read(focusTimerProvider));
}

// Hands the current state of all sources to the cards. It also runs while sources are still
// loading; the model's loading flags then tell each card so.
void TodayPage::Impl::_rebuild()
{
    // This build already uses the newest values, so a run that is still scheduled would only
    // repeat it.
    _rebuilds.cancel();
    // One instant for the header, the model and the cards, so they agree on the day even if
    // midnight passes during the build.
    const Instant now = _clock().toLocal();
    _header->setText(u"Bugün · "_s + formatTaskDueDate(now));
    TodayPageModel model = buildTodayPageModel(_sources, now);
    // Moved into the member before the reference below is taken, so that it points to the stored
    // overview and not into the local model. The other parts of the model are left in place and
    // read further down.
    _overview = std::move(model.overview);
    const TodayOverview &overview = *_overview;
    const TodayBusyKeys &busy = _actions.busyKeys();
    // Set before the task sections get their items, because both are passed this id.
    _focusTaskId = overview.currentFocus() ? overview.currentFocus()->id() : std::nullopt;

    // Stands in for counts or seconds that have no value yet; being static, it outlives any
    // reference taken to it.
    static const std::map<qint64, qint64> noCounts;
    _focus->setContent(overview.currentFocus(), !overview.openTasks().empty(), model.loading.focus);
    _routines->setItems(overview.dueRoutines(), _sources.completionCounts.valueOr(noCounts),
                        _sources.routineSeconds.valueOr(noCounts), now, model.loading.routines, busy);
    _todayTasks->setItems(overview.todayTasks(), _focusTaskId, now, model.loading.tasks, busy);
    _overdueTasks->setItems(overview.overdueTasks(), _focusTaskId, now, model.loading.tasks, busy);
    if (_creatorEnabled) {
        const QDate today = now.date();
        // The details compare local calendar days, not instants: at UTC+3 an idea planned for
        // 22:00 UTC belongs to the next day, as it is 01:00 there.
        _overdueIdeas->setItems(
            overview.overdueIdeas(),
            [today](const CreatorContentIdea &idea) {
                return todayOverdueDetail(idea.plannedDate().value_or(Instant()).toLocal().date(), today);
            },
            model.loading.ideas, busy);
        _upcomingIdeas->setItems(
            overview.upcomingIdeas(),
            [today](const CreatorContentIdea &idea) {
                return todayUpcomingDetail(idea.plannedDate().value_or(Instant()).toLocal().date(), today);
            },
            model.loading.ideas, busy);
    }
    // Only the first error is named. Without one the text is cleared and the line hidden, so an
    // earlier failure disappears once the data loads.
    _error->setText(model.firstError ? u"Bugün verilerinin bir bölümü yüklenemedi: "_s + *model.firstError : QString());
    _error->setVisible(model.firstError.has_value());
    // Has to be set before _showTracked, which reads the flag from the member.
    _trackedLoading = model.loading.tracked;
    _showTracked();
}

// Uses the focus id and the overview of the same build, so the picker starts from what the cards
// show.
void TodayPage::Impl::_chooseFocus()
{
    // The groups only the picker shows are made from the build's open tasks when it opens.
    if (_overview)
        _actions.chooseFocus(_focusTaskId, buildTodayPageFocusGroups(*_overview, _sources));
}

// Runs after every build and on each change of the timer display. It makes the entries anew from
// the sources, the task index and the live timer, and then decides whether the section needs them.
void TodayPage::Impl::_showTracked()
{
    std::vector<TodayFocusTime> entries = buildTodayTrackedEntries(
        _sources, _taskIndex.of(_sources.tasks.lastValue()), _container.read(focusTimerDisplayProvider), _clock().toLocal());
    // A list that did not change is not handed to the section again.
    if (_trackedShown && *_trackedShown == entries && !_trackedLoading)
        return;
    // The section gets the entries before they are moved into _trackedShown below.
    _tracked->setEntries(entries, _trackedLoading);
    // Nothing is remembered while loading. If an empty list were kept here, an empty list that has
    // finished loading would compare equal, and the section would never hear that the loading is
    // over.
    _trackedShown = _trackedLoading ? std::nullopt : std::optional(std::move(entries));
}

// Runs on every change of the timer state, so it compares first: as long as the three ids stay the
// same, no card is touched.
void TodayPage::Impl::_showRunning(const FocusTimerSnapshot &timer)
{
    const std::optional<qint64> task = todayRunningTargetId(timer, TimerTargetType::task);
    const std::optional<qint64> routine = todayRunningTargetId(timer, TimerTargetType::routine);
    const std::optional<qint64> idea = todayRunningTargetId(timer, TimerTargetType::creatorIdea);
    if (task != _runningTask) {
        _runningTask = task;
        _focus->setRunningTaskId(task);
        _todayTasks->setRunningId(task);
        _overdueTasks->setRunningId(task);
    }
    if (routine != _runningRoutine) {
        _runningRoutine = routine;
        _routines->setRunningId(routine);
    }
    // With the creator workspace off there are no idea sections to tell, and _runningIdea stays
    // null.
    if (idea != _runningIdea && _creatorEnabled) {
        _runningIdea = idea;
        _overdueIdeas->setRunningId(idea);
        _upcomingIdeas->setRunningId(idea);
    }
}

// The actions call this when a command starts and again when it ends, so the buttons change
// without a rebuild. The callback is handed over before the cards exist, which works because no
// command starts until a card is pressed.
void TodayPage::Impl::_showBusy()
{
    const TodayBusyKeys &busy = _actions.busyKeys();
    _routines->setBusyKeys(busy);
    _todayTasks->setBusyKeys(busy);
    _overdueTasks->setBusyKeys(busy);
    if (_creatorEnabled) {
        _overdueIdeas->setBusyKeys(busy);
        _upcomingIdeas->setBusyKeys(busy);
    }
}

// The QWidget base is complete by the time the Impl is made, so the Impl can already put its
// layout on the page.
TodayPage::TodayPage(const ProviderContainer &container, bool creatorEnabled, OpenIdea openIdea, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(*this, container, creatorEnabled, std::move(openIdea)))
{
    setObjectName(u"today-page"_s);
}

// Defaulted here because the unique_ptr needs the full Impl type to delete it. The Impl goes
// before the QWidget base deletes the child widgets, so its listeners end while the cards still
// exist.
TodayPage::~TodayPage() = default;

} // namespace orvel
