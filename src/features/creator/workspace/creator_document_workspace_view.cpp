/*
 * Builds the workspace's widgets once and afterwards brings them in line with its state through
 * _refresh, which ends by updating the columns. A column gets its editor at once, or, while the
 * opening builds stepwise, first a placeholder: workers then prepare the missing sessions and the
 * window's thread makes one editor per event loop turn, the active column first. Work that
 * finishes later checks the _alive token, and where it belongs to one document also _generation,
 * before it touches the workspace.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "core/utils/worker_pool.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "services/recovery/document_recovery_journal.h"
#include "ui/platform/after_pending_repaints.h"
#include "ui/platform/desktop_url_launcher.h"
#include "ui/theme/orvel_theme.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Holds one editor at the full height, as wide as the column up to the editor's maximum
// width, centred. While the opening has not built the editor yet, a busy circle holds its place.
class CentredEditor final : public QWidget {
public:
    // _editor is never null: a plain widget carrying the circle stands in from the start, so the
    // size hints and _place need no check.
    CentredEditor() : _editor(new QWidget(this))
    {
        auto *waiting = new QVBoxLayout(_editor);
        waiting->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    }

    // The editor, made with this wrapper as its parent, takes the busy circle's place.
    void setEditor(QWidget *editor)
    {
        // The member points at the new editor before the old widget is deleted, so nothing that
        // runs during the deletion can reach the dead one through it.
        delete std::exchange(_editor, editor);
        _place();
        // Qt leaves a child hidden when it is added to a parent that is already visible.
        editor->show();
        // The size hints come from the new editor from here on, so the surrounding layout has to
        // ask for them again.
        updateGeometry();
    }

    QSize sizeHint() const override { return _editor->sizeHint(); }
    QSize minimumSizeHint() const override { return _editor->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        _place();
    }
    bool event(QEvent *event) override
    {
        // A new maximum width of the editor arrives as a layout request.
        if (event->type() == QEvent::LayoutRequest)
            _place();
        return QWidget::event(event);
    }

private:
    // With a column 1000 wide and an editor limited to 700, the editor gets width 700 at x = (1000
    // - 700) / 2 = 150. Without a narrower limit it fills the column at x = 0.
    void _place()
    {
        const int width = std::min(this->width(), _editor->maximumWidth());
        _editor->setGeometry((this->width() - width) / 2, 0, width, height());
    }

    QWidget *_editor;
};

// Tells of every mouse press on the watched widget and lets the widget handle it as usual.
class PressWatcher final : public QObject {
public:
    // The watched widget is the parent, so the watcher needs no owner of its own and goes away
    // together with that widget.
    PressWatcher(QWidget *watched, std::function<void()> pressed) : QObject(watched), _pressed(std::move(pressed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The second press of a double click arrives as MouseButtonDblClick and is not reported.
        if (event->type() == QEvent::MouseButtonPress)
            _pressed();
        // The base filter returns false, which lets the event travel on to the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _pressed;
};

} // namespace

// Has to run before the first _refresh, which uses the widgets made here without checking them for
// null. The message lines get their visibility there, not here.
void CreatorDocumentWorkspace::_buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kWorkspaceMargin, 12, kWorkspaceMargin, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    _back = makeBackButton(u"creator-document-back"_s);
    header->addWidget(_back);
    auto *title = new QLabel(_parameters.title, this);
    title->setObjectName(u"creator-document-title"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    if (!_parameters.showsTitle)
        title->hide();
    column->addLayout(header);

    _buildToolbars(*column);

    // Makes one hideable row of wrapped text and a button. The label and the button come back
    // through the reference parameters, so a caller can keep them in members or, for a button
    // whose text never changes, in a local variable.
    const auto messageLine = [this, column](const QString &key, const QString &textKey, const QString &buttonKey,
                                            QLabel *&text, QPushButton *&button) {
        auto *line = new QWidget(this);
        line->setObjectName(key);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        text = new QLabel(line);
        text->setObjectName(textKey);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        button = new QPushButton(line);
        button->setObjectName(buttonKey);
        row->addWidget(button, 0, Qt::AlignTop);
        column->addWidget(line);
        return line;
    };
    _recoveryLine = messageLine(u"creator-document-recovery-line"_s, u"creator-document-recovery-message"_s,
                                u"creator-document-recovery-action"_s, _recoveryText, _recoveryAction);
    // The choice is made at the moment of the click, by the same two conditions that
    // _refreshRecoveryLine uses to label the button, so retry and review match what the button
    // says.
    connect(_recoveryAction, &QPushButton::clicked, this, [this] {
        if (_recoveryMessage || (_recoveryJournal && _recoveryJournal->errorMessage()))
            retryRecovery();
        else
            showRecoveryHistory();
    });

    QPushButton *goToColumn = nullptr;
    _hiddenColumnLine = messageLine(u"creator-hidden-column-save-error"_s, u"creator-hidden-column-save-message"_s,
                                    u"creator-hidden-column-go"_s, _hiddenColumnText, goToColumn);
    goToColumn->setText(u"Sütuna git"_s);
    connect(goToColumn, &QPushButton::clicked, this, [this] {
        // The search is repeated here because the errors may have changed since the line was
        // shown. A column that the document no longer has is ignored.
        const auto hidden = std::find_if(_columnSaveErrors.begin(), _columnSaveErrors.end(),
                                         [this](const auto &error) { return error.first != _activeColumn; });
        if (hidden == _columnSaveErrors.end() || !_sessions || hidden->first >= _sessions->document().count())
            return;
        _activeColumn = hidden->first;
        // _rebuildColumns hands this number to the columns with the configuration; raising it sets
        // this request apart from the one before, even for the same column.
        ++_revealRequest;
        _refresh();
    });

    QPushButton *reload = nullptr;
    _layoutLine = messageLine(u"creator-document-layout-error"_s, u"creator-document-layout-message"_s,
                              u"creator-document-layout-reload"_s, _layoutText, reload);
    // Copied from one label and given to both, so the layout and hidden column messages share the
    // theme's error colour.
    QPalette errorPalette = _layoutText->palette();
    errorPalette.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _layoutText->setPalette(errorPalette);
    _hiddenColumnText->setPalette(errorPalette);
    reload->setText(u"Düzeni yükle"_s);
    connect(reload, &QPushButton::clicked, this, [this] { reloadLayout(); });

    _body = new QStackedWidget(this);
    auto *progress = new QWidget;
    progress->setObjectName(u"creator-document-progress"_s);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _loadRetry = new QPushButton;
    _loadRetry->setObjectName(u"creator-document-load-retry"_s);
    _loadRetry->setFlat(true);
    connect(_loadRetry, &QPushButton::clicked, this, [this] { _open(); });
    auto *retryBox = new QWidget;
    auto *retryLayout = new QVBoxLayout(retryBox);
    retryLayout->addWidget(_loadRetry, 0, Qt::AlignCenter);
    _columnsHost = new QWidget;
    auto *hostLayout = new QVBoxLayout(_columnsHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The order matters: _refresh selects the progress page as index 0 and the retry page as index
    // 1.
    _body->addWidget(progress);
    _body->addWidget(retryBox);
    _body->addWidget(_columnsHost);
    column->addWidget(_body, 1);
}

// Derives everything visible from the current members, so code that changes the state calls this
// afterwards instead of touching single widgets. Calling it again without a change is harmless.
void CreatorDocumentWorkspace::_refresh()
{
    const WorkspacePageStack *stack = WorkspacePageStack::nearest(this);
    _back->setVisible(_parameters.showsTitle && stack && stack->canPop());
    _refreshToolbars();
    _refreshRecoveryLine();
    // An error of the active column is left out here. For a failed column with index 2 the line
    // reads "3. sütun · " followed by its message, since indexes count from zero.
    const auto hidden = std::find_if(_columnSaveErrors.begin(), _columnSaveErrors.end(),
                                     [this](const auto &error) { return error.first != _activeColumn; });
    _hiddenColumnLine->setVisible(hidden != _columnSaveErrors.end());
    if (hidden != _columnSaveErrors.end())
        _hiddenColumnText->setText(QString::number(hidden->first + 1) + u". sütun · "_s + hidden->second);
    _layoutLine->setVisible(_layoutMessage.has_value());
    _layoutText->setText(_layoutMessage.value_or(QString()));
    // Open sessions win over a load error, so the retry page appears only while there is no
    // document to show. With neither, the opening is still under way and the circle stays.
    if (_sessions) {
        _body->setCurrentWidget(_columnsHost);
    } else if (_loadError) {
        _loadRetry->setText(*_loadError);
        _body->setCurrentIndex(1);
    } else {
        _body->setCurrentIndex(0);
    }
    _rebuildColumns();
}

// A failure takes precedence over the draft count, and the workspace's own message over the
// journal's. With two drafts and no failure the line offers a review; with a failure it appears
// even at zero drafts and offers a retry. Without recovery it stays hidden in every case.
void CreatorDocumentWorkspace::_refreshRecoveryLine()
{
    const std::optional<QString> journalError =
        _recoveryJournal ? _recoveryJournal->errorMessage() : std::optional<QString>();
    const bool failed = _recoveryMessage || journalError;
    _recoveryLine->setVisible(_hasRecovery() && (failed || _recoverableDraftCount > 0));
    if (_recoveryMessage)
        _recoveryText->setText(*_recoveryMessage);
    else if (journalError)
        _recoveryText->setText(*journalError);
    else
        _recoveryText->setText(u"Bu cihazda "_s + QString::number(_recoverableDraftCount)
                               + u" kurtarılabilir taslak var."_s);
    _recoveryAction->setText(failed ? u"Yeniden dene"_s : u"İncele"_s);
    _recoveryAction->setEnabled(!_frozen);
}

void CreatorDocumentWorkspace::_rebuildColumns()
{
    // Without sessions the old columns are hidden at once but destroyed only back in the event
    // loop, so a call that comes from one of their own widgets does not delete its sender.
    // Clearing the pointer makes the next call with sessions create new ones.
    if (!_sessions) {
        if (_columns) {
            _columns->hide();
            _columns->deleteLater();
            _columns = nullptr;
        }
        return;
    }
    const CreatorResizableColumns::Configuration configuration{
        .columnCount = _sessions->document().count(),
        .weights = _columnWeights,
        .activeColumn = _activeColumn,
        .revealRequest = _revealRequest,
    };
    if (!_columns) {
        const std::weak_ptr<int> alive = _alive;
        // The two reporting callbacks check the token first, as they may arrive when the workspace
        // can no longer be used.
        _columns = new CreatorResizableColumns(
            configuration, [this](int index) { return _buildColumn(index); },
            [this, alive](const QList<double> &weights) {
                if (!alive.expired())
                    setColumnWeights(weights);
            },
            [this, alive](int index) {
                if (!alive.expired())
                    selectActiveColumn(index);
            },
            _columnsHost);
        _columns->setObjectName(u"creator-document-columns"_s);
        _columnsHost->layout()->addWidget(_columns);
    } else {
        // The widget is kept and only reconfigured, so a refresh does not by itself throw away the
        // editors inside.
        _columns->setConfiguration(configuration);
    }
    // While busy or frozen the columns take neither pointer nor focus.
    _columns->setEnabled(!_busy && !_frozen);
}

// Called by the columns whenever they need the content of one place. An index outside the document
// gets an empty widget, since a widget has to be returned in every case.
QWidget *CreatorDocumentWorkspace::_buildColumn(int index)
{
    _awaitingColumns = false;
    // A frozen workspace opens no session: the transition pauses exactly the ones it found.
    if (!_sessions || index >= _sessions->document().count() || (_frozen && !_sessions->peek(index)))
        return new QWidget;
    // The writing view narrows the editor; the column keeps its width.
    auto *wrapper = new CentredEditor;
    wrapper->setObjectName(u"creator-editor-width-wrapper-"_s + QString::number(index));
    // Stepwise, the wrapper is returned with its busy circle and noted as unbuilt; a newer wrapper
    // for the same index replaces the older entry. Otherwise the session and the editor are made
    // before this returns.
    if (_buildsStepwise) {
        // A long column's session and editor take a frame of their own.
        _unbuiltColumns.insert_or_assign(index, wrapper);
        _scheduleColumnBuild();
    } else {
        wrapper->setEditor(_buildEditor(index, wrapper));
    }
    return wrapper;
}

// However many columns ask before the timer fires, one build step runs. The zero timeout goes
// through the event loop, so input and painting get their turn between two editors.
void CreatorDocumentWorkspace::_scheduleColumnBuild()
{
    if (std::exchange(_columnBuildScheduled, true))
        return;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // Cleared before the step, because the step itself may have to schedule the next one.
        _columnBuildScheduled = false;
        _buildNextColumn();
    });
}

// One step of the stepwise opening: it drops places no longer needed, adopts finished sessions,
// requests the missing ones and builds at most one editor. With three columns, index 1 active and
// all sessions ready, column 1 is built first and the others in later steps.
void CreatorDocumentWorkspace::_buildNextColumn()
{
    // A place the columns let go of (an arrangement change, a column scrolled away, a rebuild)
    // needs no editor.
    std::erase_if(_unbuiltColumns, [this](const auto &entry) {
        // The widget pointer turns null when the columns destroy the place. Without sessions this
        // removes every entry, which is why the code below may use _sessions inside its loops
        // without a check.
        return !entry.second || !entry.second->parent() || !_sessions || entry.first >= _sessions->document().count();
    });
    // Reading a long column's blocks into its controller would hold the window: the opening made
    // the first columns' sessions ahead, the workers make every other missing one side by side,
    // and each column's editor follows once its session is there.
    for (const auto &[index, place] : _unbuiltColumns)
        if (const auto prepared = _preparedSessions.find(index);
            prepared != _preparedSessions.end() && !_sessions->peek(index)) {
            // Only for a column that has no session yet; one that is already open is not replaced
            // by the prepared state.
            _sessions->open(index, std::move(prepared->second));
            _preparedSessions.erase(prepared);
        }
    // Asked for ahead of the loop so that the active column's job is queued first. The loop may
    // ask for it again, which _prepareSession ignores.
    const auto active = _unbuiltColumns.find(_activeColumn);
    if (active != _unbuiltColumns.end() && !_sessions->peek(active->first))
        _prepareSession(active->first);
    for (const auto &[index, place] : _unbuiltColumns)
        if (!_sessions->peek(index))
            _prepareSession(index);
    // The active column goes first if its session is there; otherwise any column that is ready is
    // built rather than waiting for it.
    auto next = active != _unbuiltColumns.end() && _sessions->peek(active->first)
                    ? active
                    : std::find_if(_unbuiltColumns.begin(), _unbuiltColumns.end(),
                                   [this](const auto &entry) { return _sessions->peek(entry.first) != nullptr; });
    if (next != _unbuiltColumns.end()) {
        // The cast holds because _buildColumn puts nothing but CentredEditor wrappers into this
        // map. Wrapper and index are copied out because erasing the entry invalidates the
        // iterator.
        auto *wrapper = static_cast<CentredEditor *>(next->second.data());
        const int index = next->first;
        _unbuiltColumns.erase(next);
        wrapper->setEditor(_buildEditor(index, wrapper));
    }
    if (!_unbuiltColumns.empty()) {
        // A column still waiting for its session is built when the session's answer arrives.
        if (std::ranges::any_of(_unbuiltColumns, [this](const auto &entry) { return _sessions->peek(entry.first); }))
            _scheduleColumnBuild();
        return;
    }
    // Reached when no place is waiting any more. From now on _buildColumn makes editors directly,
    // and prepared sessions nobody needed are discarded. _columnsShown is left until the last
    // editor has had its chance to be painted.
    _buildsStepwise = false;
    _preparedSessions.clear();
    _showingColumns = true;
    runAfterPendingRepaints(this, [this] { _columnsShown(); });
}

// Reads one column's opening on a worker and opens the session from it back on this thread. The
// shared optional carries the result across; it is filled whenever the job ends without an
// exception.
void CreatorDocumentWorkspace::_prepareSession(int index)
{
    // A column whose preparation is already running is not started a second time.
    if (!_preparingSessions.insert(index).second)
        return;
    const std::weak_ptr<int> alive = _alive;
    const int generation = _generation;
    auto opening = std::make_shared<std::optional<CreatorNativeDocumentSession::Opening>>();
    // preparation(index) is called here, while the job is being made, so the worker runs only the
    // returned function and never reaches for _sessions.
    _workers->run([prepare = _sessions->preparation(index), opening] { opening->emplace(prepare()); },
                  [this, alive, generation, index, opening](const std::exception_ptr &failure) {
                      // An answer that belongs to an earlier generation must not open a session in
                      // the present document.
                      if (alive.expired() || generation != _generation)
                          return;
                      _preparingSessions.erase(index);
                      // The document may have been closed or have lost this column while the
                      // worker was reading.
                      if (_sessions && index < _sessions->document().count()) {
                          // What failed on the worker fails here again, as an opening on this thread would.
                          if (failure)
                              _sessions->at(index);
                          else
                              _sessions->open(index, std::move(**opening));
                      }
                      // Needed even when nothing was opened: the next step removes places that are
                      // gone and goes on with the rest.
                      _scheduleColumnBuild();
                  },
                  this);
}

// Needs open sessions. The editor's callbacks carry the generation of this moment, so an editor
// that outlives a rebuild can neither save into the new document nor overwrite its view positions.
QWidget *CreatorDocumentWorkspace::_buildEditor(int index, QWidget *wrapper)
{
    CreatorColumnDocument &document = _sessions->document();
    const std::weak_ptr<int> alive = _alive;
    const int generation = _generation;
    CreatorNativeDocumentEditorParameters parameters;
    parameters.tasks = document.columns(index);
    parameters.taskSeconds = _parameters.taskSeconds;
    parameters.runningTaskId = _parameters.runningTaskId;
    parameters.onToggleTaskTimer = _parameters.onToggleTaskTimer;
    // A late call throws instead of returning a list, because a returned list would tell the
    // editor that its text was stored.
    parameters.saveTasks = [this, alive, generation, index](const QList<CreatorIdeaDocumentBlock> &blocks,
                                                             const QList<CreatorIdeaTask> &expected) {
        if (alive.expired() || generation != _generation || !_sessions)
            throw StateError(u"Editor workspace is closed."_s);
        // Saves still running are settled before this one writes the column. The layout follows
        // only after saveColumn has returned, so a save that throws leaves it unwritten.
        _sessions->settleRunningSaves();
        QList<CreatorIdeaTask> saved = _sessions->document().saveColumn(index, blocks, expected);
        _persistLayout();
        return saved;
    };
    parameters.clipboard = _clipboard.get();
    parameters.label = QString::number(index + 1) + u". sütun"_s;
    // Positions are kept per column index by the callback below, so an editor built again for the
    // same column starts where the last one stood.
    if (const auto stored = _viewPositions.find(index); stored != _viewPositions.end())
        parameters.initialPosition = stored->second;
    parameters.linkLauncher = _linkLauncher.get();
    // When building directly, this is where the session is opened on the window's thread;
    // stepwise, _buildNextColumn has already made sure that it exists.
    parameters.session = &_sessions->at(index);
    parameters.countWorker = _onWorkersOnceShown();
    // A stale editor gets false, meaning that its text was not kept.
    parameters.keepBeforeReload = [this, alive, generation] {
        return !alive.expired() && generation == _generation && _keepTextBeforeReload();
    };
    parameters.onViewPositionChanged = [this, alive, generation, index](const EditorViewPosition &position) {
        if (!alive.expired() && generation == _generation)
            _viewPositions.insert_or_assign(index, position);
    };
    // Made inside its wrapper, the editor's widgets take their style once, as they are made.
    auto *editor = new CreatorNativeDocumentEditor(std::move(parameters), wrapper);
    editor->setObjectName(u"creator-column-editor-"_s + QString::number(index));
    // A click into a column makes it the active one at once; unlike a tab it stores nothing first.
    new PressWatcher(editor->surface(), [this, alive, generation, index] {
        if (alive.expired() || generation != _generation || index == _activeColumn || _frozen || _busy)
            return;
        // Put off to the next event loop turn, so the editor handles the press before _refresh
        // changes the columns around it. The document may change in between, hence the second
        // check of generation and index.
        QTimer::singleShot(0, this, [this, alive, generation, index] {
            if (alive.expired() || generation != _generation || !_sessions || index >= _sessions->document().count())
                return;
            _activeColumn = index;
            _refresh();
        });
    });
    // CentredEditor reads this limit when it places the editor: writing mode gives a centred
    // strip, QWIDGETSIZE_MAX the whole column.
    editor->setMaximumWidth(_writingMode ? kWritingWidth : QWIDGETSIZE_MAX);
    _paneKeys[index] = editor;
    // What the column's first save and the stored lists that come back are compared with is
    // made behind the shown column, not by them on the window's thread.
    _onWorkersOnceShown()(_sessions->at(index).baselineWarmup(), [] {});
    return editor;
}

} // namespace orvel
