/*
 * Shows the routines page: a header to add, search and switch the view, a panel of routines due
 * today, and a body that is either loading, error, empty or the list. Changes in the watched
 * provider values schedule _rebuild, which reads them afresh and picks the body, while today's
 * counts and seconds schedule only _showDueToday. _showList stores what each card shows under the
 * routine's id and gives the ids to the lanes, which call back for a card when its place comes in
 * reach. The advanced view setting is written to its provider and reaches the page again through a
 * listener.
 */
#include "features/routines/routines_page.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/shell/preference_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/desktop_workspace_header.h"
#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/hinted_line_edit.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/stable_lanes_view.h"
#include "application/common/command_executor.h"
#include "application/common/command_result.h"
#include "features/routines/routine_actions.h"
#include "features/routines/card/routine_card.h"
#include "features/routines/routine_composer.h"
#include "features/routines/routine_due_today_panel.h"
#include "features/routines/routine_schedule_dialog.h"
#include "features/routines/routine_view_mode_switch.h"
#include "features/routines/routines_page_rules.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/planner/routine_assignment.h"
#include "features/shared/planner/routine_assignment_dropdown.h"
#include "features/shared/widgets/scroll_band_watch.h"
#include "features/shared/document/text_styles.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kRoutineLaneGap = 16;
constexpr double kRoutinesPageCardGap = 14;
// What a card not built yet takes before any card is built: about a dense card's height, so the
// first placing builds a screen's worth and not many more.
constexpr int kFirstCardHeight = 160;

// Wraps the content in a box named by key, with equal stretches above and below to hold it in the
// middle. The box has no parent yet, so the caller must place it in a layout or stack.
QWidget *centredState(QWidget *content, const QString &key)
{
    auto *box = new QWidget;
    box->setObjectName(key);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Sorts items into one list per routine id in a single pass, so _showList can look up a routine's
// items instead of scanning them all for each card. Items keep their order within a group, and
// those for which routineOf gives nothing are left out.
template <class T>
std::map<qint64, std::vector<T>> groupByRoutine(const std::vector<T> &items, auto routineOf)
{
    std::map<qint64, std::vector<T>> groups;
    for (const T &item : items) {
        if (const std::optional<qint64> id = routineOf(item))
            groups[*id].push_back(item);
    }
    return groups;
}

// The shared list behind a watched value, the same object while the value stays.
template <class T>
std::shared_ptr<const T> sharedList(const WatchedValue<T> &watched, std::shared_ptr<const T> &cached, quint64 &generation)
{
    if (!watched.hasValue())
        return cached = std::make_shared<const T>();
    // The generation tells whether the value was replaced since the last call. While it is the
    // same, the same pointer is handed out, and _showList gives that one pointer to each card
    // instead of copying the list.
    if (!cached || generation != watched.generation()) {
        cached = watched.shared();
        generation = watched.generation();
    }
    return cached;
}

} // namespace

// Holds the page's widgets, its provider watches and the settings of the routine not yet added.
// The widget pointers do not own anything: the page's widget tree does, and it is still there when
// this object goes.
class RoutinesPage::Impl {
public:
    Impl(RoutinesPage &page, const ProviderContainer &container, bool creatorEnabled,
         std::optional<qint64> highlightedRoutineId);
    // The listeners go first, since their callbacks reach the other members through this.
    ~Impl() { _subscriptions.clear(); }

private:
    class ResizeWatch;

    void _buildHeader(QVBoxLayout *column);
    QWidget *_buildEmptyView();
    template <class T, class P>
    void _watch(WatchedValue<T> &watched, const P &provider, RebuildScheduler &rebuilds);
    void _listen();
    void _rebuild();
    void _showDueToday();
    void _showList(const std::vector<Routine> &visible, const QDate &today);
    void _showBodiesInView();
    bool _inReach(const QRect &place) const;
    void _fillBand();
    void _showTimer(const FocusTimerSnapshot &timer, bool tick);
    void _showNewRoutineSettings();
    void _addRoutine();
    void _configureNewRoutine();
    void _setNewAssignment(const QString &value);
    void _selectDueRoutine(const Routine &routine);
    void _clearSearch();
    void _chooseView(bool advanced);
    RoutineCardActions _cardActions();

    RoutinesPage &_page;
    const ProviderContainer &_container;
    const bool _creatorEnabled;
    // The current day and a new routine's creation time are both read from this clock.
    const Clock _clock;
    RoutineActions _actions;

