/*
 * Joins one document session to its toolbar, insights bar, editing surface and status line, and
 * decides when the document is saved. The session comes from a note pane, from the host, or is
 * made here; only the last is owned, and ownership decides how the destructor saves and closes.
 * Notifications from the session and its controller go through _changed() to _refresh(), which
 * reconfigures the surface only when its inputs differ. Actions that end later than they began
 * hold a captured target or capability and compare it before they change the document. A freeze, a
 * running table edit or an open blocking dialog holds flush() back.
 */
#include "features/shared/document/creator_native_document_editor.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/recovery/creator_recovery_snapshot.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/session/document_session_status.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/document/creator_editor_insights.h"
#include "features/shared/document/dialogs/creator_editor_shortcuts_dialog.h"
#include "features/shared/document/creator_editor_toolbar.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"
#include "features/shared/document/dialogs/creator_overview_data.h"
#include "features/shared/document/document_stack_page.h"
#include "features/shared/notifier_lifetime.h"
#include "features/shared/planner/task_confirmation.h"
#include "services/recovery/document_recovery_journal.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::chrono::seconds kSnackBarDuration{4};
// Longer than the theme's fade, so one change of theme reconfigures the surface once.
constexpr int kPaletteSettleMilliseconds = 250;

// The last save of a session its editor owned, and the drafts it could not save kept in the
// document's recovery journal, so nothing is left that only the closed editor could reach.
void closeOwnedSession(CreatorNativeDocumentSession &session, const CreatorNativeEditorRecovery &recovery)
{
    // The save comes first, so the drafts tested next are those it left behind.
    session.flush(true);
    if (session.pendingTableDrafts().isNotEmpty()) {
        try {
            const CreatorRecoveryColumn column(recovery.columnId, session.recoveryPersistedTasks(),
                                               session.recoveryRows(), 1.0);
            recovery.journal->stage(captureCreatorRecoverySnapshot({column}, recovery.ideaId, recovery.title));
            recovery.journal->flush();
        } catch (const OrvelError &) {
            // A draft that fits no snapshot cannot be recovered; the journal keeps the last
            // state it could write.
        }
    }
    // Comes last because the snapshot reads the session's tasks and rows; a caught OrvelError
    // leads here too.
    session.dispose();
}

// A widget counts as inside itself. Null gives false, which is what a focus change passes when no
// widget had or gets the focus.
bool contains(const QWidget *outer, const QWidget *inner)
{
    return inner && (inner == outer || outer->isAncestorOf(inner));
}

} // namespace

