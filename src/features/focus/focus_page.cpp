/*
 * Watches six provider values, and a seventh while the creator workspace is on, and shows a
 * loading card, an error card or the content from them. A change schedules a rebuild, which first
 * picks what to show and then hands the last values to the summary cards and the today block, if
 * they differ from those drawn before. On a hidden page that second step waits in _contentPending
 * until showEvent. A retry only invalidates the providers; their new values come back by the same
 * path.
 */
#include "features/focus/focus_page.h"

#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_result.h"
#include "features/focus/focus_data_invalidator.h"
#include "features/focus/focus_page_candidate_start.h"
#include "features/focus/focus_page_state.h"
#include "features/focus/focus_page_state_card.h"
#include "features/focus/focus_page_summary_cards.h"
#include "features/focus/focus_page_today_and_work.h"
#include "features/focus/focus_page_values.h"
#include "features/focus/focus_shared_panels_rules.h"
#include "features/focus/goals/weekly_goal_section.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kFocusPageMessageDuration = 4s;
constexpr std::size_t kFocusTodayCandidateLimit = 6;
constexpr std::size_t kFocusRankedCandidateLimit = 8;

std::vector<FocusCandidate> focusPageFirst(const std::vector<FocusCandidate> &candidates, std::size_t limit)
{
    // The smaller of the two keeps the end inside a short list: 5 candidates with a limit of 8
    // give all 5.
    return {candidates.begin(), candidates.begin() + std::ptrdiff_t(std::min(limit, candidates.size()))};
}

// A failed refresh that runs again counts as running, not as failed.
template <class T>
FocusValueState focusValueState(const WatchedValue<T> &value)
{
    return {.hasValue = value.hasValue(),
            .hasError = value.error() && !value.isRefreshing(),
            .loading = value.isLoading() || value.isRefreshing()};
}

} // namespace

// Holds the watched values and the page's state. The widgets it points to belong to the page's
// widget tree, so it does not delete them.
class FocusPage::Impl {
public:
    Impl(FocusPage &page, const ProviderContainer &container, FocusOpenTarget onOpenTarget);
    // Lets the creator listener go before the members its callback uses, _creator and _rebuilds.
    ~Impl() { _subscriptions.clear(); }

    // Draws the values that came while the page was off screen.
    void shown()
    {
        if (_contentPending)
            _rebuild();
    }

private:
    template <class T, class P>
    void _watch(WatchedValue<T> &value, const P &provider);
    void _watchCreator();
    void _rebuild();
    void _retry();
    void _startCandidate(const FocusCandidate &candidate);

    FocusPage &_page;
    const ProviderContainer &_container;
    // The timer's wall clock: the plan, the chains and the live figures all count to it.
    Clock _clock;

    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<std::vector<Category>> _allCategories;
    WatchedValue<std::vector<Task>> _tasks;
    WatchedValue<std::vector<Routine>> _routines;
    WatchedValue<FocusDerivedData> _derived;
    WatchedValue<FocusTimeSnapshot> _snapshot;
    WatchedValue<CreatorWorkspace> _creator;
    bool _creatorEnabled = false;
    // Several values settle after one change; what settles in the same turn is drawn once.
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
    // The values the content was last drawn from; a change of status alone redraws nothing.
    std::optional<std::array<quint64, 7>> _shownGenerations;
    bool _shownCreatorEnabled = false;
    // Values came while the page was off screen, where neither its width nor the widths of its
    // panels are known: the content is drawn when the page is shown, once, at those widths.
    bool _contentPending = false;

    QStackedWidget *_stack;
    FocusStateCard *_errorCard;
    FocusStateCard *_loadingCard;
    QScrollArea *_scroll;
    QWidget *_bannerHolder;
    FocusStateBanner *_banner;
    FocusSummaryCards *_summary;
    FocusTodayAndWork *_block;
    std::vector<ProviderSubscription> _subscriptions;
};