    WatchedValue<std::vector<Routine>> _routines;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<std::vector<Task>> _tasks;
    WatchedValue<std::vector<RoutineTimeEntry>> _entries;
    WatchedValue<std::vector<CreatorPlatform>> _platforms;
    WatchedValue<std::map<qint64, qint64>> _todayCounts;
    WatchedValue<std::map<qint64, qint64>> _todaySeconds;
    // What each listed card shows, for the cards built later as they come near the view.
    std::map<QString, RoutineCardSources> _cardSources;
    // The day the stored sources were made for. A card built later is given this day and not the
    // day of its building, so it agrees with the cards already on screen even past midnight.
    QDate _cardsDay;
    // Until the list's first frame, only what the view shows is built; what lies a screen
    // around it follows right after that frame.
    bool _firstFrameShown = false;
    // The lists handed to the cards, kept by sharedList together with the generation each was
    // taken from.
    std::shared_ptr<const std::vector<Category>> _sharedCategories;
    quint64 _categoriesGeneration = 0;
    std::shared_ptr<const std::vector<CreatorPlatform>> _sharedPlatforms;
    quint64 _platformsGeneration = 0;
    // Follows routineAdvancedModeProvider and is set only in _listen and its listener; a click on
    // the switch goes to the provider instead.
    bool _advanced = false;
    // The last snapshot received. A newly built card starts from it, and _showTimer compares it
    // with the next one to find the cards that change.
    FocusTimerSnapshot _timer;
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
    // Today's counts and seconds reach only the due-today panel: a repetition redraws no card but its own.
    RebuildScheduler _dueRebuilds{[this] { _showDueToday(); }};

    // The new routine's settings and the page's own state.
    std::optional<qint64> _newCategoryId;
    std::set<qint64> _newPlatformIds;
    std::set<int> _newWeekdays{1, 2, 3, 4, 5, 6, 7};
    RoutineCompletionMode _newMode = RoutineCompletionMode::repetitions;
    qint64 _newTarget = 1;
    // True from the moment a title is submitted until its create command has returned. It holds
    // off a second submit and turns the add icon into a spinner.
    bool _adding = false;
    QString _query;
    // First the id the page was opened with, then the routine last picked in the due-today panel.
    // It stays set through later rebuilds.
    std::optional<qint64> _highlighted;

    HintedLineEdit *_titleField;
    QAction *_add;
    RoutineAssignmentDropdown *_newAssignment;
    QPushButton *_schedule;
    QLabel *_count;
    RoutineViewModeSwitch *_viewSwitch;
    DesktopWorkspaceSearchField *_search;
    RoutineDueTodayPanel *_duePanel;
    QStackedWidget *_body;
    QWidget *_loading;
    QLabel *_error;
    QWidget *_empty;
    QLabel *_emptyTitle;
    OrvelIconLabel *_emptyIcon;
    QPushButton *_emptyAction;
    QScrollArea *_listScroll;
    ScrollBandWatch *_band;
    StableLanesView *_lanes;
    std::vector<ProviderSubscription> _subscriptions;
};

// Calls back on every resize of the watched widget, once its new size is set.
class RoutinesPage::Impl::ResizeWatch : public QObject {
public:
    // The watched widget is the parent, so it also deletes the watch and the creator need not keep
    // a pointer.
    ResizeWatch(QWidget *watched, std::function<void()> resized) : QObject(watched), _resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            _resized();
        // The base filter returns false, so the widget still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _resized;
};