// The parts are made in the order they need each other: the session first, since the toolbar,
// insights bar and surface read it while they are built, then the listeners, whose notifications
// refresh these parts, and _refresh() last. Throws StateError when the editor would own its
// session but has no save function or no journal.
CreatorNativeDocumentEditor::CreatorNativeDocumentEditor(CreatorNativeDocumentEditorParameters parameters,
                                                         QWidget *parent)
    : QWidget(parent), _parameters(std::move(parameters)),
      _ownsSession(!_parameters.session && !_parameters.notePane)
{
    setObjectName(u"creator-native-document-editor"_s);
    // A note pane wins when a session is given as well. `_ownsSession` was settled above and is
    // true only when neither was given.
    if (_parameters.notePane) {
        _session = _parameters.notePane;
    } else if (_parameters.session) {
        _session = _parameters.session;
    } else {
        // The editor that owns its session also keeps, when it closes, what the session could
        // not save: it needs both a save and a recovery journal.
        if (!_parameters.saveTasks || !_parameters.recovery || !_parameters.recovery->journal)
            throw StateError(u"Belge düzenleyicisinin kayıt işlevi veya kurtarma günlüğü yok."_s);
        // Shared, not unique: the destructor's closing step may run after the editor is gone and
        // has to keep the session alive until then.
        _ownedSession = std::make_shared<CreatorNativeDocumentSession>(columnSaveOf(_parameters.saveTasks), _parameters.tasks);
        _session = _ownedSession.get();
    }

    // Each widget is made inside its place in the editor: moving a built tree under a styled
    // parent restyles every widget in it, which costs more than making them.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    outer->addWidget(frame);
    frame->setObjectName(u"creator-editor-frame"_s);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(u"#creator-editor-frame { border: 1px solid palette(mid); border-radius: 12px; }"_s);
    _column = new QVBoxLayout(frame);
    // One pixel on each side leaves the frame's border uncovered.
    _column->setContentsMargins(1, 1, 1, 1);
    _column->setSpacing(0);

    _toolbar = new CreatorEditorToolbar(*this, frame);
    _column->addWidget(_toolbar);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1;"_s.arg(OrvelTheme::of(palette()).colors().outline.name()));
    _column->addWidget(divider);
    _insights = new CreatorEditorInsights(
        _controller(), _parameters.label, [this](int rowKey) { _goToHeading(rowKey); }, _parameters.countWorker, frame);
    _column->addWidget(_insights);

    // Asked before the surface is made, so that this editor's own surface cannot count as the view
    // already attached.
    _restoreInitialSelection = !_session->hasAttachedView();
    _surface = new CreatorEditorViewport(_surfaceConfiguration(), frame);
    _surface->setObjectName(u"creator-editor-surface"_s);
    // Notes the inputs the surface was just made with, so the first _refresh() finds no difference
    // and does not configure it a second time.
    _surfaceInputs = _currentSurfaceInputs();
    _column->addWidget(_surface, 1);

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(12, 4, 8, 6);
    _status = new QLabel;
    _status->setObjectName(u"creator-editor-status"_s);
    _status->setWordWrap(true);
    // Room for two lines and 2 px to spare: a line spacing of 16 px gives 34 px.
    _status->setMaximumHeight(_status->fontMetrics().lineSpacing() * 2 + 2);
    _statusAction = new QPushButton;
    _statusAction->setObjectName(u"creator-editor-status-action"_s);
    _statusAction->setFlat(true);
    // One button does two jobs. _refreshStatus sets the flag together with the label, so the click
    // does what the text says.
    connect(_statusAction, &QPushButton::clicked, this, [this] {
        if (_statusActionReloads)
            _reload();
        else
            flush();
    });
    statusRow->addWidget(_status, 1);
    statusRow->addWidget(_statusAction);
    _column->addLayout(statusRow);

    _sessionListener = _session->addListener([this] { _changed(); });
    _listenToController();
    connect(qApp, &QApplication::focusChanged, this, &CreatorNativeDocumentEditor::_focusChanged);
    // Saves when the application stops being the active one. flush() may still refuse, for a table
    // edit or an open dialog.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && !_frozen)
            flush();
    });
    if (_ownsSession) {
        // Whoever holds this function may call it after the editor is gone; the QPointer then
        // makes it answer false. `done` is called before the function returns, as flush() gives
        // its answer at once.
        _pendingFlush = std::make_shared<const EditorFlush>([alive = QPointer(this)](std::function<void(bool)> done) {
            done(alive && alive->flush());
        });
        PendingEditorSaves::instance().registerEditor(this, _pendingFlush);
    }
    _refresh();
}

// The view position is read while the surface still exists, the listeners are removed before the
// views are deleted, and the session is saved and closed only after that, by who owns it.
CreatorNativeDocumentEditor::~CreatorNativeDocumentEditor()
{
    // Leaving: the host keeps where the user was.
    if (const std::optional<EditorViewPosition> position = captureViewPosition();
        position && _parameters.onViewPositionChanged)
        _parameters.onViewPositionChanged(*position);
    // QObject would drop these connections only in its own destructor, after this body. Deleting a
    // focused child below can move the focus, and _focusChanged would then run on an editor half
    // taken down.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(qGuiApp, nullptr, this, nullptr);
    if (_ownsSession)
        PendingEditorSaves::instance().unregisterEditor(this);
    _session->removeListener(_sessionListener);
    // The listener was added to the controller noted in `_listenedController`, which need not be
    // the one the session answers with now.
    if (_listenedController)
        _listenedController->removeListener(_controllerListener);
    // The views go first: they listen to the session's controller and draft store.
    delete _surface;
    // Cleared so that the methods that test `_surface` still answer properly for the rest of the
    // teardown.
    _surface = nullptr;
    delete _insights;
    _insights = nullptr;
    delete _toolbar;
    _toolbar = nullptr;
    if (_ownsSession) {
        // Frozen, the session is the transition's until the input resumes; it closes then.
        auto close = [session = _ownedSession, recovery = *_parameters.recovery] { closeOwnedSession(*session, recovery); };
        if (_transitionPause)
            _transitionPause->editorClosed(std::move(close));
        else if (!_transitionInProgress())
            close();
        return;
    }
    if (_transitionInProgress())
        return; // the host's transition decides about its session
    // A hosted session outlives this editor; its last keystrokes are saved once the current
    // event is done, when the host may already hold its next editor.
    QTimer::singleShot(0, qApp, [session = _session, alive = notifierLifetime(*_session)] {
        if (alive.expired() || session->isDisposed())
            return;
        // The composition is ended before the save, so the save does not meet a half-typed word.
        session->finishComposing();
        session->flush(true);
    });
}

