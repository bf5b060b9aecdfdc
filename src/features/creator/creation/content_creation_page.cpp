/*
 * Shows the content creation page: a search header, counts, goals, platforms, records, grouped
 * ideas, templates and the archive. Watched values and timer listeners ask a scheduler for a
 * build, and `_rebuild()` then picks the failure, loading, search or workspace view from their
 * current state. A build works on member copies of the data with the running timer's time added,
 * because the cards point into them. Widgets with state of their own are made once and kept; the
 * boxes around them are emptied and refilled. Call `_watchPage()` after `_ideaLimit` grows, and
 * `_rebuild()` after a change that no watcher reports.
 */
#include "features/creator/creation/content_creation_page.h"

#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/services/creator_workspace_stats.h"
#include "domain/services/live_entry_overlays.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/desktop_workspace_search_field.h"
#include "features/creator/creation/content_creation_layout.h"
#include "features/creator/creation/content_creation_sections.h"
#include "features/creator/creation/creator_archive_section.h"
#include "features/creator/creator_empty_card.h"
#include "features/creator/ideas/creator_idea_group_card.h"
#include "features/creator/ideas/creator_idea_live_views.h"
#include "features/creator/ideas/creator_idea_texts.h"
#include "features/creator/creation/creator_inline_idea_field.h"
#include "features/creator/creator_rebuilt_box.h"
#include "features/creator/templates/creator_template_library.h"
#include "features/creator/goals/platform_goals_section.h"
#include "features/creator/creator_page_button.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/document/text_styles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// Both the first limit and the step by which it grows. The label of the load-more button spells
// out 200 as text, so the two have to change together.
constexpr qint64 kIdeaPage = 200;
constexpr auto kSearchDebounce = 140ms;
// Lies inside the medium class (720 to 1049), so the header can change its form while the width
// class stays the same.
constexpr int kOneLineHeaderWidth = 900;
constexpr double kCreatorHighlightAlignment = 0.22;

const QColor kSummaryBlue(0x1e, 0x88, 0xe5);
const QColor kSummaryAmber(0xff, 0xb3, 0x00);
const QColor kSummaryGreen(0x43, 0xa0, 0x47);

