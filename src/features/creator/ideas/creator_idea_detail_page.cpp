/*
 * Builds the page of one content idea and keeps it current: a bar of actions, a progress header,
 * and a scrolling part with the document or the task cards above the time entries. The widgets are
 * made once in _buildFrame; callbacks from providers, timer and workspace change the page's fields
 * and call _render, which writes them to the widgets. When the transition coordinator is idle
 * again with a new rebind epoch, the page drops its workspace and reloads. Until both metadata and
 * detail have arrived and match the idea, _blocked hides the content.
 */
#include "features/creator/ideas/creator_idea_detail_page.h"

#include "core/errors/errors.h"
#include "domain/models/creator/creator_task_progress.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/ideas/creator_idea_live_views.h"
#include "features/creator/ideas/creator_idea_time_entry_list.h"
#include "features/creator/workspace/open_creator_document_workspace.h"
#include "features/shared/document/dialogs/creator_editor_shortcuts_dialog.h"
#include "features/shared/related_record_pages.h"
#include "features/shared/document/text_styles.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/thin_progress_bar.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_route_keys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kDocumentMinHeight = 220;
constexpr int kDocumentMaxHeight = 1200;
constexpr int kDocumentSpaceAround = 80;
constexpr int kWritingSpaceAround = 48;

// The target id belongs to whatever kind of thing is being timed, so it is read as a task id only
// when the target is a creator task. A timer on something else counts as no running task.
std::optional<qint64> ideaPageRunningTask(const FocusTimerState &timer)
{
    return timer.targetType() == TimerTargetType::creatorTask ? timer.targetId() : std::nullopt;
}

// Compares what mergeCreatorIdeaMetadata may change; id, body and creation time are left out
// because the merge keeps the current ones. A field added to the merge belongs here too, or a
// change in it alone would not be taken over.
bool sameIdeaMetadata(const CreatorContentIdea &a, const CreatorContentIdea &b)
{
    return a.syncId() == b.syncId() && a.title() == b.title() && a.status() == b.status()
           && a.plannedDate() == b.plannedDate() && a.isCritical() == b.isCritical()
           && a.productionStageSyncId() == b.productionStageSyncId() && a.productionStageName() == b.productionStageName();
}

QPushButton *ideaPageIconButton(OrvelIcon icon, const QString &key, const QString &toolTip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setFlat(true);
    button->setToolTip(toolTip);
    // The button has no text, so the tooltip is also what a screen reader announces.
    button->setAccessibleName(toolTip);
    button->setIcon(orvelIcon(icon, parent->palette().color(QPalette::ButtonText)));
    return button;
}

QProgressBar *ideaPageBusyBar(const QString &key, QWidget *parent)
{
    auto *bar = new ThinProgressBar(parent);
    bar->setObjectName(key);
    // Equal bounds of 0 make a Qt progress bar show a busy state instead of a percentage.
    bar->setRange(0, 0);
    bar->setFixedHeight(4);
    return bar;
}

} // namespace

// Takes the metadata from the incoming record but keeps the current id, body and creation time, so
// a metadata reload cannot replace the text the page holds.
CreatorContentIdea mergeCreatorIdeaMetadata(const CreatorContentIdea &current, const CreatorContentIdea &incoming)
{
    std::optional<QString> syncId = current.syncId();
    // A sync id already known is kept. A missing one is adopted only from a record with the same
    // creation time, so another record does not lend the idea its identity.
    if (!syncId && incoming.createdAt() == current.createdAt())
        syncId = incoming.syncId();
    return CreatorContentIdea({.id = current.id(),
                               .syncId = syncId,
                               .title = incoming.title(),
                               .status = incoming.status(),
                               .plannedDate = incoming.plannedDate(),
                               .isCritical = incoming.isCritical(),
                               .markdownBody = current.markdownBody(),
                               .productionStageSyncId = incoming.productionStageSyncId(),
                               .productionStageName = incoming.productionStageName(),
                               .createdAt = current.createdAt()});
}