// The session may answer with another controller later on, so ask again for each action instead of
// storing the reference.
EditorDocumentController &CreatorNativeDocumentEditor::_controller() const { return _session->document(); }

// Moves the listener over when the session has changed its controller and returns at once
// otherwise, so _changed() can afford to call it for each notification. The insights bar has to be
// told; the toolbar asks for the controller on each refresh, and the surface gets it through its
// inputs.
void CreatorNativeDocumentEditor::_listenToController()
{
    EditorDocumentController *controller = &_controller();
    if (controller == _listenedController)
        return;
    if (_listenedController)
        _listenedController->removeListener(_controllerListener);
    _listenedController = controller;
    _controllerListener = controller->addListener([this] { _changed(); });
    if (_insights)
        _insights->setController(*controller);
}

// Acts only on an owned session. isSharedWith compares the lists' storage, not their contents: a
// mere copy of the list held here is skipped cheaply, while an equal list built separately still
// goes to the session.
void CreatorNativeDocumentEditor::setTasks(const QList<CreatorIdeaTask> &tasks)
{
    if (!_ownsSession || tasks.isSharedWith(_parameters.tasks))
        return;
    _parameters.tasks = tasks;
    // A frozen editor leaves its session alone. A later list replaces the one put aside, so only
    // the newest is kept.
    if (_frozen)
        _deferredTasks = tasks;
    else
        _ownedSession->receiveTasks(tasks);
}

// The toolbar reads the totals from `_parameters` when it refreshes, so storing them and
// refreshing is enough.
void CreatorNativeDocumentEditor::setTaskSeconds(const QHash<qint64, int> &taskSeconds)
{
    _parameters.taskSeconds = taskSeconds;
    _refresh();
}

// An empty id means that no task is being timed; the toolbar then offers to start one.
void CreatorNativeDocumentEditor::setRunningTaskId(std::optional<qint64> runningTaskId)
{
    _parameters.runningTaskId = runningTaskId;
    _refresh();
}

// False means that the save was held back or that the session's own flush returned false. The
// surface's cell edits are pushed out first, because only then can the draft store tell what is
// left; a draft still there stops the save, so the document is not written without it.
bool CreatorNativeDocumentEditor::flush()
{
    if (_frozen || _tableEditBusy || _blockingDialogCount > 0)
        return false;
    if (!_flushTableSurfaces())
        return false;
    if (_session->pendingTableDrafts().isNotEmpty())
        return false;
    return _session->flush(true);
}

// Wider than the session's own unsaved state: a running table edit, a save under way, stored
// drafts and cells still being edited in the surface count too.
bool CreatorNativeDocumentEditor::hasPendingChanges() const
{
    return _tableEditBusy || _session->hasUnsavedChanges() || _session->isSaving() ||
           _session->pendingTableDrafts().isNotEmpty() || (_surface && _surface->hasPendingTableChanges());
}

// Empty once the surface is gone, which is why the destructor asks before deleting it.
std::optional<EditorViewPosition> CreatorNativeDocumentEditor::captureViewPosition() const
{
    return _surface ? _surface->captureViewPosition() : std::nullopt;
}