// The widget starts without a parent; the layout it is added to gives it one, and with that an
// owner.
QWidget *creatorGap(int height)
{
    auto *space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

// Wrapping lets a long heading break on a narrow page instead of forcing the column wider.
QLabel *creatorHeading(const QString &text, const QString &key)
{
    QLabel *label = sectionHeading(text, key);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Holds the page's state and widgets. The page owns it, so the reference back to the page and the
// `this` captured by the callbacks hold as long as the page does.
class ContentCreationPage::Impl {
public:
    Impl(ContentCreationPage &page, const ProviderContainer &container, ContentCreationRoutes routes,
         ContentCreationPageOptions options);

    void setHighlightIdeaId(std::optional<qint64> ideaId);
    void arrange(int width);

private:
    void _watchPage();
    void _rebuild();
    void _showSearch();
    void _showWorkspace(const CreatorWorkspace &loaded, const std::map<qint64, CreatorIdeaStats> &stats);
    void _arrangeHeader();
    void _searchChanged(const QString &text);
    void _applyQuery(const QString &query);
    void _ensureHighlightedIdeaLoaded(const CreatorWorkspace &workspace);
    void _scrollToHighlight();
    void _timerChanged(const FocusTimerState &state);

    ContentCreationPage &_page;
    const ProviderContainer &_container;
    ContentCreationActions _actions;
    // Runs a callback after a delay and comes in through the options, so this class can't count on
    // how or when it fires; `_searchChanged()` guards against late calls.
    UiDelay _searchDelay;
    std::optional<qint64> _highlightIdeaId;
    // The highlight that was already scrolled to. It makes the scroll happen once per highlight,
    // so later builds don't pull the user back to that row.
    std::optional<qint64> _scrolledHighlightIdeaId;
    // True from the moment a bigger page is planned until the zero timer asks for it, so builds in
    // between don't plan a second step.
    bool _loadingHighlightedIdea = false;
    // Grows in steps of `kIdeaPage` and is not lowered again while the page lives.
    qint64 _ideaLimit = kIdeaPage;
    QString _searchQuery;
    // Goes up with each text change; a delayed search that carries an older number is dropped.
    quint64 _searchGeneration = 0;
    CreatorWidthClass _width = CreatorWidthClass::medium;
    // Stays 0 until the first `arrange()`, which gives the header its two-row form, as 0 is below
    // `kOneLineHeaderWidth`.
    int _pageWidth = 0;
    // Kept here because the record cards are made anew in each build and would lose their open
    // state.
    std::map<qint64, bool> _expandedDevices;
    // What the timer runs on, or empty while it doesn't run. Kept to tell a change of target from
    // other timer news.
    std::optional<std::pair<TimerTargetType, qint64>> _runningTarget;
    // What the cards of the current build point into; replaced only by the next build.
    CreatorWorkspace _shown;
    std::map<qint64, CreatorPlatformStats> _platformStats;
    // A copy of the watched stats with the running seconds added. The watched value itself stays
    // as it was stored.
    std::map<qint64, CreatorIdeaStats> _shownStats;

    WatchedValue<CreatorWorkspace> _workspace;
    WatchedValue<std::map<qint64, CreatorIdeaStats>> _stats;
    WatchedValue<FocusTimeSnapshot> _focusSnapshot;
    WatchedValue<CreatorIdeaSearchResult> _search;
    ProviderSubscription _timer;
    ProviderSubscription _liveTicks;
    // Whole minutes of the running idea at the last tick, 0 without one.
    qint64 _liveMinutes = 0;
    // Watchers and timer listeners schedule here instead of building at once. A direct
    // `_rebuild()` cancels what is pending, since it already covers it.
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};

    // The widgets from here on are made once in the constructor. The pointers don't own them; Qt's
    // parent tree does.
    QScrollArea *_scroll;
    QWidget *_header;
    DesktopWorkspaceSearchField *_searchField;
    QPushButton *_addPlatform;
    QPushButton *_addIdea;
    QWidget *_compactButtons;
    SummaryStrip *_summary;
    PlatformGoalsSection *_goals;
    QWidget *_loading;
    QLabel *_failure;
    QWidget *_body;
    QWidget *_upper;
    CreatorInlineIdeaField *_inlineField;
    QWidget *_lower;
    CreatorArchiveSection *_archive;
    // Kept across builds: it holds its own list and may have an editor open.
    CreatorTemplatesSection *_templates;
    QWidget *_results;
};

// Makes the lasting widgets first, then subscribes, then builds. The order matters:
// `_timerChanged()` uses the scheduler, and `_rebuild()` touches nearly all of the widgets.
ContentCreationPage::Impl::Impl(ContentCreationPage &page, const ProviderContainer &container, ContentCreationRoutes routes,
                                ContentCreationPageOptions options)
    : _page(page), _container(container), _actions(page, container, std::move(routes)),
      _searchDelay(std::move(options.searchDelay)), _highlightIdeaId(options.highlightIdeaId)
{
    // Clearing empties the field and then reports the empty text itself, so the workspace comes
    // back without the debounce.
    _searchField = new DesktopWorkspaceSearchField(
        u"creator-search"_s, u"İçerik fikri ara…"_s, [this](const QString &text) { _searchChanged(text); },
        [this] {
            _searchField->clear();
            _searchChanged({});
        });
    // `_arrangeHeader()` reads this minimum height back to give the two header buttons the same
    // height.
    _searchField->setMinimumHeight(48);
    _addPlatform = creatorPageButton(OrvelIcon::add, u"Platform ekle"_s, u"creator-add-platform"_s, true, &page);
    _addIdea = creatorPageButton(OrvelIcon::lightBulb, u"İçerik fikri ekle"_s, u"creator-add-idea"_s, false, &page);
    QObject::connect(_addPlatform, &QPushButton::clicked, &page, [this] { _actions.addPlatform(); });
    QObject::connect(_addIdea, &QPushButton::clicked, &page, [this] { _actions.addIdea(); });
    _header = new QWidget;
    _header->setObjectName(u"creator-header"_s);
    // Left empty here; `_arrangeHeader()` places the field and buttons and relies on this being a
    // grid.
    new QGridLayout(_header);

    // Short-labelled twins of the two header buttons with the same actions. They take over in the
    // compact class, where the header has room for the search field alone.
    _compactButtons = new QWidget;
    _compactButtons->setObjectName(u"creator-compact-buttons"_s);
    auto *compactRow = new QHBoxLayout(_compactButtons);
    compactRow->setContentsMargins(0, 0, 0, 0);
    compactRow->setSpacing(8);
    QPushButton *platform = creatorPageButton(OrvelIcon::add, u"Platform"_s, u"creator-compact-add-platform"_s, true, &page);
    QPushButton *idea = creatorPageButton(OrvelIcon::lightBulb, u"İçerik fikri"_s, u"creator-compact-add-idea"_s, false, &page);
    QObject::connect(platform, &QPushButton::clicked, &page, [this] { _actions.addPlatform(); });
    QObject::connect(idea, &QPushButton::clicked, &page, [this] { _actions.addIdea(); });
    compactRow->addWidget(platform, 1);
    compactRow->addWidget(idea, 1);

    _summary = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
    _summary->setObjectName(u"creator-summary"_s);
    _goals = new PlatformGoalsSection(container, false);
    _goals->setContentsMargins(0, 16, 0, 0);
    _loading = creatorSectionLoading(u"creator-loading"_s);
    _failure = creatorSectionFailure(u"creator-error"_s);

    // These two boxes are emptied in each workspace build, so a widget that must survive has to
    // live outside them or be taken out first.
    _upper = creatorRebuiltBox(u"creator-upper"_s);
    _lower = creatorRebuiltBox(u"creator-lower"_s);
    _inlineField = new CreatorInlineIdeaField(u"creator-inline-idea"_s, u"İçerik fikri yaz ve Enter'a bas"_s,
                                              [this](const QString &title) { _actions.addIdeaQuick(title); });
    _archive = new CreatorArchiveSection(
        container, {.preview = [this](const CreatorContentIdea &idea) { _actions.restoreIdea(idea); },
                    .restore = [this](const CreatorContentIdea &idea) { _actions.restoreIdea(idea); },
                    .recoveryCopies = [this] { _actions.openOrphanRecovery(); },
                    .syncConflicts = [this] { _actions.openSyncConflicts(); }});
    // Gets `_lower` as its parent at once, so it has an owner before the first workspace build
    // puts it in the layout.
    _templates =
        new CreatorTemplatesSection(container.read(creatorWorkspaceStoreProvider), {.container = &container}, _lower);
    // The inline field and the archive sit beside the rebuilt boxes, not in them, so a background
    // refresh doesn't wipe half-typed text.
    _body = creatorRebuiltBox(u"creator-body"_s);
    auto *body = static_cast<QVBoxLayout *>(_body->layout());
    body->addWidget(_upper);
    body->addWidget(creatorGap(14));
    body->addWidget(creatorHeading(u"İçerik fikirleri"_s, u"creator-ideas-heading"_s));
    body->addWidget(creatorGap(10));
    body->addWidget(_inlineField);
    body->addWidget(creatorGap(10));
    body->addWidget(_lower);
    body->addWidget(creatorGap(14));
    body->addWidget(_archive);
    _results = creatorRebuiltBox(u"creator-search-results"_s);

    _scroll = buildCreatorSectionScroll(page, u"creator-scroll"_s,
                                        {_header, creatorGap(10), _compactButtons, _summary, _goals, _loading,
                                         _failure, _body, _results},
                                        0);
    // Margins for the time before the first `arrange()`, which replaces them by width class.
    _scroll->widget()->layout()->setContentsMargins(32, 24, 32, 32);

    _focusSnapshot.watch(container, focusTimeSnapshotProvider, [this] { _rebuilds.schedule(); });
    _timer = container.listen(focusTimerProvider, [this](const FocusTimerState &state) { _timerChanged(state); });
    // Takes over a timer that is already running when the page opens. The build this may schedule
    // is cancelled by the `_rebuild()` at the end of the constructor.
    _timerChanged(container.read(focusTimerProvider));
    // The tiles count whole minutes: the running idea's tile is built anew at each one.
    _liveTicks = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) {
        // Integer division: 119 seconds give 1 and 120 give 2, so a build is scheduled at 120 and
        // not at the ticks before it. No running idea counts as 0.
        const qint64 minutes = creatorIdeaLiveSeconds(timer, timer.creatorIdeaId()).value_or(0) / 60;
        if (minutes == _liveMinutes)
            return;
        _liveMinutes = minutes;
        _rebuilds.schedule();
    });
    _watchPage();
    _arrangeHeader();
    _rebuild();
}