// The frame comes first, because the callbacks and _render write to its widgets. An idea without
// an id has nothing to load, so its detail, seconds and metadata are not watched.
CreatorIdeaDetailPage::CreatorIdeaDetailPage(const ProviderContainer &container, CreatorContentIdea idea, QWidget *parent)
    : QWidget(parent), _container(container), _idea(std::move(idea))
{
    setObjectName(u"creator-idea-detail-page"_s);
    _buildFrame();
    if (const std::optional<qint64> id = _idea.id()) {
        _detail.watch(container, creatorIdeaDetailProvider(*id), [this] { _detailChanged(); });
        _taskSeconds.watch(container, creatorIdeaTaskSecondsProvider(*id), [this] { _render(); });
        _metadata = container.listen(creatorIdeaMetadataProvider(*id),
                                     [this](const AsyncValue<std::optional<CreatorContentIdea>> &value) { _metadataChanged(value); });
        // A detail the container already held is kept as the fallback that _shownDetail uses while
        // no current value is there.
        if (_detail.hasValue())
            _lastDetail = *_detail.value();
    }
    // Read before listening, so the first notification has something to be compared with.
    _runningTaskId = ideaPageRunningTask(container.read(focusTimerDisplayProvider));
    _timer = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) {
        const std::optional<qint64> running = ideaPageRunningTask(timer);
        // The timer's state can change without its task changing, and such updates do not redraw
        // the page.
        if (running == _runningTaskId)
            return;
        _runningTaskId = running;
        // _renderDocument passes the running task only when it creates a workspace, so an existing
        // one has to be told here.
        if (_workspace)
            _workspace->setRunningTaskId(running);
        _render();
    });
    _render();
}

// The coordinator is shared and may outlive the page, so the listener is taken off it.
CreatorIdeaDetailPage::~CreatorIdeaDetailPage()
{
    if (_coordinator)
        _coordinator->removeListener(_coordinatorListener);
}

CreatorDocumentWorkspace *CreatorIdeaDetailPage::workspace() const { return _workspace; }