// A target inside a table cell is shown by the surface as a content match. Other targets become
// the selection, then the text takes the keyboard and their row is scrolled to. False when the
// target can no longer be found in the document or the surface does not show the match.
bool CreatorNativeDocumentEditor::revealOverviewTarget(const CreatorOverviewTarget &target)
{
    if (!_surface)
        return false;
    EditorDocumentController &controller = _controller();
    if (target.cellId) {
        const std::optional<EditorContentMatch> match = target.resolveContentMatch(controller);
        return match && _surface->revealContentMatch(*match);
    }
    const std::optional<EditorTextSelection> selection = target.resolve(controller);
    if (!selection)
        return false;
    controller.setSelection(*selection);
    _takeKeyboard();
    _surface->scrollToRow(controller.rowAtOffset(selection->start()), true);
    return true;
}

void CreatorNativeDocumentEditor::_changed()
{
    // Comes first because the notification may mean that the session has a new controller, and the
    // refresh has to read that one.
    _listenToController();
    _refresh();
    // A notification can come before the change has settled (undo tells before its redo
    // step is kept): one more refresh once the current event is done sees the end state.
    if (std::exchange(_rebuildQueued, true))
        return;
    // However many notifications one event brings, a single late refresh is queued: three give
    // three immediate refreshes and one more. The flag is cleared before that refresh, so a
    // notification it causes can queue the next.
    QTimer::singleShot(0, this, [this] {
        _rebuildQueued = false;
        _refresh();
    });
}

// Runs on every notification, and so while the user types. It has to stay cheap, which is why
// _reconfigureSurface returns early when its inputs are unchanged.
void CreatorNativeDocumentEditor::_refresh()
{
    // Frozen, nothing around the surface (which freezes itself) takes a click.
    _toolbar->setEnabled(!_frozen);
    _insights->setEnabled(!_frozen);
    _statusAction->setEnabled(!_frozen);
    _reconfigureSurface();
    _toolbar->refresh();
    _refreshStatus();
}

void CreatorNativeDocumentEditor::_refreshStatus()
{
    const QString text = documentSessionStatusText(*_session);
    _status->setText(text);
    // Two lines may cut a refusal's reason short in a narrow column.
    _status->setToolTip(text);
    QPalette colours = _status->palette();
    // The normal colour is taken from the editor's palette, not from the label's own, where the
    // error colour of an earlier failure would still be set.
    colours.setColor(QPalette::WindowText, documentSessionSaveFailed(*_session) ? OrvelTheme::of(palette()).error()
                                                                                 : palette().color(QPalette::WindowText));
    _status->setPalette(colours);

    // A note pane is reloaded by its host, so without a callback for that no reload is offered.
    const bool canReload = _session->hasConflict() && (!_parameters.notePane || _parameters.onReload);
    // Reloading goes before retrying: when both are possible, the label and the click are those of
    // the reload.
    _statusActionReloads = canReload;
    _statusAction->setVisible(canReload || documentSessionMayRetrySave(*_session));
    _statusAction->setText(canReload ? u"Güncel belgeyi yükle"_s : u"Kaydı yeniden dene"_s);
    _statusActionIcon.show(*_statusAction, OrvelIcon::restart, palette().color(QPalette::ButtonText));
}

// The things the surface's configuration depends on that can change while the editor is open. If
// _surfaceConfiguration() comes to read something new, add it here as well, or its change reaches
// the surface only when another input changes. Colours are left out, as changeEvent handles them.
CreatorNativeDocumentEditor::SurfaceInputs CreatorNativeDocumentEditor::_currentSurfaceInputs() const
{
    return {&_controller(), &_session->viewportMemory(), &_session->pendingTableDrafts(),
            _session->viewportMemory().paperMode, _tableEditBusy, _session->hasConflict(), _isComposing()};
}