// Builds every part before _listen and _rebuild at the end, because a rebuild touches the header,
// the due panel, the body's states and the lanes alike.
RoutinesPage::Impl::Impl(RoutinesPage &page, const ProviderContainer &container, bool creatorEnabled,
                         std::optional<qint64> highlightedRoutineId)
    : _page(page), _container(container), _creatorEnabled(creatorEnabled),
      _clock(container.read(focusTimerEnvironmentProvider).clock), _actions(&page, container),
      _highlighted(highlightedRoutineId)
{
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 18, 24, 0);
    column->setSpacing(14);
    _buildHeader(column);

    _duePanel = new RoutineDueTodayPanel([this](const Routine &routine) { _selectDueRoutine(routine); });
    column->addWidget(_duePanel);

    _body = new QStackedWidget;
    _body->setObjectName(u"routines-body"_s);
    _loading = centredState(new BusyCircle(32, 3), u"routines-loading"_s);
    _error = new QLabel;
    _error->setObjectName(u"routines-error"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _empty = _buildEmptyView();
    // The lanes call this to build the card of one identity, which is the routine id as decimal
    // text, as written by _showList. The card gets the current timer at once, since _showTimer
    // reaches only cards that already exist, and its sources from _cardSources.
    _lanes = new StableLanesView(
        [this](const QString &identity) -> QWidget * {
            auto *card = new RoutineCard(_container, identity.toLongLong(), _cardActions());
            card->setTimer(_timer);
            if (const auto sources = _cardSources.find(identity); sources != _cardSources.end())
                card->setSources(sources->second, _cardsDay);
            return card;
        },
        kRoutineLaneGap);
    _lanes->setObjectName(u"routines-list"_s);
    auto *listContent = new QWidget;
    auto *listColumn = new QVBoxLayout(listContent);
    listColumn->setContentsMargins(0, 0, 0, 24);
    listColumn->addWidget(_lanes);
    listColumn->addStretch(1);
    _listScroll = new QScrollArea;
    _listScroll->setObjectName(u"routines-scroll"_s);
    _listScroll->setWidget(listContent);
    _listScroll->setWidgetResizable(true);
    _listScroll->setFrameShape(QFrame::NoFrame);
    _listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went with the list's length would change the width left for the cards;
    // one that is always there keeps it steady.
    _listScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QWidget *state : {_loading, static_cast<QWidget *>(_error), _empty, static_cast<QWidget *>(_listScroll)})
        _body->addWidget(state);
    column->addWidget(_body, 1);
    // The page is built again when the body's width crosses a breakpoint.
    new ResizeWatch(_body, [this, last = RoutinesPageLayout()]() mutable {
        // The last layout lives in the closure, so resizing within one layout costs no more than
        // this comparison. It starts as a default layout, so the first resize schedules a rebuild
        // only if its layout differs from that.
        const RoutinesPageLayout layout = routinesPageLayoutFor(_body->width());
        if (layout != last) {
            last = layout;
            _rebuilds.schedule();
        }
    });
    // The cards, and in the advanced view their bodies, are built as they come near the view,
    // before they are drawn: most of a long list is never looked at.
    _band = new ScrollBandWatch(_listScroll, Qt::Vertical, [this] {
        // Cards come before bodies, because _showBodiesInView only looks at cards that exist.
        _lanes->buildInReach();
        _showBodiesInView();
    }, &page);
    _lanes->setOnDemand({.reaches = [this](const QRect &place) { return _inReach(place); },
                         .firstHeight = kFirstCardHeight});
    // Placing can move cards into reach without any scrolling, so the bodies are checked after it
    // too.
    _lanes->setPlacedHandler([this] { _showBodiesInView(); });

    auto *toTitle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &page);
    // Works while the focus is in the page or in one of its children, so the same keys stay free
    // elsewhere in the window.
    toTitle->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(toTitle, &QShortcut::activated, &page, [this] { _titleField->setFocus(Qt::ShortcutFocusReason); });
    auto *toSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &page);
    toSearch->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(toSearch, &QShortcut::activated, &page, [this] { _search->setFocus(Qt::ShortcutFocusReason); });

    _listen();
    _rebuild();
}