// Runs once, from the constructor. Visibility, texts that change and check marks are left to
// _render.
void CreatorIdeaDetailPage::_buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(u"creator-idea-app-bar"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    _title = new QLabel(bar);
    _title->setObjectName(u"creator-idea-title"_s);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(22);
    _title->setFont(titleFont);
    barRow->addWidget(_title, 1);
    barRow->addWidget(newRelatedNotesAction(_container, NoteLinkKind::creatorIdea, _idea.id(), _idea.title(), bar));
    QPushButton *shortcuts = ideaPageIconButton(OrvelIcon::info, u"creator-editor-shortcuts-button"_s,
                                        u"Klavye kısayolları (Ctrl+/)"_s, bar);
    connect(shortcuts, &QPushButton::clicked, this, [this] { showCreatorEditorShortcuts(this); });
    barRow->addWidget(shortcuts);
    barRow->addWidget(new CreatorIdeaElapsed(_container, _idea.id(), bar));
    // The button gets a function rather than the idea, so it reads _idea as it is when asked,
    // after edits and reloads too.
    barRow->addWidget(new CreatorIdeaTimerButton(
        _container, [this] { return _idea; }, [this](const QString &message) { _show(message); }, bar));
    _edit = ideaPageIconButton(OrvelIcon::edit, u"creator-idea-edit"_s, u"İçerik fikrini düzenle"_s, bar);
    connect(_edit, &QPushButton::clicked, this, [this] { _editIdea(); });
    barRow->addWidget(_edit);
    _finish = ideaPageIconButton(OrvelIcon::taskAlt, u"creator-idea-finish"_s, u"İçerik fikrini tamamla"_s, bar);
    connect(_finish, &QPushButton::clicked, this, [this] { _toggleIdeaFinished(); });
    barRow->addWidget(_finish);
    column->addWidget(bar);

    _header = new QWidget(this);
    _header->setObjectName(u"creator-fixed-progress-header"_s);
    auto *headerColumn = new QVBoxLayout(_header);
    headerColumn->setContentsMargins(16, 0, 16, 8);
    _productionLabel = new QLabel(_header);
    _productionLabel->setObjectName(u"creator-idea-production-label"_s);
    _productionLabel->setFont(mediumTitleFont(_productionLabel->font()));
    headerColumn->addWidget(_productionLabel);
    _progress = new CreatorIdeaLiveProgress(_container, {.idea = _idea}, _header);
    headerColumn->addWidget(_progress);
    column->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(u"creator-scrollable-workspace"_s);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Lets eventFilter refit the document box when the viewport changes size.
    _scroll->viewport()->installEventFilter(this);
    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(16, 0, 16, 16);
    innerColumn->setSpacing(12);
    _refreshBar = ideaPageBusyBar(u"creator-idea-refreshing"_s, inner);
    innerColumn->addWidget(_refreshBar);

    // Takes the place of the content when a refresh has ended without a matching idea or detail.
    _unavailable = new QWidget(inner);
    _unavailable->setObjectName(u"creator-idea-unavailable"_s);
    auto *unavailableColumn = new QVBoxLayout(_unavailable);
    auto *missing = new QLabel(u"Bu içerik fikri geçerli kurulumda bulunamadı. Eski içerik yeniden oluşturulmayacak."_s, _unavailable);
    missing->setObjectName(u"creator-idea-unavailable-text"_s);
    missing->setWordWrap(true);
    unavailableColumn->addWidget(missing);
    auto *retry = new QPushButton(orvelIcon(OrvelIcon::restart, palette().color(QPalette::ButtonText)), u"Yeniden dene"_s,
                                  _unavailable);
    retry->setObjectName(u"creator-idea-retry"_s);
    connect(retry, &QPushButton::clicked, this, [this] { _retryTransitionRefresh(); });
    unavailableColumn->addWidget(retry, 0, Qt::AlignLeft);
    innerColumn->addWidget(_unavailable);

    _content = new QWidget(inner);
    auto *contentColumn = new QVBoxLayout(_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    auto *viewRow = new QHBoxLayout;
    viewRow->setSpacing(0);
    const QString chosen = u"QPushButton:checked { background: %1; }"_s.arg(
        mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.25).name());
    // The two buttons form no exclusive group: _render sets both check marks from _view, also
    // after selectView has refused a switch.
    const auto segment = [this, chosen](OrvelIcon icon, const QString &key, const QString &label, View view) {
        auto *button = new QPushButton(orvelIcon(icon, palette().color(QPalette::ButtonText)), label, _content);
        button->setObjectName(key);
        button->setCheckable(true);
        button->setStyleSheet(chosen);
        connect(button, &QPushButton::clicked, this, [this, view] { selectView(view); });
        return button;
    };
    _listButton = segment(OrvelIcon::checklist, u"creator-view-list"_s, u"Liste"_s, View::list);
    _cardsButton = segment(OrvelIcon::splitView, u"creator-view-cards"_s, u"Kartlar"_s, View::cards);
    viewRow->addWidget(_listButton);
    viewRow->addWidget(_cardsButton);
    viewRow->addSpacing(16);
    _viewHint = new QLabel(_content);
    _viewHint->setObjectName(u"creator-view-hint"_s);
    _viewHint->setFont(smallLabelFont(_viewHint->font()));
    _viewHint->setForegroundRole(QPalette::PlaceholderText);
    _viewHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _viewHint->setWordWrap(true);
    viewRow->addWidget(_viewHint, 1);
    contentColumn->addLayout(viewRow);

    // One of the three shows; a hidden one takes no height (the cards are far shorter than the
    // workspace's box).
    auto *document = new QWidget(_content);
    auto *documentColumn = new QVBoxLayout(document);
    documentColumn->setContentsMargins(0, 0, 0, 0);
    _documentBar = ideaPageBusyBar(u"creator-idea-document-loading"_s, document);
    documentColumn->addWidget(_documentBar);
    _workspaceBox = new QWidget(document);
    _workspaceBox->setObjectName(u"creator-idea-workspace-box"_s);
    auto *boxLayout = new QVBoxLayout(_workspaceBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    documentColumn->addWidget(_workspaceBox);
    // The cards and the workspace use the same timer handler, so a task's timer behaves alike in
    // both views.
    _cards = new CreatorChecklistCards({.toggleCompleted = [this](const CreatorIdeaTask &task) { _toggleTaskCompleted(task); },
                                        .toggleTimer = [this](const CreatorIdeaTask &task) { _toggleTaskTimer(task); },
                                        .action = [this](const CreatorIdeaTask &task, CreatorChecklistCardAction action) {
                                            _handleChecklistAction(task, action);
                                        }},
                                       document);
    documentColumn->addWidget(_cards);
    contentColumn->addWidget(document);
    _timeSection = _buildTimeSection();
    contentColumn->addWidget(_timeSection);
    innerColumn->addWidget(_content);
    // Takes up the spare height, so short content stays at the top.
    innerColumn->addStretch(1);
    _scroll->setWidget(inner);
    column->addWidget(_scroll, 1);
}

// Builds the section in its general form; which of the message, busy bar, list, button and note
// shows is decided by _renderTimeEntries.
QWidget *CreatorIdeaDetailPage::_buildTimeSection()
{
    auto *section = new QWidget(_content);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _historyToggle = new QPushButton(u"Zaman kayıtları"_s, section);
    _historyToggle->setObjectName(u"creator-time-history-toggle"_s);
    _historyToggle->setFlat(true);
    _historyToggle->setFont(mediumTitleFont(_historyToggle->font()));
    _historyToggle->setStyleSheet(u"text-align: left; padding: 8px 4px;"_s);
    // Entries are watched only while the section is open, so nothing is loaded for a closed one.
    // The watch is set up before rendering, so that the drawing sees its loading state.
    connect(_historyToggle, &QPushButton::clicked, this, [this] {
        _historyExpanded = !_historyExpanded;
        _watchEntries();
        _render();
    });
    column->addWidget(_historyToggle);
    _entriesMessage = new QLabel(section);
    _entriesMessage->setObjectName(u"creator-time-entries-message"_s);
    _entriesMessage->setWordWrap(true);
    column->addWidget(_entriesMessage);
    _entriesBar = ideaPageBusyBar(u"creator-time-entries-loading"_s, section);
    column->addWidget(_entriesBar);
    _entryModel = new CreatorIdeaTimeEntryModel(this);
    _entryList = createCreatorIdeaTimeEntryList(_entryModel, [this](const CreatorTimeEntry &entry) { _deleteTimeEntry(entry); });
    _entryList->setParent(section);
    column->addWidget(_entryList);
    _olderEntries = new QPushButton(orvelIcon(OrvelIcon::history, palette().color(QPalette::ButtonText)),
                                    u"Daha eski 50 kaydı yükle"_s, section);
    _olderEntries->setObjectName(u"creator-time-entries-older"_s);
    connect(_olderEntries, &QPushButton::clicked, this, [this] { _loadOlderEntries(); });
    column->addWidget(_olderEntries, 0, Qt::AlignLeft);
    _entriesLimitNote = new QLabel(u"Son 500 kayıt gösteriliyor."_s, section);
    _entriesLimitNote->setObjectName(u"creator-time-entries-limit"_s);
    _entriesLimitNote->setFont(smallBodyFont(_entriesLimitNote->font()));
    column->addWidget(_entriesLimitNote);
    return section;
}

// True during a refresh, and after one whose metadata or detail came back without matching. Loads
// outside a refresh do not set the arrived flags, so an ordinary error does not block the page.
bool CreatorIdeaDetailPage::_blocked() const
{
    return _refreshing || (_metadataArrived && !_metadataMatches) || (_detailArrived && !_detailMatches);
}

// While blocked, only a detail confirmed by the running or last refresh counts. Otherwise the
// current value comes first, then the last one seen, so a reload need not empty the page. The
// pointer leads into the page's own fields and must not be kept past a change to them.
const CreatorIdeaDetail *CreatorIdeaDetailPage::_shownDetail() const
{
    if (_blocked())
        return _refreshedDetail ? &*_refreshedDetail : nullptr;
    if (_detail.hasValue())
        return _detail.value();
    return _lastDetail ? &*_lastDetail : nullptr;
}

// Returns a copy, empty when no detail is there, which callers may keep after the detail changes.
std::vector<CreatorIdeaTask> CreatorIdeaDetailPage::_tasks() const
{
    const CreatorIdeaDetail *detail = _shownDetail();
    return detail ? detail->tasks : std::vector<CreatorIdeaTask>();
}

std::map<qint64, qint64> CreatorIdeaDetailPage::_taskSecondsShown() const
{
    if (_blocked() || !_idea.id() || !_taskSeconds.hasValue())
        return {};
    return *_taskSeconds.value();
}

// Brings the widgets in line with the fields and may be called at any time after _buildFrame;
// callers change the fields first.
void CreatorIdeaDetailPage::_render()
{
    const bool blocked = _blocked();
    const CreatorIdeaDetail *detail = _shownDetail();
    const std::vector<CreatorIdeaTask> tasks = _tasks();
    const bool finished = _idea.status() == CreatorContentStatus::completed || _idea.status() == CreatorContentStatus::published;

    _title->setText(_idea.title());
    _edit->setEnabled(!blocked);
    _finish->setEnabled(!blocked);
    _finish->setToolTip(finished ? u"İçerik fikrini yeniden aç"_s : u"İçerik fikrini tamamla"_s);
    _finish->setIcon(orvelIcon(finished ? OrvelIcon::restart : OrvelIcon::taskAlt, palette().color(QPalette::ButtonText)));

    _productionLabel->setText(_idea.productionLabel());
    // The highest platform priority, held within 1 to 5, or 3 without platforms: priorities 2 and
    // 4 give 4, and a 7 would give 5.
    qint64 priority = 3;
    if (detail && !detail->platforms.empty())
        priority = std::clamp<qint64>(std::ranges::max(detail->platforms, {}, &CreatorPlatform::priority).priority(), 1, 5);
    // Progress reported by the workspace goes before a count of the loaded tasks, because the
    // editor can be ahead of them.
    _progress->setInputs({.idea = _idea,
                          .baseSeconds = detail ? detail->trackedSeconds : 0,
                          .priority = priority,
                          .progress = _progressOverride.value_or(CreatorTaskProgress::from(tasks))});
    _header->setVisible(!_writingMode);
    _timeSection->setVisible(!_writingMode);

    // The busy bar and the unavailable notice exclude each other: the first shows while the
    // refresh runs, the second once it has ended without a match.
    _refreshBar->setVisible(_refreshing);
    _unavailable->setVisible(blocked && !_refreshing);
    _content->setVisible(!blocked);
    if (blocked) {
        // An editor must not stay open on data that is unconfirmed. The first render after the
        // block ends builds a new one.
        _dropWorkspace();
        return;
    }
    _listButton->setChecked(_view == View::list);
    _cardsButton->setChecked(_view == View::cards);
    _viewHint->setText(_view == View::list ? u"- [ ] madde · Enter yeni blok · Tab girinti"_s
                                           : u"Aynı maddeler · ortak ilerleme ve kronometre"_s);
    _renderDocument(detail);
    _renderTimeEntries();
}

// Shows one of three parts: the cards, the busy bar while no detail is there, or the workspace.
void CreatorIdeaDetailPage::_renderDocument(const CreatorIdeaDetail *detail)
{
    if (_view == View::cards) {
        _cards->setInputs(_tasks(), _runningTaskId, _taskSecondsShown());
        _showDocumentPart(_cards);
        return;
    }
    if (!detail) {
        _showDocumentPart(_documentBar);
        return;
    }
    // The workspace is built once and kept over later renders, so redrawing does not replace the
    // editor while someone types. Only _dropWorkspace makes room for a new one.
    if (!_workspace && _idea.id()) {
        // With the idea itself: crash drafts, the history and following changes made elsewhere.
        CreatorDocumentWorkspaceParameters parameters =
            creatorDocumentWorkspaceParameters(_container, _idea, {detail->tasks.begin(), detail->tasks.end()});
        // The title already stands in the page's bar.
        parameters.showsTitle = false;
        parameters.runningTaskId = _runningTaskId;
        parameters.onToggleTaskTimer = [this](const CreatorIdeaTask &task) { _toggleTaskTimer(task); };
        const std::weak_ptr<int> alive = _alive;
        parameters.onRecoveryApplied = [this, alive](const CreatorDocumentRecoveryResult &result, bool asCopy) {
            if (!alive.expired())
                _recoveryApplied(result, asCopy);
        };
        parameters.onWritingModeChanged = [this, alive](bool writing) {
            // A repeated report of the same mode causes no redraw.
            if (alive.expired() || writing == _writingMode)
                return;
            _writingMode = writing;
            _render();
        };
        // Keeps the editor's progress as the override, so the header follows the text without
        // waiting for the tasks to reload. A report with the same four numbers is dropped and does
        // not redraw.
        parameters.onProgress = [this, alive](const CreatorTaskProgress &progress) {
            const auto same = [&](const CreatorTaskProgress &shown) {
                return shown.completed == progress.completed && shown.total == progress.total
                       && shown.completedCount == progress.completedCount && shown.todoCount == progress.todoCount;
            };
            if (alive.expired() || (_progressOverride && same(*_progressOverride)))
                return;
            _progressOverride = progress;
            _render();
        };
        for (const auto &[taskId, seconds] : _taskSecondsShown())
            parameters.taskSeconds.insert(taskId, int(seconds));
        _workspace = new CreatorDocumentWorkspace(std::move(parameters), _workspaceBox);
        _workspace->setObjectName(u"creator-document-workspace"_s);
        _workspaceBox->layout()->addWidget(_workspace);
    }
    _fitWorkspaceBox();
    _showDocumentPart(_workspaceBox);
}

void CreatorIdeaDetailPage::_showDocumentPart(QWidget *part)
{
    for (QWidget *candidate : {static_cast<QWidget *>(_documentBar), _workspaceBox, static_cast<QWidget *>(_cards)})
        candidate->setVisible(candidate == part);
}

// Fills the viewport less a margin, within 220 and 1200. A viewport of 700 gives 620, or 652 in
// writing mode; 250 would leave 170 and gets 220, and 1500 would leave 1420 and gets 1200.
void CreatorIdeaDetailPage::_fitWorkspaceBox()
{
    _workspaceBox->setFixedHeight(
        std::clamp(_scroll->viewport()->height() - (_writingMode ? kWritingSpaceAround : kDocumentSpaceAround),
                   kDocumentMinHeight, kDocumentMaxHeight));
}

// Works out message, rows and busy bar from the watched entries. A closed section leaves them
// empty, so only its heading remains.
void CreatorIdeaDetailPage::_renderTimeEntries()
{
    _historyToggle->setIcon(orvelIcon(_historyExpanded ? OrvelIcon::expandLess : OrvelIcon::expandMore,
                                      palette().color(QPalette::ButtonText)));
    const bool open = _historyExpanded;
    const bool loaded = open && _idea.id() && _entries.hasValue();
    const bool loading = open && _idea.id() && !_entries.hasValue() && !_entries.error();
    std::vector<CreatorIdeaTimeRow> rows;
    bool more = false;
    QString message;
    if (open && !_idea.id()) {
        message = u"Henüz kayıt yok."_s;
    } else if (open && _entries.error() && !_entries.isRefreshing()) {
        // The error shows once no refresh is running; during one, entries still held are listed
        // instead.
        message = u"Zaman kayıtları yüklenemedi: "_s + describeError(_entries.error());
    } else if (loaded) {
        const std::vector<CreatorTimeEntry> &entries = *_entries.value();
        if (entries.empty())
            message = u"Henüz kayıt yok."_s;
        // More entries than the limit means older ones exist, so this relies on the provider
        // returning at least one beyond the count it is given. With a limit of 50 and 51 entries,
        // 50 are listed and the button shows.
        more = qint64(entries.size()) > _historyLimit;
        // Lets creatorTimeEntryTitle look up an entry's task by id; tasks not yet stored have none
        // and are skipped.
        std::map<qint64, CreatorIdeaTask> tasksById;
        for (const CreatorIdeaTask &task : _tasks())
            if (task.id())
                tasksById.insert_or_assign(*task.id(), task);
        const std::size_t shown = std::min<std::size_t>(entries.size(), std::size_t(_historyLimit));
        for (std::size_t index = 0; index < shown; ++index)
            rows.push_back({entries[index], creatorTimeEntryTitle(entries[index], _idea.title(), tasksById)});
    }
    _entriesMessage->setText(message);
    _entriesMessage->setVisible(!message.isEmpty());
    _entriesBar->setVisible(loading);
    _entryModel->setRows(std::move(rows));
    // Asked after setRows, so the count is that of the new rows.
    _entryList->setVisible(_entryModel->rowCount() > 0);
    // At 500 the limit cannot grow further, and the note takes the button's place. The number must
    // agree with kIdeaHistoryMax in the actions file.
    _olderEntries->setVisible(more && _historyLimit < 500);
    _entriesLimitNote->setVisible(more && _historyLimit >= 500);
}

// Must run after _historyExpanded or _historyLimit changes, since it turns both into the watch; it
// does not draw by itself.
void CreatorIdeaDetailPage::_watchEntries()
{
    const bool wanted = _historyExpanded && _idea.id();
    if (!wanted) {
        // Closing the section stops watching; the limit stays for the next opening.
        _entries = WatchedValue<std::vector<CreatorTimeEntry>>();
        return;
    }
    _entries.watch(_container, creatorIdeaTimeEntriesProvider({.ideaId = *_idea.id(), .count = _historyLimit}),
                   [this] { _render(); });
}

// Stores nothing, so a caller that wants the text kept flushes first, as selectView does. The
// pointer is cleared at once, which lets the next render build a new workspace before the old one
// is deleted.
void CreatorIdeaDetailPage::_dropWorkspace()
{
    if (!_workspace)
        return;
    // Deleted later: a transition may still be walking its participants.
    _workspace->hide();
    _workspace->deleteLater();
    _workspace = nullptr;
}

void CreatorIdeaDetailPage::_detailChanged()
{
    if (!_refreshing) {
        if (_detail.hasValue())
            _lastDetail = *_detail.value();
        _render();
        return;
    }
    // During a refresh the old value may still be held while the new one loads; taking it would
    // count stale data as arrived.
    if (_detail.isLoading() || _detail.isRefreshing())
        return;
    const qint64 ideaId = _idea.id().value_or(0);
    // Each task must belong to this idea. A detail without tasks passes, as there is nothing to
    // contradict it.
    const bool matches = !_detail.error() && _detail.hasValue()
                         && std::ranges::all_of(_detail.value()->tasks,
                                                [ideaId](const CreatorIdeaTask &task) { return task.ideaId() == ideaId; });
    _detailArrived = true;
    _detailMatches = matches;
    _refreshedDetail = matches ? std::optional(*_detail.value()) : std::nullopt;
    if (matches)
        _lastDetail = *_detail.value();
    // Comes before the render, which would otherwise still draw the page as refreshing.
    _finishTransitionRefreshIfReady();
    _render();
}

// In a refresh the loaded record answers whether the idea still exists and, on a match, replaces
// _idea whole, body included. At other times it is merged, which keeps the page's body.
void CreatorIdeaDetailPage::_metadataChanged(const AsyncValue<std::optional<CreatorContentIdea>> &value)
{
    if (value.isLoading())
        return;
    const std::optional<CreatorContentIdea> loaded = value.hasValue() ? value.value() : std::nullopt;
    if (_refreshing) {
        // An error, an empty result or another id counts as arrived but not matching, which ends
        // in the unavailable notice rather than an endless wait.
        const bool matches = !value.hasError() && loaded && loaded->id() == _idea.id();
        _metadataArrived = true;
        _metadataMatches = matches;
        if (matches)
            _idea = *loaded;
        _finishTransitionRefreshIfReady();
        _render();
        return;
    }
    if (!loaded || loaded->id() != _idea.id())
        return;
    const CreatorContentIdea merged = mergeCreatorIdeaMetadata(_idea, *loaded);
    // A reload that brings nothing new, as after the page's own save, does not redraw.
    if (sameIdeaMetadata(merged, _idea))
        return;
    _idea = merged;
    _render();
}

// A page can be shown more than once. Under the same coordinator it keeps its listener; under
// another the old listener is removed before the new one is added, so it never listens twice.
void CreatorIdeaDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const std::shared_ptr<EditorTransitionCoordinator> coordinator = EditorTransitionScope::maybeOf(this);
    if (coordinator == _coordinator)
        return;
    if (_coordinator)
        _coordinator->removeListener(_coordinatorListener);
    _coordinator = coordinator;
    // Only rebinds after this point count; the epoch found now is taken as already seen.
    _rebindEpoch = _coordinator ? _coordinator->rebindEpoch() : 0;
    if (_coordinator) {
        const std::weak_ptr<int> alive = _alive;
        _coordinatorListener = _coordinator->addListener([this, alive] {
            if (!alive.expired())
                _transitionChanged();
        });
    }
}