// Builds the whole configuration anew each time. The callbacks hold a plain `this`, which works
// because the destructor deletes the surface before the editor's members go.
CreatorEditorViewportConfiguration CreatorNativeDocumentEditor::_surfaceConfiguration()
{
    CreatorEditorViewportConfiguration base;
    base.richText = true;
    base.allowReplace = true;
    base.foldingEnabled = true;
    base.clipboard = _parameters.clipboard;
    base.findScopeLabel = _parameters.label;
    base.initialPosition = _parameters.initialPosition;
    // Pages keep their A4 proportions, so the platform's text scaling does not reach them.
    if (_session->viewportMemory().paperMode)
        base.textScale = 1.0;
    base.colors = CreatorEditorViewportColors::fromPalette(palette());
    base.onPaperLayoutError = [this](const QString &) { _handlePaperLayoutError(); };
    base.onMessage = [this](const QString &message) {
        SnackBarOverlay::of(this).showMessage(message, kSnackBarDuration);
    };
    base.onRequestLink = [this] { _editInlineStyle(); };
    base.onShowShortcuts = [this] { showCreatorEditorShortcuts(this); };
    // The surface may report the same state again; only a real change is worth a refresh.
    base.onTableCompositionChanged = [this](bool composing) {
        if (composing == _tableCompositionActive)
            return;
        _tableCompositionActive = composing;
        _refresh();
    };
    // Settled when the configuration is built, not when a callback runs. Both values are among the
    // surface's inputs, so a change in either brings a new configuration with the other callback.
    const bool tablesEditable = !_tableEditBusy && !_session->hasConflict();
    if (tablesEditable)
        base.onTableChanged = [this](int rowKey, const DocumentTable &source, const DocumentTable &table) {
            return _applyInlineTable(rowKey, source, table);
        };
    else
        base.onTableChanged = [](int, const DocumentTable &, const DocumentTable &) -> std::optional<QString> {
            return u"Belge şu anda değiştirilemiyor; hücre değişikliği uygulanmadı."_s;
        };
    // Left unset during a composition as well, so the surface then has no table editor to call.
    if (tablesEditable && !_isComposing())
        base.onEditTable = [this](int rowKey) { _editTable(rowKey); };
    CreatorEditorViewportConfiguration configuration = creatorEditorViewportConfigurationFor(*_session, base);
    // The answer found at construction is used for later configurations too, when the session's
    // own answer may have changed because of this surface.
    configuration.restoreSelection = _restoreInitialSelection;
    return configuration;
}

// Tells the nearest enclosing stack page which editor is now shown; outside such a page nothing
// happens.
void CreatorNativeDocumentEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (DocumentStackPage *page = DocumentStackPage::nearest(this))
        page->editorShown(*this);
}

void CreatorNativeDocumentEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change fades the palette over a few frames and sets the style sheet last, which
    // re-polishes every widget; the surface takes its colours once all of that has settled
    // rather than laying the document out again on every step.
    const bool themeChanged = event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
    if (!themeChanged || !_surface)
        return;
    if (!_paletteSettle) {
        _paletteSettle = new QTimer(this);
        _paletteSettle->setSingleShot(true);
        _paletteSettle->setInterval(kPaletteSettleMilliseconds);
        connect(_paletteSettle, &QTimer::timeout, this, [this] {
            // Every widget is polished once when it is first shown: only a change of colour lays
            // the document out again.
            if (_surface && _surface->configuration().colors != CreatorEditorViewportColors::fromPalette(palette()))
                _surface->setConfiguration(_surfaceConfiguration());
        });
    }
    // Starting a running timer begins its wait again: events at 0, 100 and 200 ms lead to one
    // timeout, at 450 ms.
    _paletteSettle->start();
}

void CreatorNativeDocumentEditor::_reconfigureSurface()
{
    if (!_surface)
        return;
    const SurfaceInputs inputs = _currentSurfaceInputs();
    if (inputs == _surfaceInputs)
        return;
    // Stored before the surface is configured: if that notifies back into _refresh(), the inputs
    // already match and the surface is not configured again from within.
    _surfaceInputs = inputs;
    _surface->setConfiguration(_surfaceConfiguration());
}

// Saves when the focus leaves the editor as a whole. Going from the text to a toolbar button stays
// inside and saves nothing, while a null `now` counts as outside.
void CreatorNativeDocumentEditor::_focusChanged(QWidget *old, QWidget *now)
{
    if (!_frozen && contains(this, old) && !contains(this, now))
        flush();
}

bool CreatorNativeDocumentEditor::_isComposing() const { return _controller().compositionIsActive(); }

// Unfinished table work can lie in two places, the session's draft store and the cells still open
// in the surface.
bool CreatorNativeDocumentEditor::_tablesArePending() const
{
    return _session->pendingTableDrafts().isNotEmpty() || (_surface && _surface->hasPendingTableChanges());
}

