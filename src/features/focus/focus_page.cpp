#include "features/focus/focus_page.h"

#include "providers/container/provider_container.h"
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
#include "features/focus/focus_page_state_card.h"
#include "features/focus/focus_page_summary_cards.h"
#include "features/focus/focus_page_today_and_work.h"
#include "features/focus/focus_page_values.h"
#include "features/focus/focus_shared_panels_rules.h"
#include "features/focus/weekly_goal_section.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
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
    return {candidates.begin(), candidates.begin() + std::ptrdiff_t(std::min(limit, candidates.size()))};
}

} // namespace

class FocusPage::Impl {
public:
    Impl(FocusPage &page, const ProviderContainer &container, FocusOpenTarget onOpenTarget);
    ~Impl() { _subscriptions.clear(); }

private:
    template <class T, class P>
    void _watch(FocusPageValue<T> &value, const P &provider);
    void _watchCreator();
    void _scheduleRebuild();
    void _rebuild();
    void _retry();
    void _startCandidate(const FocusCandidate &candidate);

    FocusPage &_page;
    const ProviderContainer &_container;
    // The timer's wall clock: the plan, the chains and the live figures all count to it.
    Clock _clock;

    FocusPageValue<std::vector<Category>> _categories;
    FocusPageValue<std::vector<Category>> _allCategories;
    FocusPageValue<std::vector<Task>> _tasks;
    FocusPageValue<std::vector<Routine>> _routines;
    FocusPageValue<FocusDerivedData> _derived;
    FocusPageValue<FocusTimeSnapshot> _snapshot;
    FocusPageValue<CreatorWorkspace> _creator;
    bool _creatorEnabled = false;
    bool _rebuildQueued = false;
    // The values the content was last drawn from; a change of status alone redraws nothing.
    std::optional<std::array<quint64, 7>> _shownGenerations;
    bool _shownCreatorEnabled = false;

    QStackedWidget *_stack;
    FocusStateCard *_errorCard;
    FocusStateCard *_loadingCard;
    QScrollArea *_scroll;
    QWidget *_bannerHolder;
    FocusStateBanner *_banner;
    FocusSummaryCards *_summary;
    FocusTodayAndWork *_block;
    std::vector<ProviderSubscription> _subscriptions;
    ProviderSubscription _creatorSubscription;
};