FocusPage::Impl::Impl(FocusPage &page, const ProviderContainer &container, FocusOpenTarget onOpenTarget)
    : _page(page), _container(container), _clock(container.read(focusTimerEnvironmentProvider).clock)
{
    // Built from the page down: under the application's style sheet every widget moved to
    // another parent is styled again with all it holds, so each part is made where it stays.
    auto *whole = new QVBoxLayout(&page);
    whole->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(&page);
    whole->addWidget(_stack);
    _loadingCard = new FocusStateCard(FocusStateCard::Form::loading, {}, _stack);
    _errorCard = new FocusStateCard(FocusStateCard::Form::error, [this] { _retry(); }, _stack);
    _scroll = new QScrollArea(_stack);
    _stack->addWidget(_loadingCard);
    _stack->addWidget(_errorCard);
    _stack->addWidget(_scroll);
    _scroll->setObjectName(u"focus-page-scroll"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why the horizontal bar can stay off.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(u"focus-page-content"_s);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the content's background filling on; set earlier it
    // would be undone.
    content->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 36);
    column->setSpacing(0);
    // The holder carries the 12 px gap below the banner, so hiding it removes the gap as well.
    _bannerHolder = new QWidget(content);
    auto *bannerGap = new QVBoxLayout(_bannerHolder);
    bannerGap->setContentsMargins(0, 0, 0, 12);
    _banner = new FocusStateBanner([this] { _retry(); }, _bannerHolder);
    bannerGap->addWidget(_banner);
    _bannerHolder->hide();
    column->addWidget(_bannerHolder);
    _summary = new FocusSummaryCards(container, content);
    column->addWidget(_summary);
    column->addSpacing(16);
    column->addWidget(new WeeklyGoalSection(container, content));
    column->addSpacing(12);
    _block = new FocusTodayAndWork(
        container, [this](const FocusCandidate &candidate) { _startCandidate(candidate); }, std::move(onOpenTarget),
        content);
    column->addWidget(_block);
    // Takes the height left over on a tall page, so the panels stay at the top at their own
    // heights.
    column->addStretch(1);

    _watch(_categories, categoriesProvider);
    _watch(_allCategories, allCategoriesProvider);
    _watch(_tasks, workspaceTasksProvider);
    _watch(_routines, routinesProvider);
    _watch(_derived, focusDerivedDataProvider);
    _watch(_snapshot, focusTimeSnapshotProvider);
    _subscriptions.push_back(container.listen(creatorFeatureProvider, [this](const bool &enabled) {
        // Only a real switch goes on; watching the summary afresh for the same state would drop
        // the value already held.
        if (enabled == _creatorEnabled)
            return;
        _creatorEnabled = enabled;
        _watchCreator();
        _rebuilds.schedule();
    }));
    // The starting state is read directly and the creator watched by hand, because the listener
    // acts only on a difference from _creatorEnabled.
    _creatorEnabled = container.read(creatorFeatureProvider);
    _watchCreator();
    // Picks the first card at once rather than through the scheduler. The page is not visible
    // while it is being built, so content that is already there waits for shown().
    _rebuild();
}

template <class T, class P>
void FocusPage::Impl::_watch(WatchedValue<T> &value, const P &provider)
{
    // The callback only schedules, so values that settle together end in one _rebuild.
    value.watch(_container, provider, [this] { _rebuilds.schedule(); });
}

void FocusPage::Impl::_watchCreator()
{
    // The creator workspace is read only while it is switched on; unwatched, it is let go.
    _creator = {};
    if (_creatorEnabled)
        _watch(_creator, creatorWorkspaceSummaryProvider);
}