void RoutinesPage::Impl::_buildHeader(QVBoxLayout *column)
{
    _titleField = new HintedLineEdit;
    _titleField->setObjectName(u"routine-input"_s);
    _titleField->setHint(u"Yeni rutini yazın ve Enter'a basın"_s);
    // This leading icon is only a picture: no handler is connected to it. The trailing one
    // submits.
    _titleField->addAction(orvelIcon(OrvelIcon::add, _page.palette().color(QPalette::PlaceholderText)),
                           QLineEdit::LeadingPosition);
    _add = _titleField->addAction(orvelIcon(OrvelIcon::arrowUp, OrvelTheme::primary()), QLineEdit::TrailingPosition);
    _add->setObjectName(u"routine-add"_s);
    _add->setToolTip(u"Rutin ekle (Ctrl+N)"_s);
    QObject::connect(_add, &QAction::triggered, &_page, [this] { _addRoutine(); });
    // The add action is disabled while a routine is being stored, but Enter still gets here, which
    // is why _addRoutine checks _adding itself.
    QObject::connect(_titleField, &QLineEdit::returnPressed, &_page, [this] { _addRoutine(); });
    _newAssignment = new RoutineAssignmentDropdown([this](const QString &value) { _setNewAssignment(value); });
    _newAssignment->setObjectName(u"routine-new-assignment"_s);
    _schedule = new QPushButton;
    _schedule->setObjectName(u"routine-new-schedule"_s);
    _schedule->setAutoDefault(false);
    _schedule->setIcon(orvelIcon(OrvelIcon::repeat, _page.palette().color(QPalette::ButtonText)));
    _schedule->setStyleSheet(u"QPushButton { text-align: left; padding: 0 12px; }"_s);
    QObject::connect(_schedule, &QPushButton::clicked, &_page, [this] { _configureNewRoutine(); });
    auto *composer = new RoutineComposer(_titleField, _newAssignment, _schedule);

    auto *secondary = new QWidget;
    auto *row = new QHBoxLayout(secondary);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _count = new QLabel;
    _count->setObjectName(u"routine-count"_s);
    _count->setFont(smallBodyFont(_count->font()));
    _viewSwitch = new RoutineViewModeSwitch([this](bool advanced) { _chooseView(advanced); });
    _search = new DesktopWorkspaceSearchField(
        u"routine-search"_s, u"Rutin ara  Ctrl+F"_s,
        [this](const QString &text) {
            // The query must be stored before the rebuild, since _rebuild writes _query back into
            // the search field.
            _query = text;
            _rebuilds.schedule();
        },
        [this] { _clearSearch(); });
    _search->setFixedHeight(40);
    row->addWidget(_count, 1);
    row->addWidget(_viewSwitch);
    row->addWidget(_search, 1);
    column->addWidget(new DesktopWorkspaceHeader(u"routine"_s, composer, secondary));
    // Needs the assignment dropdown, the schedule button and the add action made above. The
    // providers are watched only later, in _listen, and the constructor's closing _rebuild then
    // fills in the choices.
    _showNewRoutineSettings();
}

QWidget *RoutinesPage::Impl::_buildEmptyView()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);
    _emptyIcon = new OrvelIconLabel(OrvelIcon::flame, ThemeInk::mutedText, 40);
    _emptyIcon->setAlignment(Qt::AlignCenter);
    _emptyTitle = new QLabel;
    _emptyTitle->setObjectName(u"routines-empty-title"_s);
    _emptyTitle->setFont(mediumTitleFont(_emptyTitle->font()));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    _emptyAction = new QPushButton;
    _emptyAction->setObjectName(u"routines-empty-action"_s);
    _emptyAction->setFlat(true);
    _emptyAction->setAutoDefault(false);
    QObject::connect(_emptyAction, &QPushButton::clicked, &_page, [this] {
        // The same test as in _rebuild, which sets this button's text, so text and effect agree. A
        // query of blanks counts as no search: the button then offers the first routine and moves
        // the focus to the title field.
        if (_query.trimmed().isEmpty())
            _titleField->setFocus(Qt::OtherFocusReason);
        else
            _clearSearch();
    });
    column->addWidget(_emptyIcon, 0, Qt::AlignHCenter);
    column->addWidget(_emptyTitle, 0, Qt::AlignHCenter);
    column->addWidget(_emptyAction, 0, Qt::AlignHCenter);
    return centredState(content, u"routines-empty"_s);
}

// Forwards a card's requests to _actions. The card passes the routine, task or entry with each
// call, so one set of callbacks fits any card; addTask also hands its result back to the card.
RoutineCardActions RoutinesPage::Impl::_cardActions()
{
    return {
        .changeCompletion = [this](const Routine &r, const QDate &day, int step) { _actions.changeCompletion(r, day, step); },
        .assign = [this](const Routine &r, const QString &value) { _actions.assign(r, value); },
        .openSettings = [this](const Routine &r) { _actions.openSettings(r); },
        .deleteRoutine = [this](const Routine &r) { _actions.deleteRoutine(r); },
        .toggleTimer = [this](const Routine &r) { _actions.toggleRoutineTimer(r); },
        .addTask = [this](const Routine &r, const QDate &day, const QString &title) { return _actions.addTask(r, day, title); },
        .task = {
            .toggle = [this](const Task &t) { _actions.toggleTask(t); },
            .edit = [this](const Task &t) { _actions.editTask(t); },
            .toggleTimer = [this](const Task &t) { _actions.toggleTaskTimer(t); },
            .remove = [this](const Task &t) { _actions.deleteTask(t); },
        },
        .deleteTimeEntry = [this](const RoutineTimeEntry &entry) { _actions.deleteTimeEntry(entry); },
    };
}