FocusPage::Impl::Impl(FocusPage &page, const ProviderContainer &container, FocusOpenTarget onOpenTarget)
    : _page(page), _container(container), _clock(container.read(focusTimerEnvironmentProvider).clock)
{
    _errorCard = new FocusStateCard(FocusStateCard::Form::error, [this] { _retry(); });
    _loadingCard = new FocusStateCard(FocusStateCard::Form::loading, {});

    _banner = new FocusStateBanner([this] { _retry(); });
    _bannerHolder = new QWidget;
    auto *bannerGap = new QVBoxLayout(_bannerHolder);
    bannerGap->setContentsMargins(0, 0, 0, 12);
    bannerGap->addWidget(_banner);
    _bannerHolder->hide();
    _summary = new FocusSummaryCards(container);
    _block = new FocusTodayAndWork(
        container, [this](const FocusCandidate &candidate) { _startCandidate(candidate); }, std::move(onOpenTarget));

    auto *content = new QWidget;
    content->setObjectName(u"focus-page-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 36);
    column->setSpacing(0);
    column->addWidget(_bannerHolder);
    column->addWidget(_summary);
    column->addSpacing(16);
    column->addWidget(new WeeklyGoalSection(container));
    column->addSpacing(12);
    column->addWidget(_block);
    column->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setObjectName(u"focus-page-scroll"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    _stack = new QStackedWidget;
    _stack->addWidget(_loadingCard);
    _stack->addWidget(_errorCard);
    _stack->addWidget(_scroll);
    auto *whole = new QVBoxLayout(&page);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(_stack);

    _watch(_categories, categoriesProvider);
    _watch(_allCategories, allCategoriesProvider);
    _watch(_tasks, workspaceTasksProvider);
    _watch(_routines, routinesProvider);
    _watch(_derived, focusDerivedDataProvider);
    _watch(_snapshot, focusTimeSnapshotProvider);
    _subscriptions.push_back(container.listen(creatorFeatureProvider, [this](const bool &enabled) {
        if (enabled == _creatorEnabled)
            return;
        _creatorEnabled = enabled;
        _watchCreator();
        _scheduleRebuild();
    }));
    _creatorEnabled = container.read(creatorFeatureProvider);
    _watchCreator();
    _rebuild();
}

template <class T, class P>
void FocusPage::Impl::_watch(FocusPageValue<T> &value, const P &provider)
{
    _subscriptions.push_back(_container.listen(provider, [this, &value](const AsyncValue<T> &next) {
        value.take(next);
        _scheduleRebuild();
    }));
    value.take(_container.read(provider));
}

void FocusPage::Impl::_watchCreator()
{
    // The creator workspace is read only while it is switched on; unwatched, it is let go.
    _creatorSubscription.close();
    _creator.clear();
    if (!_creatorEnabled)
        return;
    _creatorSubscription = _container.listen(creatorWorkspaceSummaryProvider, [this](const AsyncValue<CreatorWorkspace> &next) {
        _creator.take(next);
        _scheduleRebuild();
    });
    _creator.take(_container.read(creatorWorkspaceSummaryProvider));
}

void FocusPage::Impl::_scheduleRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // Several values settle after one change; what settles in the same turn is drawn once.
    QTimer::singleShot(0, &_page, [this] {
        if (_rebuildQueued)
            _rebuild();
    });
}

void FocusPage::Impl::_rebuild()
{
    _rebuildQueued = false;
    std::vector<FocusValueState> states{_categories.state(), _allCategories.state(), _tasks.state(),
                                        _routines.state(),   _derived.state(),       _snapshot.state()};
    if (_creatorEnabled)
        states.push_back(_creator.state());
    const FocusPageDecision decision = decideFocusPage(states);
    if (decision.shows == FocusPageShows::errorCard) {
        _stack->setCurrentWidget(_errorCard);
        return;
    }
    if (decision.shows == FocusPageShows::loadingCard) {
        _stack->setCurrentWidget(_loadingCard);
        return;
    }
    if (decision.banner)
        _banner->setMessage(*decision.banner, decision.bannerRetries);
    _bannerHolder->setVisible(decision.banner.has_value());
    _stack->setCurrentWidget(_scroll);

    const std::array<quint64, 7> generations{_categories.generation(), _allCategories.generation(),
                                             _tasks.generation(),      _routines.generation(),
                                             _derived.generation(),    _snapshot.generation(),
                                             _creator.generation()};
    if (_shownGenerations == generations && _shownCreatorEnabled == _creatorEnabled)
        return;
    _shownGenerations = generations;
    _shownCreatorEnabled = _creatorEnabled;

    FocusPageInputs inputs{
        .allCategories = _allCategories.kept(),
        .tasks = _tasks.kept(),
        .routines = _routines.kept(),
        .derived = _derived.kept(),
        .snapshot = _snapshot.kept(),
        .creatorEnabled = _creatorEnabled,
        .creator = _creatorEnabled ? std::optional(_creator.kept()) : std::nullopt,
    };
    const std::vector<FocusCandidate> &ranked = _derived.kept().value().candidates;
    _summary->setInputs(inputs);
    _block->setInputs(std::move(inputs),
                      focusPageFirst(buildTodayFocusCandidates(ranked, _clock()), kFocusTodayCandidateLimit),
                      focusPageFirst(ranked, kFocusRankedCandidateLimit));
}

void FocusPage::Impl::_retry() { retryFocusProviders(_container.ref(), _creatorEnabled); }

void FocusPage::Impl::_startCandidate(const FocusCandidate &candidate)
{
    const FocusTimerState atPress = _container.read(focusTimerProvider);
    const auto result = startFocusCandidate(*_container.read(focusTimerCommandsProvider), candidate);
    if (const std::optional<QString> failure = commandFailureMessage(result))
        SnackBarOverlay::of(&_page).showMessage(
            timerToggleFailurePrefix(atPress, focusCandidateTimerKind(candidate.kind()), candidate.id()) + *failure,
            kFocusPageMessageDuration);
}

FocusPage::FocusPage(const ProviderContainer &container, FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"focus-page"_s);
    _impl = std::make_unique<Impl>(*this, container, std::move(onOpenTarget));
}

FocusPage::~FocusPage() = default;

} // namespace orvel