// Points both watches at the current limit. They share one query so that the stats cover the same
// page of ideas as the workspace.
void ContentCreationPage::Impl::_watchPage()
{
    const CreatorWorkspacePageQuery query{.activeIdeaLimit = _ideaLimit};
    _workspace.watch(_container, creatorWorkspacePageProvider(query), [this] { _rebuilds.schedule(); });
    _stats.watch(_container, creatorIdeaStatsProvider(query), [this] { _rebuilds.schedule(); });
}

// Schedules a build when the timer starts, stops or moves to another target; a state with the same
// target changes nothing here.
void ContentCreationPage::Impl::_timerChanged(const FocusTimerState &state)
{
    std::optional<std::pair<TimerTargetType, qint64>> running;
    // Type and id are read without a check, which relies on a running timer having both.
    if (state.isRunning())
        running.emplace(*state.targetType(), *state.targetId());
    if (running == _runningTarget)
        return;
    _runningTarget = running;
    _rebuilds.schedule();
}

void ContentCreationPage::Impl::setHighlightIdeaId(std::optional<qint64> ideaId)
{
    if (ideaId == _highlightIdeaId)
        return;
    _highlightIdeaId = ideaId;
    // Forgetting the last scroll lets the same idea be shown again: 7, then none, then 7 scrolls
    // twice, while 7 followed by 7 stops at the check above.
    _scrolledHighlightIdeaId.reset();
    _rebuild();
}