void CreatorIdeaDetailPage::_transitionChanged()
{
    // Notifications during a transition, and those that leave the epoch unchanged, are ignored. An
    // epoch going from 3 to 4 starts one refresh, when the phase is idle.
    if (!_coordinator || _coordinator->phase() != EditorTransitionPhase::idle
        || _coordinator->rebindEpoch() == _rebindEpoch)
        return;
    _rebindEpoch = _coordinator->rebindEpoch();
    // Nothing derived from the old database stays: the document is built anew from the reload.
    _dropWorkspace();
    _lastDetail.reset();
    _startRefresh();
}

// The flags are set before the providers are invalidated, because _detailChanged and
// _metadataChanged read _refreshing to tell a refresh from an ordinary update.
void CreatorIdeaDetailPage::_startRefresh()
{
    _refreshedDetail.reset();
    _refreshing = true;
    _metadataArrived = _metadataMatches = _detailArrived = _detailMatches = false;
    _render();
    const std::optional<qint64> id = _idea.id();
    if (!id) {
        // Without an id no answer would ever come, so the refresh ends at once.
        _refreshing = false;
        _render();
        return;
    }
    _container.invalidate(creatorIdeaDetailProvider(*id));
    _container.invalidate(creatorIdeaMetadataProvider(*id));
}