// Starts a watch and ties its changes to one scheduler: _rebuilds redraws the whole page,
// _dueRebuilds only the due-today panel. The callback keeps references to both arguments, so they
// must be members that live as long as the watch.
template <class T, class P>
void RoutinesPage::Impl::_watch(WatchedValue<T> &watched, const P &provider, RebuildScheduler &rebuilds)
{
    watched.watch(_container, provider, [&watched, &rebuilds] {
        // A reload keeps the earlier value on screen: nothing changes until it settles.
        if (!watched.isRefreshing())
            rebuilds.schedule();
    });
}

void RoutinesPage::Impl::_listen()
{
    _watch(_routines, routinesProvider, _rebuilds);
    _watch(_categories, categoriesProvider, _rebuilds);
    _watch(_tasks, routineTasksProvider, _rebuilds);
    _watch(_entries, routineHeatmapTimeEntriesProvider, _rebuilds);
    // With the creator part off the platforms are not watched at all; _showList then gives the
    // cards an empty list of its own.
    if (_creatorEnabled)
        _watch(_platforms, creatorPlatformsProvider, _rebuilds);
    _watch(_todayCounts, routineTodayCompletionCountsProvider, _dueRebuilds);
    _watch(_todaySeconds, routineTodayDurationSecondsProvider, _dueRebuilds);
    // Read here for the first _rebuild; the listener below keeps it current from then on.
    _advanced = _container.read(routineAdvancedModeProvider);
    _subscriptions.push_back(_container.listen(routineAdvancedModeProvider, [this](const bool &advanced) {
        _advanced = advanced;
        _rebuilds.schedule();
    }));
    // Cards follow the running target; the running routine's card also follows its seconds.
    _subscriptions.push_back(
        _container.listen(focusTimerProvider, [this](const FocusTimerState &state) { _showTimer(state, false); }));
    _subscriptions.push_back(
        _container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &state) { _showTimer(state, true); }));
    // Stored directly instead of through _showTimer, because no card has been built yet.
    _timer = _container.read(focusTimerProvider);
}

// Passes a new timer snapshot to the cards it concerns. A tick is a change of the displayed
// seconds; without it the call reports a change of the timer's state. A timer that is not running
// counts as having no target. When the timer moves from routine 5 to a task on routine 7's card,
// cards 5 and 7 are updated and the others are left alone.
void RoutinesPage::Impl::_showTimer(const FocusTimerSnapshot &timer, bool tick)
{
    const auto runningIds = [](const FocusTimerSnapshot &snapshot) {
        return std::pair(snapshot.isRunning() ? snapshot.targetType() : std::nullopt,
                         snapshot.isRunning() ? snapshot.targetId() : std::nullopt);
    };
    const auto before = runningIds(_timer);
    const auto now = runningIds(timer);
    // Stored before the early returns, so a card built later starts from the newest snapshot even
    // when no existing card needed it.
    _timer = timer;
    // While a task runs, or nothing does, ticks end here without a look at the cards.
    if (tick && now.first != TimerTargetType::routine)
        return;
    if (!tick && before == now)
        return;
    // The cards whose routine or task the timer leaves or reaches; a tick reaches only the running routine.
    // The widgets have no meta-object of their own, so the cards are told apart by their type.
    for (QWidget *widget : _lanes->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        auto *card = dynamic_cast<RoutineCard *>(widget);
        if (!card)
            continue;
        const Routine &routine = card->sources().routine;
        // A routine target matches the card's own routine; a task target matches the card that
        // lists the task. With no target neither holds, and the card is skipped.
        const auto concerns = [&](const std::pair<std::optional<TimerTargetType>, std::optional<qint64>> &target) {
            if (target.first == TimerTargetType::routine)
                return routine.id() == target.second;
            if (target.first == TimerTargetType::task)
                return std::ranges::any_of(card->sources().tasks, [&](const Task &task) { return task.id() == target.second; });
            return false;
        };
        if (concerns(now) || (!tick && concerns(before)))
            card->setTimer(timer);
    }
}