void FocusPage::Impl::_rebuild()
{
    // This pass reads the current values, so one still scheduled would only repeat it; shown() and
    // the constructor come here without the scheduler.
    _rebuilds.cancel();
    std::vector<FocusValueState> states{focusValueState(_categories), focusValueState(_allCategories),
                                        focusValueState(_tasks),      focusValueState(_routines),
                                        focusValueState(_derived),    focusValueState(_snapshot)};
    // The creator's state counts only while it is watched; when it is off, its empty value must
    // not weigh in the decision.
    if (_creatorEnabled)
        states.push_back(focusValueState(_creator));
    const FocusPageDecision decision = decideFocusPage(states);
    // Both cards return before the generations are stored. Content drawn earlier stays in _scroll,
    // and comes back as it was if no value has changed by then.
    if (decision.shows == FocusPageShows::errorCard) {
        _stack->setCurrentWidget(_errorCard);
        return;
    }
    if (decision.shows == FocusPageShows::loadingCard) {
        _stack->setCurrentWidget(_loadingCard);
        return;
    }
    // Without a banner the old message is left in place, as the holder is hidden anyway.
    if (decision.banner)
        _banner->setMessage(*decision.banner, decision.bannerRetries);
    _bannerHolder->setVisible(decision.banner.has_value());
    _stack->setCurrentWidget(_scroll);

    // One generation per value, in a fixed order, stands for the values themselves, so telling
    // whether anything changed needs no comparison of lists.
    const std::array<quint64, 7> generations{_categories.generation(), _allCategories.generation(),
                                             _tasks.generation(),      _routines.generation(),
                                             _derived.generation(),    _snapshot.generation(),
                                             _creator.generation()};
    // The first pass always goes on, since an empty optional equals no array. The creator switch
    // is compared as well, because it changes the inputs by itself.
    if (_shownGenerations == generations && _shownCreatorEnabled == _creatorEnabled)
        return;
    // The generations are stored only past this point. If the tasks go from generation 3 to 5 on a
    // hidden page, 3 stays stored, so the pass from shown() still sees a difference and draws
    // once, with 5.
    _contentPending = !_page.isVisible();
    if (_contentPending)
        return;
    _shownGenerations = generations;
    _shownCreatorEnabled = _creatorEnabled;

    FocusPageInputs inputs{
        .allCategories = _allCategories.lastValue(),
        .tasks = _tasks.lastValue(),
        .routines = _routines.lastValue(),
        .derived = _derived.lastValue(),
        .snapshot = _snapshot.lastValue(),
        .creatorEnabled = _creatorEnabled,
        .creator = _creatorEnabled ? std::optional(_creator.lastValue()) : std::nullopt,
    };
    // value() needs the derived data to be there, so this relies on the cards above having caught
    // the case without it.
    const std::vector<FocusCandidate> &ranked = _derived.lastValue().value().candidates;
    // The summary gets its inputs first, because the next call moves them away.
    _summary->setInputs(inputs);
    _block->setInputs(std::move(inputs),
                      buildTodayFocusCandidates(ranked, _clock(), kFocusTodayCandidateLimit),
                      focusPageFirst(ranked, kFocusRankedCandidateLimit));
}

void FocusPage::Impl::_retry() { retryFocusProviders(_container.ref(), _creatorEnabled); }

void FocusPage::Impl::_startCandidate(const FocusCandidate &candidate)
{
    // Taken before the command runs, which may change the timer; the failure text has to fit the
    // state the user pressed in.
    const FocusTimerState atPress = _container.read(focusTimerProvider);
    const auto result = startFocusCandidate(*_container.read(focusTimerCommandsProvider), candidate);
    // A start that succeeds says nothing here, as the tile's button turns by itself with the
    // timer.
    if (const std::optional<QString> failure = commandFailureMessage(result))
        SnackBarOverlay::of(&_page).showMessage(
            timerToggleFailurePrefix(atPress, focusCandidateTimerKind(candidate.kind()), candidate.id()) + *failure,
            kFocusPageMessageDuration);
}

FocusPage::FocusPage(const ProviderContainer &container, FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"focus-page"_s);
    // The page is handed over as a finished QWidget, so Impl can set its layout and children right
    // away.
    _impl = std::make_unique<Impl>(*this, container, std::move(onOpenTarget));
}

// Defined here, where Impl is a complete type, as deleting it requires. Impl goes before the
// QWidget base deletes the children, so its widget pointers hold for its whole life.
FocusPage::~FocusPage() = default;

void FocusPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks a widget visible before it sends the show event, so the isVisible() check in
    // _rebuild now passes and the held back content is drawn.
    _impl->shown();
}

} // namespace orvel