// The two answers may come in either order, and the refresh ends with the second. A failed one
// counts as arrived, and _blocked then keeps the content hidden.
void CreatorIdeaDetailPage::_finishTransitionRefreshIfReady()
{
    if (_metadataArrived && _detailArrived)
        _refreshing = false;
}

// Starts over with both loads, even if only one had failed to match.
void CreatorIdeaDetailPage::_retryTransitionRefresh()
{
    if (_idea.id())
        _startRefresh();
}

// Without a workspace there is nothing to store and the page closes. If requestPop returns false,
// the page stays open for now.
void CreatorIdeaDetailPage::closeEvent(QCloseEvent *event)
{
    // The workspace stores every column first; it pops the page itself once that is done.
    if (!_workspace || _workspace->requestPop())
        event->accept();
    else
        event->ignore();
}

// Only looks at the resize; the event is passed on, so the viewport still handles it.
bool CreatorIdeaDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        _fitWorkspaceBox();
    return QWidget::eventFilter(watched, event);
}

void openCreatorIdeaDetailPage(QWidget *context, const ProviderContainer &container, const CreatorContentIdea &idea,
                               std::function<void()> closed)
{
    const std::optional<qint64> id = idea.id();
    // An idea that is not stored has no route key. The caller still hears that the page is closed,
    // so it does not wait for one that never opened.
    if (!id) {
        if (closed)
            closed();
        return;
    }
    // The page keeps a reference to the container, which therefore has to outlive it.
    const ProviderContainer *const shared = &container;
    openWorkspacePage(
        context, [shared, idea] { return new CreatorIdeaDetailPage(*shared, idea); }, creatorIdeaRouteKey(*id),
        [closed = std::move(closed)](std::exception_ptr) {
            if (closed)
                closed();
        });
}

} // namespace orvel