void RoutinesPage::Impl::_rebuild()
{
    // This also runs directly, from the constructor, _selectDueRoutine and _clearSearch. A rebuild
    // still waiting in the scheduler would only repeat the work, so it is dropped.
    _rebuilds.cancel();
    const QDate today = _clock().toLocal().date();
    _viewSwitch->setAdvanced(_advanced);
    _showNewRoutineSettings();
    _viewSwitch->setCompact(routinesPageLayoutFor(_page.width()).formInOneRow);
    _search->setQuery(_query);
    _showDueToday();

    // Loading and error take the body only while there is no value. As long as there is one the
    // list is shown, and an error is not looked at.
    if (!_routines.hasValue()) {
        _count->setText(u"Yükleniyor…"_s);
        if (_routines.error()) {
            _error->setText(u"Rutinler yüklenemedi: "_s + errorTextForm(_routines.error()));
            _body->setCurrentWidget(_error);
        } else {
            _body->setCurrentWidget(_loading);
        }
        return;
    }
    const std::vector<Routine> &routines = *_routines.value();
    // Counts all routines, not only those the search lets through.
    _count->setText(QString::number(routines.size()) + u" rutin"_s);

    static const std::vector<Category> noCategories;
    const std::vector<Routine> visible =
        visibleRoutines(routines, _categories.valueOr(noCategories), _query, _highlighted);
    if (visible.empty()) {
        const bool searching = !_query.trimmed().isEmpty();
        _emptyIcon->setIcon(searching ? OrvelIcon::searchOff : OrvelIcon::flame, ThemeInk::mutedText);
        _emptyTitle->setText(searching ? u"Aramayla eşleşen rutin yok"_s : u"Henüz rutin yok"_s);
        _emptyAction->setText(searching ? u"Aramayı temizle"_s : u"İlk rutini ekle"_s);
        _emptyAction->setIcon(orvelIcon(searching ? OrvelIcon::close : OrvelIcon::add, OrvelTheme::primary()));
        _body->setCurrentWidget(_empty);
        // The lanes are emptied as well as hidden, so they do not go on listing routines that no
        // longer match.
        _lanes->setLanes({});
        return;
    }
    // The list becomes the current page before it is filled: a stacked widget lays out its current
    // page, and which cards get built depends on what the list's view shows.
    _body->setCurrentWidget(_listScroll);
    _showList(visible, today);
}

// Fills the due-today panel, either as part of _rebuild or alone when only today's counts or
// seconds changed. Without routines the panel is emptied; counts or seconds that have not arrived
// are taken as empty maps.
void RoutinesPage::Impl::_showDueToday()
{
    _dueRebuilds.cancel();
    if (!_routines.hasValue()) {
        _duePanel->setRoutines({});
        return;
    }
    static const std::map<qint64, qint64> none;
    _duePanel->setRoutines(routinesDueToday(*_routines.value(), localMidnight(_clock().toLocal().date()),
                                            _todayCounts.valueOr(none), _todaySeconds.valueOr(none)));
}

// Refills _cardSources, then gives the lanes the new order, then refreshes the cards. The sources
// come before setLanes because the card factory looks them up there, and a card built without them
// would have nothing to show.
void RoutinesPage::Impl::_showList(const std::vector<Routine> &visible, const QDate &today)
{
    const RoutinesPageLayout layout = routinesPageLayoutFor(_body->width());
    // Only the advanced view in a single lane has full cards; two lanes or the simple view make
    // them dense.
    const bool dense = layout.twoLanes || !_advanced;
    static const std::vector<Task> noTasks;
    static const std::vector<RoutineTimeEntry> noEntries;
    const auto tasks = groupByRoutine(_tasks.valueOr(noTasks), [](const Task &task) { return task.routineId(); });
    const auto entries = groupByRoutine(_entries.valueOr(noEntries),
                                        [](const RoutineTimeEntry &entry) { return std::optional(entry.routineId()); });
    const auto categories = sharedList(_categories, _sharedCategories, _categoriesGeneration);
    const auto platforms = _creatorEnabled ? sharedList(_platforms, _sharedPlatforms, _platformsGeneration)
                                           : std::make_shared<const std::vector<CreatorPlatform>>();
    std::vector<QString> identities;
    std::map<QString, double> weights;
    const Instant todayMidnight = localMidnight(today);
    _cardSources.clear();
    _cardsDay = today;
    for (const Routine &routine : visible) {
        const qint64 id = routine.id().value_or(0);
        const QString identity = QString::number(id);
        identities.push_back(identity);
        const auto ownTasks = tasks.find(id);
        const auto ownEntries = entries.find(id);
        // Refers to the grouped list or the shared empty one without a copy; the copy is made when
        // the sources are stored below.
        const std::vector<Task> &own = ownTasks == tasks.end() ? noTasks : ownTasks->second;
        weights[identity] = routineLaneWeight(own, todayMidnight);
        _cardSources.emplace(identity, RoutineCardSources{
                                           .routine = routine,
                                           .categories = categories,
                                           .platforms = platforms,
                                           .tasks = own,
                                           .entries = ownEntries == entries.end() ? noEntries : ownEntries->second,
                                           .dense = dense,
                                           .advanced = _advanced,
                                           .creatorOn = _creatorEnabled,
                                       });
    }
    _lanes->setLanes(stableItemLanes(identities, layout.twoLanes ? 2 : 1, kRoutinesPageCardGap,
                                     [&](const QString &identity) -> std::optional<double> { return weights[identity]; }));
    // Cards that exist already get their new sources here. For one not built yet itemWidget gives
    // null, and the factory takes the stored sources when its turn comes. The cast holds because
    // the factory makes nothing but RoutineCard.
    for (const auto &[identity, sources] : _cardSources)
        if (auto *card = static_cast<RoutineCard *>(_lanes->itemWidget(identity)))
            card->setSources(sources, today);
    // Placed again at the heights the cards now ask for, so the bodies in view are built in this
    // turn, before the first frame shows the list.
    _lanes->place();
    _showBodiesInView();
    if (!_firstFrameShown)
        QTimer::singleShot(0, &_page, [this] {
            // From here on _inReach accepts the wider band instead of the view alone, so _fillBand
            // finds more to build. Later rebuilds see the flag set and do not start this again.
            _firstFrameShown = true;
            _fillBand();
        });
}