// Without a surface there is nothing to push out, hence true. False tells the caller to drop its
// save or change of view.
bool CreatorNativeDocumentEditor::_flushTableSurfaces() { return !_surface || _surface->flushTableEdits(); }

// One of the three signs is enough. The destructor uses this to leave the session to the
// transition instead of saving and closing it itself.
bool CreatorNativeDocumentEditor::_transitionInProgress() const
{
    return _transitionPause || _frozen || _controller().inputSuspended();
}

void CreatorNativeDocumentEditor::_takeKeyboard()
{
    if (_surface)
        _surface->requestKeyboard();
}

void CreatorNativeDocumentEditor::_handlePaperLayoutError()
{
    // Does nothing while table edits are pending or cannot be pushed out, so the surface is not
    // laid out anew over unfinished cells.
    if (!_session->viewportMemory().paperMode || _tablesArePending() || !_flushTableSurfaces())
        return;
    // The paper mode is one of the surface's inputs, so clearing it is what makes the next call
    // see a difference.
    _session->viewportMemory().paperMode = false;
    _reconfigureSurface();
    SnackBarOverlay::of(this).showMessage(u"A4 düzeni açılamadı; kesintisiz görünüme dönüldü."_s, kSnackBarDuration);
}

// Returns nothing when the change was applied, else the text that says why not. `source` is the
// table the cell edit started from: when the row's table no longer equals it, the edit is refused
// instead of overwriting the newer content.
std::optional<QString> CreatorNativeDocumentEditor::_applyInlineTable(int rowKey, const DocumentTable &source,
                                                                       const DocumentTable &table)
{
    EditorDocumentController &controller = _controller();
    if (controller.inputSuspended() || _tableEditBusy || _session->hasConflict() || controller.compositionIsActive())
        return u"Belge şu anda değiştirilemiyor; hücre değişikliği uygulanmadı."_s;
    // Looked up by local key, because a row's index shifts when rows are added or removed above
    // it.
    const auto row = std::find_if(controller.rows().begin(), controller.rows().end(),
                                  [rowKey](const EditorRow &candidate) { return candidate.localKey() == rowKey; });
    // The end test has to stand first, as the others read the row. The ids must match too, so an
    // edit cannot put a different table in this one's place.
    if (row == controller.rows().end() || !row->table() || !(*row->table() == source) || row->table()->id() != table.id())
        return u"Tablo değişti; güncel hücreyi yeniden seçin."_s;
    try {
        if (!controller.updateTable(rowKey, table))
            return u"Tablo değiştirilemedi; önceki içerik korundu."_s;
    } catch (const FormatError &) {
        return u"Bu değişiklik tablonun içerik sınırına uymuyor; uygulanmadı."_s;
    }
    return std::nullopt;
}

// Returns the function that ends the block, or an empty one while frozen, so test it before
// opening the dialog. This is a count, not a flag, because dialogs may overlap: with two open and
// one closed it stands at 1, and flush() still refuses.
std::function<void()> CreatorNativeDocumentEditor::_enterBlockingDialog()
{
    if (_frozen)
        return {};
    ++_blockingDialogCount;
    _refresh();
    // Shared among copies of the returned function, so calling several of them, or one twice,
    // lowers the count once.
    auto released = std::make_shared<bool>(false);
    return [alive = QPointer(this), released] {
        if (std::exchange(*released, true) || !alive)
            return;
        --alive->_blockingDialogCount;
        alive->_refresh();
    };
}

// Notes the controller, its revision, the selection and the input capability at one moment;
// _blockTargetIsCurrent later compares them with the present state.
CreatorNativeDocumentEditor::Target CreatorNativeDocumentEditor::_captureTarget() const
{
    EditorDocumentController &controller = _controller();
    return {&controller, controller.revision(), controller.value().selection, controller.captureInputCapability()};
}

bool CreatorNativeDocumentEditor::_blockTargetIsCurrent(const Target &target) const
{
    EditorDocumentController &controller = _controller();
    // Only the addresses are compared, before anything else. The captured controller may no longer
    // exist, so it is never read through the target.
    if (target.controller != &controller)
        return false;
    // A captured capability alone decides about input; without one, input must simply not be
    // suspended.
    if (target.capability ? !target.capability->isCurrentFor(controller) : controller.inputSuspended())
        return false;
    // A target taken at revision 7 is out of date at revision 8, even if the selection looks the
    // same, because its offsets may point at other text.
    return !controller.compositionIsActive() && controller.revision() == target.revision &&
           target.selection.isValid() && controller.value().selection == target.selection;
}