void ContentCreationPage::Impl::arrange(int width)
{
    _pageWidth = width;
    const CreatorWidthClass next = creatorWidthClassFor(width);
    const int margin = next == CreatorWidthClass::compact ? 16 : 32;
    _scroll->widget()->layout()->setContentsMargins(margin, 24, margin, next == CreatorWidthClass::compact ? 48 : 32);
    const bool changed = next != _width;
    _width = next;
    _goals->setCompact(next == CreatorWidthClass::compact);
    // Runs for each width, not just for a new class: going from 850 to 950 stays medium, yet moves
    // the buttons up beside the search field.
    _arrangeHeader();
    // The cards depend on the class and not on the exact width, so resizing within a class doesn't
    // rebuild them.
    if (changed)
        _rebuild();
}

void ContentCreationPage::Impl::_arrangeHeader()
{
    auto *grid = static_cast<QGridLayout *>(_header->layout());
    // The three widgets leave the grid first, because the forms below put them in different cells.
    grid->removeWidget(_searchField);
    grid->removeWidget(_addPlatform);
    grid->removeWidget(_addIdea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const bool compact = _width == CreatorWidthClass::compact;
    _addPlatform->setVisible(!compact);
    _addIdea->setVisible(!compact);
    _compactButtons->setVisible(compact && _searchQuery.isEmpty());
    // The forms stretch different columns; without this reset, the stretch of the former one would
    // stay behind and share out the width wrongly.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 0);
    if (compact) {
        grid->addWidget(_searchField, 0, 0, 1, 4);
        grid->setColumnStretch(0, 1);
    } else if (_pageWidth >= kOneLineHeaderWidth) {
        grid->addWidget(_searchField, 0, 0);
        grid->setColumnMinimumWidth(1, 2);
        grid->addWidget(_addPlatform, 0, 2);
        grid->addWidget(_addIdea, 0, 3);
        grid->setColumnStretch(0, 1);
    } else {
        grid->addWidget(_searchField, 0, 0, 1, 4);
        grid->addWidget(_addPlatform, 1, 2);
        grid->addWidget(_addIdea, 1, 3);
        // Column 1 holds nothing in the button row, so its stretch takes up the free width and
        // pushes both buttons to the right.
        grid->setColumnStretch(1, 1);
    }
    for (QPushButton *button : {_addPlatform, _addIdea})
        button->setFixedHeight(_searchField->minimumHeight());
}

// Shows the raw text in the field but searches for the trimmed one. An empty query applies at
// once, others after the debounce.
void ContentCreationPage::Impl::_searchChanged(const QString &text)
{
    _searchField->setQuery(text);
    // Raised for an empty text too. If "ab" waits as number 5 and the field is then cleared as
    // number 6, the late call for 5 finds 6 and does nothing.
    const quint64 generation = ++_searchGeneration;
    const QString query = trimUnicode(text);
    if (query.isEmpty()) {
        _applyQuery({});
        return;
    }
    // The delay may outlast the page, so the callback tests this pointer before it touches
    // anything through `this`.
    const QPointer<ContentCreationPage> page(&_page);
    _searchDelay(kSearchDebounce, [this, page, generation, query] {
        if (page && generation == _searchGeneration)
            _applyQuery(query);
    });
}

void ContentCreationPage::Impl::_applyQuery(const QString &query)
{
    // Text that differs just in outer spaces gives the same query, so typing a blank after a word
    // doesn't restart the search.
    if (query == _searchQuery)
        return;
    _searchQuery = query;
    if (query.isEmpty())
        _search = {};
    else
        _search.watch(_container, creatorIdeaSearchProvider(query), [this] { _rebuilds.schedule(); });
    // The compact buttons are hidden during a search, so the header depends on the query as well
    // as on the width.
    _arrangeHeader();
    _rebuild();
}

// Chooses what is visible and fills that part alone. A search hides the workspace parts whatever
// their state; without one, a failure comes first, then loading, then content.
void ContentCreationPage::Impl::_rebuild()
{
    _rebuilds.cancel();
    const bool searching = !_searchQuery.isEmpty();
    // An error doesn't count while a new load runs: content that is there stays up, and without
    // any the loading sign shows.
    const bool failed = _workspace.error() && !_workspace.isRefreshing();
    // Workspace and stats arrive separately, and the cards need both.
    const bool ready = !failed && _workspace.hasValue() && _stats.hasValue();
    _failure->setVisible(failed && !searching);
    if (failed)
        _failure->setText(u"Creator verileri yüklenemedi: "_s + describeError(_workspace.error()));
    _loading->setVisible(!failed && !ready && !searching);
    _summary->setVisible(ready && !searching);
    _goals->setVisible(ready && !searching);
    _body->setVisible(ready && !searching);
    _compactButtons->setVisible(_width == CreatorWidthClass::compact && !searching);
    _results->setVisible(searching);
    // The workspace cards are left as they were during a search. Emptying the query calls
    // `_rebuild()` again, which brings them up to date.
    if (searching)
        return _showSearch();
    if (ready)
        _showWorkspace(*_workspace.value(), *_stats.value());
}

// Refills the results box with one of four things: an error, a busy circle, a note that nothing
// matched, or a single card with the ideas found.
void ContentCreationPage::Impl::_showSearch()
{
    clearCreatorBox(_results);
    QLayout *column = _results->layout();
    column->addWidget(creatorGap(12));
    if (_search.error() && !_search.isRefreshing()) {
        auto *error = new QLabel(u"Arama kullanılamıyor: "_s + describeError(_search.error()));
        error->setObjectName(u"creator-search-error"_s);
        error->setWordWrap(true);
        column->addWidget(error);
        return;
    }
    if (!_search.hasValue()) {
        auto *busy = new QWidget;
        busy->setObjectName(u"creator-search-loading"_s);
        auto *centre = new QVBoxLayout(busy);
        centre->setContentsMargins(0, 28, 0, 28);
        centre->addWidget(new BusyCircle(28, 3), 0, Qt::AlignCenter);
        column->addWidget(busy);
        return;
    }
    const CreatorIdeaSearchResult &result = *_search.value();
    const std::vector<CreatorIdeaTile> tiles = contentCreationTiles(result.ideas, result.statsByIdea, std::nullopt);
    if (tiles.empty()) {
        auto *none = new QLabel(u"Eşleşen içerik fikri bulunamadı."_s);
        none->setObjectName(u"creator-search-empty"_s);
        none->setContentsMargins(0, 24, 0, 24);
        column->addWidget(none);
        return;
    }
    // The callbacks capture the actions object, which lives as long as the page's state, and not a
    // local of this build.
    ContentCreationActions &actions = _actions;
    auto *card = new CreatorIdeaGroupCard(
        u"creator-search-list"_s,
        contentCreationTileActions(actions,
                                   [&actions](const CreatorContentIdea &idea) {
                                       // Results can hold finished and unfinished ideas, so the
                                       // action flips the state; the card of finished ideas
                                       // further down always passes false.
                                       actions.setIdeaFinished(idea, !isCreatorIdeaFinished(idea));
                                   }),
        false, _width == CreatorWidthClass::compact, false);
    card->setContent({}, tiles);
    if (_runningTarget && _runningTarget->first == TimerTargetType::creatorIdea)
        card->setRunningIdea(_runningTarget->second);
    column->addWidget(card);
}

// Rebuilds the upper and lower boxes from a new copy of the data. The former cards still point
// into that copy until their box is cleared, so nothing in between should let them paint or handle
// events.
void ContentCreationPage::Impl::_showWorkspace(const CreatorWorkspace &loaded, const std::map<qint64, CreatorIdeaStats> &stats)
{
    _ensureHighlightedIdeaLoaded(loaded);
    const FocusTimerState timer = _container.read(focusTimerProvider);
    _shown = creatorWorkspaceWithLiveTimer(loaded, timer);
    _shownStats = stats;
    // The running timer's time counts on its idea before it is stored.
    const FocusTimerState live = _container.read(focusTimerDisplayProvider);
    // Each build starts from the stored stats, so the running time isn't added twice: 300 stored
    // and 45 running give 345, and at 60 running 360. An idea without stats gets a new entry.
    if (const std::optional<qint64> seconds = creatorIdeaLiveSeconds(live, live.creatorIdeaId()))
        _shownStats[*live.creatorIdeaId()].trackedSeconds += *seconds;
    static const std::map<qint64, qint64> kNoTaskSeconds;
    // Until the focus snapshot has arrived, platforms are counted with no task time; its arrival
    // schedules another build.
    _platformStats = buildCreatorPlatformStats(
        _shown, _focusSnapshot.hasValue() ? _focusSnapshot.value()->taskSecondsByPlatform() : kNoTaskSeconds);
    const bool compact = _width == CreatorWidthClass::compact;
    const CreatorWorkspace &workspace = _shown;
    const CreatorIdeaSections sections = partitionCreatorIdeas(workspace.ideas());
    _summary->setItems({
        {OrvelIcon::globe, u"Platform"_s, QString::number(workspace.platforms().size()), kSummaryBlue},
        {OrvelIcon::lightBulb, compact ? u"Fikir"_s : u"İçerik fikri"_s, QString::number(workspace.ideas().size()), kSummaryAmber},
        {OrvelIcon::inventory, compact ? u"Kayıt"_s : u"Bağlanabilir kayıt"_s, QString::number(workspace.devices().size()),
         kSummaryGreen},
    });
    // The timer has one target, so at most one of the running idea and the running platform below
    // is set.
    const auto running = [this](TimerTargetType type) -> std::optional<qint64> {
        return _runningTarget && _runningTarget->first == type ? std::optional(_runningTarget->second) : std::nullopt;
    };
    // Filled from the members, not from `loaded` and `stats`, because the cards go on using this
    // data after the method has returned.
    const ContentCreationListContext context{.width = _width,
                                             .workspace = workspace,
                                             .ideaStats = _shownStats,
                                             .platformStats = _platformStats,
                                             .highlightIdeaId = _highlightIdeaId,
                                             .runningIdeaId = running(TimerTargetType::creatorIdea),
                                             .runningPlatformId = running(TimerTargetType::creatorPlatform),
                                             .actions = _actions,
                                             .expandedDevices = _expandedDevices};

    clearCreatorBox(_upper);
    QLayout *upper = _upper->layout();
    upper->addWidget(creatorGap(16));
    if (!sections.critical.empty()) {
        auto *title = creatorHeading(u"Kritik içerik fikirleri"_s, u"creator-critical-heading"_s);
        QPalette colours = title->palette();
        colours.setColor(QPalette::WindowText, OrvelTheme::of(_page.palette()).error());
        title->setPalette(colours);
        upper->addWidget(title);
        upper->addWidget(creatorGap(10));
        upper->addWidget(buildContentCreationIdeaGroups(
            context, u"critical"_s, groupIdeasByDevice(sections.critical, workspace.deviceIdsByIdea(), workspace.devices())));
        upper->addWidget(creatorGap(14));
    }
    upper->addWidget(creatorHeading(u"Platformlar"_s, u"creator-platforms-heading"_s));
    upper->addWidget(creatorGap(10));
    upper->addWidget(buildContentCreationPlatforms(context));
    upper->addWidget(creatorGap(14));
    upper->addWidget(creatorHeading(u"Envanter kayıtları"_s, u"creator-devices-heading"_s));
    upper->addWidget(creatorGap(10));
    upper->addWidget(buildContentCreationDevices(context));

    // Taken out before the box is cleared, or the clearing would remove it along with the old
    // cards. It goes back in below, whichever branch ran.
    _lower->layout()->removeWidget(_templates);
    clearCreatorBox(_lower);
    QLayout *lower = _lower->layout();
    ContentCreationActions &actions = _actions;
    // Active ideas are the critical and the regular ones together. None at all shows the empty
    // card; none but critical ones shows a note pointing to the section above.
    if (sections.active.empty()) {
        lower->addWidget(new CreatorEmptyCard({.key = u"creator-ideas-empty"_s,
                                               .icon = OrvelIcon::lightBulb,
                                               .title = u"Henüz içerik fikri yok"_s,
                                               .message = u"Bir fikir ekleyip onu bir veya birden fazla platforma ve kayda bağlayabilirsin."_s,
                                               .buttonLabel = u"İlk fikri ekle"_s,
                                               .action = [&actions] { actions.addIdea(); }}));
    } else if (sections.regular.empty()) {
        auto *note = new QLabel(u"Kritik fikirler yukarıdaki bölümde gösteriliyor."_s);
        note->setObjectName(u"creator-only-critical"_s);
        note->setContentsMargins(0, 8, 0, 8);
        lower->addWidget(note);
    } else {
        // The heading sets these ideas apart from the critical ones, so without critical ideas it
        // is left out.
        if (!sections.critical.empty()) {
            QLabel *other = sectionHeading(u"Diğer içerik fikirleri"_s, u"creator-other-heading"_s);
            other->setFont(smallTitleFont(other->font()));
            lower->addWidget(creatorGap(8));
            lower->addWidget(other);
            lower->addWidget(creatorGap(8));
        }
        lower->addWidget(buildContentCreationIdeaGroups(
            context, u"regular"_s, groupIdeasByDevice(sections.regular, workspace.deviceIdsByIdea(), workspace.devices())));
    }
    lower->addWidget(creatorGap(14));
    lower->addWidget(_templates);
    if (!sections.finished.empty()) {
        lower->addWidget(creatorGap(14));
        lower->addWidget(creatorHeading(u"Tamamlanan içerik fikirleri"_s, u"creator-finished-heading"_s));
        lower->addWidget(creatorGap(10));
        auto *finished = new CreatorIdeaGroupCard(
            u"creator-finished-ideas"_s,
            contentCreationTileActions(actions, [&actions](const CreatorContentIdea &idea) { actions.setIdeaFinished(idea, false); }),
            false, compact, false);
        finished->setContent({}, contentCreationTiles(sections.finished, _shownStats, _highlightIdeaId));
        finished->setRunningIdea(context.runningIdeaId);
        lower->addWidget(finished);
    }
    if (workspace.hasMoreIdeas()) {
        lower->addWidget(creatorGap(10));
        auto *more = new QPushButton(orvelIcon(OrvelIcon::expandMore, _page.palette().color(QPalette::ButtonText)),
                                     u"Sonraki 200 fikri yükle"_s);
        more->setObjectName(u"creator-load-more"_s);
        // The rebuild clears the box this button sits in while its click is still being handled,
        // so the clearing must put off the deletion.
        QObject::connect(more, &QPushButton::clicked, &_page, [this] {
            _ideaLimit += kIdeaPage;
            _watchPage();
            _rebuild();
        });
        lower->addWidget(more);
        static_cast<QVBoxLayout *>(lower)->setAlignment(more, Qt::AlignHCenter);
    }
    // Waits for the event loop, because the new cards have no final positions yet. Several builds
    // may queue this; the call checks again and scrolls once.
    if (_highlightIdeaId && _scrolledHighlightIdeaId != _highlightIdeaId)
        QTimer::singleShot(0, &_page, [this] { _scrollToHighlight(); });
}

// Raises the limit step by step until the highlighted idea is loaded or there are no more. If the
// idea first appears beyond 400, the limit goes 200, 400, 600, with a build after each load that
// checks again.
void ContentCreationPage::Impl::_ensureHighlightedIdeaLoaded(const CreatorWorkspace &workspace)
{
    // While a bigger page loads the shown one is the last, smaller one: asking again would
    // restart the load on every build.
    if (!_highlightIdeaId || !workspace.hasMoreIdeas() || _loadingHighlightedIdea || _workspace.isRefreshing())
        return;
    if (std::ranges::any_of(workspace.ideas(), [&](const CreatorContentIdea &idea) { return idea.id() == _highlightIdeaId; }))
        return;
    _loadingHighlightedIdea = true;
    // The next page is asked for after this build, so each page is one step.
    QTimer::singleShot(0, &_page, [this] {
        // Cleared before the rebuild, so the builds that follow can plan the next step.
        _loadingHighlightedIdea = false;
        _ideaLimit += kIdeaPage;
        _watchPage();
        _rebuild();
    });
}

// Scrolls to the first card that holds the highlighted row; an idea may appear in several groups.
// If no card has it yet, nothing is recorded and a later build tries again.
void ContentCreationPage::Impl::_scrollToHighlight()
{
    if (!_highlightIdeaId || _scrolledHighlightIdeaId == _highlightIdeaId)
        return;
    // The card declares no meta-object of its own, so the cast is C++'s; a hidden card is one
    // a rebuild is about to delete.
    for (QWidget *child : _body->findChildren<QWidget *>()) {
        auto *card = dynamic_cast<CreatorIdeaGroupCard *>(child);
        if (!card || card->isHidden())
            continue;
        const std::optional<int> row = card->model()->highlightedRow();
        if (!row)
            continue;
        scrollCreatorRowIntoView(*_scroll, *card->list(), *row, kCreatorHighlightAlignment);
        _scrolledHighlightIdeaId = _highlightIdeaId;
        return;
    }
}

// The base class is constructed before `_impl`, so the page is already a working widget when the
// implementation attaches buttons and connections to it.
ContentCreationPage::ContentCreationPage(const ProviderContainer &container, ContentCreationRoutes routes,
                                         ContentCreationPageOptions options, QWidget *parent)
    : CreatorSectionPage(parent), _impl(std::make_unique<Impl>(*this, container, std::move(routes), std::move(options)))
{
    setObjectName(u"content-creation-page"_s);
}

// Defaulted here, where `Impl` is complete, as `std::unique_ptr` needs that to delete it. `Impl`
// goes first, ending its subscriptions before the base class deletes the child widgets.
ContentCreationPage::~ContentCreationPage() = default;

void ContentCreationPage::setHighlightIdeaId(std::optional<qint64> ideaId) { _impl->setHighlightIdeaId(ideaId); }

void ContentCreationPage::arrange(int width) { _impl->arrange(width); }

} // namespace orvel