// Builds the cards around the view step by step, queuing itself again after each successful step.
// The chain ends at the first call of buildInReach that returns false.
void RoutinesPage::Impl::_fillBand()
{
    // A card a turn, so no turn of the window holds it for long.
    if (!_lanes->buildInReach(1))
        return;
    _showBodiesInView();
    QTimer::singleShot(0, &_page, [this] { _fillBand(); });
}

// Builds the waiting bodies of the cards in reach. It is called after scrolling, placing, listing
// and filling, since each can bring a card into reach; bodyWaits limits repeated calls to the
// cards still without a body.
void RoutinesPage::Impl::_showBodiesInView()
{
    if (!_advanced)
        return;
    for (QWidget *widget : _lanes->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        auto *card = dynamic_cast<RoutineCard *>(widget);
        if (card && card->bodyWaits() && _inReach(card->geometry()))
            card->showBody();
    }
}

// The one test for both cards and bodies, so they follow the same limits. The place is in the
// coordinates of the lanes, as is the geometry of a card, their direct child.
bool RoutinesPage::Impl::_inReach(const QRect &place) const
{
    return _firstFrameShown ? _band->reaches(_lanes, place) : _band->shows(_lanes, place);
}

// Brings the composer in line with the new routine's settings and _adding. Nothing watches those
// members, so whoever changes them must call this afterwards.
void RoutinesPage::Impl::_showNewRoutineSettings()
{
    static const std::vector<Category> noCategories;
    static const std::vector<CreatorPlatform> noPlatforms;
    _newAssignment->setChoices(_categories.valueOr(noCategories), _platforms.valueOr(noPlatforms));
    _newAssignment->setAssignment(_newCategoryId, std::vector<qint64>(_newPlatformIds.begin(), _newPlatformIds.end()));
    const QString label = newRoutineScheduleLabel(_newWeekdays, _newMode, _newTarget);
    _schedule->setToolTip(label);
    // The room for the text is the button's width less 48, but at least 40: a width of 200 leaves
    // 152, while 60 would leave 12 and is raised to 40. The tooltip keeps the full label.
    _schedule->setText(_schedule->fontMetrics().elidedText(label, Qt::ElideRight, std::max(40, _schedule->width() - 48)));
    _add->setEnabled(!_adding);
    _add->setIcon(_adding ? QIcon(busyCirclePixmap(18, 2, OrvelTheme::primary()))
                          : orvelIcon(OrvelIcon::arrowUp, OrvelTheme::primary()));
}