// For actions that a conflict rules out in addition to an outdated target.
bool CreatorNativeDocumentEditor::_tableTargetIsCurrent(const Target &target) const
{
    return _blockTargetIsCurrent(target) && !_session->hasConflict();
}

// Not a silent test: a failure also shows the user a message, so ask once per action.
bool CreatorNativeDocumentEditor::_styleTargetIsCurrent(const Target &target)
{
    if (_blockTargetIsCurrent(target))
        return true;
    SnackBarOverlay::of(this).showMessage(u"Belge veya seçim değişti; biçim uygulanmadı. Metni yeniden seçin."_s,
                                          kSnackBarDuration);
    return false;
}

void CreatorNativeDocumentEditor::_runTextFormatting(const std::function<void(EditorDocumentController &)> &action,
                                                     bool requiresSelectedText,
                                                     const std::optional<EditorInputCapability> &capability)
{
    EditorDocumentController &controller = _controller();
    // Asked before and after the action. The address test notices that the session has moved to
    // another controller in the meantime, in which case the reference taken above must not be used
    // further.
    const auto mayChange = [&] {
        if (&controller != &_controller() || controller.compositionIsActive())
            return false;
        return capability ? capability->isCurrentFor(controller) : !controller.inputSuspended();
    };
    if (!mayChange())
        return;
    const EditorTextSelection selection = controller.value().selection;
    if (!selection.isValid() || (requiresSelectedText && selection.isCollapsed()))
        return;
    action(controller);
    if (!mayChange())
        return;
    // An action may move the selection. It is put back so that a second format hits the same text.
    if (controller.value().selection != selection)
        controller.setSelection(selection);
    _takeKeyboard();
}

// Gives the text the keyboard again and scrolls to the caret's row, unless input is suspended or
// the given capability has lapsed.
void CreatorNativeDocumentEditor::_refocusBlocks(const std::optional<EditorInputCapability> &capability)
{
    EditorDocumentController &controller = _controller();
    if (capability ? !capability->isCurrentFor(controller) : controller.inputSuspended())
        return;
    _takeKeyboard();
    if (_surface)
        _surface->scrollToRow(controller.rowAtOffset(controller.value().selection.extentOffset));
}

void CreatorNativeDocumentEditor::_reload()
{
    const EditorInputCapability capability = _controller().captureInputCapability();
    if (!capability.isCurrent())
        return;
    // The host reloads a note pane in its own way, so no question is asked here and no dialog is
    // counted.
    if (_parameters.notePane) {
        if (_parameters.onReload)
            _parameters.onReload();
        return;
    }
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    // The pointer and the revision are kept for comparison. After the dialog the controller is
    // read only once its address has been found equal to the present one.
    EditorDocumentController *controller = &_controller();
    const int revision = controller->revision();
    showTaskConfirmation(
        this,
        {u"creator-reload"_s, u"Güncel belgeyi yükle"_s,
         u"Kaydedilmemiş yerel değişiklikler bırakılacak. Gerekiyorsa önce metni kopyalayın."_s,
         u"Güncel belgeyi yükle"_s},
        [alive = QPointer(this), release, capability, controller, revision](bool confirmed) {
            // Comes before the tests, whatever the answer was; otherwise the count would stay up
            // and flush() would refuse from then on.
            release();
            // The user agreed to drop the changes that were there when the question was asked. If
            // the document has moved on behind the dialog, nothing is dropped.
            if (!confirmed || !alive || &alive->_controller() != controller || controller->revision() != revision ||
                !capability.isCurrentFor(*controller))
                return;
            // The host may first keep a copy of what is about to go; its false calls the reload
            // off.
            if (alive->_parameters.keepBeforeReload && !alive->_parameters.keepBeforeReload())
                return;
            // Discarding is an ability of this one session type; for another the cast gives null
            // and nothing happens.
            if (auto *session = dynamic_cast<CreatorNativeDocumentSession *>(alive->_session))
                session->discardAndReload();
        });
}

} // namespace orvel