// Stores a new routine from the title field and the current settings. A blank title, or a call
// while another routine is being stored, does nothing.
void RoutinesPage::Impl::_addRoutine()
{
    const QString title = _titleField->text().trimmed();
    if (title.isEmpty() || _adding)
        return;
    _adding = true;
    _showNewRoutineSettings();
    // The settings are copied into the draft now, so a change made before the command runs does
    // not reach this routine.
    const Routine draft(RoutineFields{
        .title = title,
        .createdAt = _clock().toLocal(),
        .categoryId = _newCategoryId,
        .isArchived = false,
        .scheduledWeekdays = std::vector<int>(_newWeekdays.begin(), _newWeekdays.end()),
        .platformIds = std::vector<qint64>(_newPlatformIds.begin(), _newPlatformIds.end()),
        .completionMode = _newMode,
        .completionTarget = _newTarget,
        .completionTargetHistory = {},
    });
    // On the next turn, so the spinner shows while the routine is stored.
    QTimer::singleShot(0, &_page, [this, draft] {
        if (_actions.run([&] { return commandFailureMessage(_container.read(routineCommandsProvider)->create(draft)); })) {
            // Cleared only on success: after a failure the title stays in the field for another
            // try. The assignment, weekdays and target are kept either way, so the next routine
            // starts from them.
            _titleField->clear();
            _titleField->setFocus(Qt::OtherFocusReason);
        }
        _adding = false;
        _showNewRoutineSettings();
    });
}

// Opens the schedule dialog on the new routine's settings and takes over its result. Nothing is
// stored yet; the settings wait in the members for _addRoutine.
void RoutinesPage::Impl::_configureNewRoutine()
{
    showRoutineScheduleDialog(&_page, _newMode, _newTarget,
                              std::vector<qint64>(_newPlatformIds.begin(), _newPlatformIds.end()),
                              std::vector<int>(_newWeekdays.begin(), _newWeekdays.end()), u"Yeni rutin ayarları"_s,
                              [this, page = QPointer<QWidget>(&_page)](std::optional<RoutineScheduleSettings> settings) {
                                  // The dialog may answer after the page is gone, and this object
                                  // goes with the page. The pointer is null by then, so it must be
                                  // checked before any member is touched. An empty result leaves
                                  // the settings as they were.
                                  if (!settings || !page)
                                      return;
                                  _newWeekdays = std::set<int>(settings->scheduledWeekdays.begin(),
                                                               settings->scheduledWeekdays.end());
                                  _newPlatformIds = std::set<qint64>(settings->platformIds.begin(),
                                                                     settings->platformIds.end());
                                  _newMode = settings->completionMode;
                                  _newTarget = settings->completionTarget;
                                  _showNewRoutineSettings();
                              });
}

// Replaces category and platforms together. A value carries at most one platform, so a choice here
// also drops any others that were set, and a value without a category clears the earlier one.
void RoutinesPage::Impl::_setNewAssignment(const QString &value)
{
    const RoutineAssignment assignment = routineAssignmentFromValue(value);
    _newCategoryId = assignment.categoryId;
    _newPlatformIds.clear();
    if (assignment.platformId)
        _newPlatformIds.insert(*assignment.platformId);
    _showNewRoutineSettings();
}

void RoutinesPage::Impl::_selectDueRoutine(const Routine &routine)
{
    _highlighted = routine.id();
    // The search could hide the routine just picked, so it is cleared before the rebuild.
    if (!_query.isEmpty()) {
        // Without this the clearing could reach the field's text callback and schedule a second
        // rebuild next to the direct one below.
        const QSignalBlocker quiet(_search);
        _search->clear();
        _query.clear();
    }
    _rebuild();
    // Brings the top of the list into view, wherever it was scrolled before.
    _listScroll->ensureVisible(0, 0);
}

void RoutinesPage::Impl::_clearSearch()
{
    {
        // The inner block ends the silence before setFocus, so the field can signal normally again
        // when it takes the focus.
        const QSignalBlocker quiet(_search);
        _search->clear();
    }
    _query.clear();
    _search->setFocus(Qt::OtherFocusReason);
    _rebuild();
}

// Only writes the choice to the provider. The cards and the switch change when the listener in
// _listen hears the new value, and an exception is shown as a message instead of leaving the click
// handler.
void RoutinesPage::Impl::_chooseView(bool advanced)
{
    try {
        _container.controller(routineAdvancedModeProvider)->setAdvanced(advanced);
    } catch (...) {
        _actions.show(repositoryErrorMessage(std::current_exception()));
    }
}

RoutinesPage::RoutinesPage(const ProviderContainer &container, bool creatorEnabled,
                           std::optional<qint64> highlightedRoutineId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"routines-page"_s);
    // Made in the body and not in the initialiser list, so the page already has its name when its
    // layout and children are built on it.
    _impl = std::make_unique<Impl>(*this, container, creatorEnabled, highlightedRoutineId);
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and other files see
// only its declaration.
RoutinesPage::~RoutinesPage() = default;

} // namespace orvel
