/*
 * Builds the workspace's widgets once and afterwards brings them in line with its state.
 * _buildFrame() creates the header, the toolbar, two message lines and a stack of three pages;
 * _refresh() then sets texts, visibility and enabled state from the members and ends by rebuilding
 * the columns. The columns ask _buildColumn() for an editor per index, whose callbacks lead back
 * into the sessions, the stored layout and the remembered view positions. Callbacks held outside
 * Qt connections test _alive before touching the workspace, and those of an editor also compare
 * _generation.
 */
#include "features/creator/creator_document_workspace.h"

#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/busy_circle.h"
#include "features/shared/creator_column_count_picker.h"
#include "features/shared/creator_native_document_editor.h"
#include "features/shared/creator_resizable_columns.h"
#include "services/recovery/document_recovery_journal.h"
#include "ui/platform/desktop_url_launcher.h"
#include "ui/theme/orvel_theme.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

// Must run before _refresh(), which uses these widgets without null checks. Nothing here depends
// on whether a document is loaded.
void CreatorDocumentWorkspace::_buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kWorkspaceMargin, 12, kWorkspaceMargin, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    _back = new QPushButton(u"←"_s, this);
    _back->setObjectName(u"creator-document-back"_s);
    _back->setFlat(true);
    _back->setToolTip(u"Geri"_s);
    _back->setAccessibleName(u"Geri"_s);
    // The stack is looked up at the click, so the button follows the workspace wherever it is
    // placed by then.
    connect(_back, &QPushButton::clicked, this, [this] {
        if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this))
            stack->maybePop();
    });
    header->addWidget(_back);
    auto *title = new QLabel(_parameters.title, this);
    title->setObjectName(u"creator-document-title"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    column->addLayout(header);

    _toolbar = new QWidget(this);
    _toolbar->setObjectName(u"creator-document-workspace-toolbar"_s);
    auto *tools = new QHBoxLayout(_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    // The picker takes a plain function, which Qt doesn't disconnect when the workspace dies as it
    // does for connections with this as context. The weak token takes over that role.
    const std::weak_ptr<int> alive = _alive;
    _countPicker = new CreatorColumnCountPicker(1, [this, alive](int count) {
        if (!alive.expired())
            setColumnCount(count);
    }, _toolbar);
    _countPicker->setObjectName(u"creator-column-count-picker"_s);
    tools->addWidget(_countPicker);
    _activeLabel = new QLabel(_toolbar);
    _activeLabel->setObjectName(u"creator-document-active-column"_s);
    tools->addWidget(_activeLabel);
    _export = new QPushButton(u"Dışa aktar"_s, _toolbar);
    _export->setObjectName(u"creator-document-export-open"_s);
    connect(_export, &QPushButton::clicked, this, [this] { showExport(); });
    tools->addWidget(_export);
    _history = new QPushButton(u"Kurtarma ve geçmiş"_s, _toolbar);
    _history->setObjectName(u"creator-document-recovery-open"_s);
    connect(_history, &QPushButton::clicked, this, [this] { showRecoveryHistory(); });
    tools->addWidget(_history);
    tools->addStretch(1);
    column->addWidget(_toolbar);

    _recoveryLine = new QWidget(this);
    _recoveryLine->setObjectName(u"creator-document-recovery-line"_s);
    auto *recoveryRow = new QHBoxLayout(_recoveryLine);
    recoveryRow->setContentsMargins(0, 0, 0, 0);
    _recoveryText = new QLabel(_recoveryLine);
    _recoveryText->setObjectName(u"creator-document-recovery-message"_s);
    _recoveryText->setWordWrap(true);
    recoveryRow->addWidget(_recoveryText, 1);
    _recoveryAction = new QPushButton(_recoveryLine);
    _recoveryAction->setObjectName(u"creator-document-recovery-action"_s);
    // Chooses by the same two conditions that give the button its text in _refreshRecoveryLine().
    // Change both together, or "Yeniden dene" could open the history instead of retrying.
    connect(_recoveryAction, &QPushButton::clicked, this, [this] {
        if (_recoveryMessage || (_recoveryJournal && _recoveryJournal->errorMessage()))
            retryRecovery();
        else
            showRecoveryHistory();
    });
    recoveryRow->addWidget(_recoveryAction, 0, Qt::AlignTop);
    column->addWidget(_recoveryLine);

    _layoutLine = new QWidget(this);
    _layoutLine->setObjectName(u"creator-document-layout-error"_s);
    auto *line = new QHBoxLayout(_layoutLine);
    line->setContentsMargins(0, 0, 0, 0);
    _layoutText = new QLabel(_layoutLine);
    _layoutText->setObjectName(u"creator-document-layout-message"_s);
    _layoutText->setWordWrap(true);
    QPalette errorPalette = _layoutText->palette();
    errorPalette.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _layoutText->setPalette(errorPalette);
    line->addWidget(_layoutText, 1);
    auto *reload = new QPushButton(u"Düzeni yükle"_s, _layoutLine);
    reload->setObjectName(u"creator-document-layout-reload"_s);
    connect(reload, &QPushButton::clicked, this, [this] { reloadLayout(); });
    line->addWidget(reload, 0, Qt::AlignTop);
    column->addWidget(_layoutLine);

    // The order of the pages matters: _refresh() selects progress as index 0 and the retry button
    // as index 1.
    _body = new QStackedWidget(this);
    auto *progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _loadRetry = new QPushButton;
    _loadRetry->setObjectName(u"creator-document-load-retry"_s);
    _loadRetry->setFlat(true);
    connect(_loadRetry, &QPushButton::clicked, this, [this] { _initialize(); });
    auto *retryBox = new QWidget;
    auto *retryLayout = new QVBoxLayout(retryBox);
    retryLayout->addWidget(_loadRetry, 0, Qt::AlignCenter);
    _columnsHost = new QWidget;
    auto *hostLayout = new QVBoxLayout(_columnsHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(progress);
    _body->addWidget(retryBox);
    _body->addWidget(_columnsHost);
    column->addWidget(_body, 1);
}

// Safe to repeat after a state change, as it derives what it shows from the members alone. Without
// sessions the toolbar is hidden and the stack shows either the load error or the progress circle.
void CreatorDocumentWorkspace::_refresh()
{
    const WorkspacePageStack *stack = WorkspacePageStack::nearest(this);
    _back->setVisible(stack && stack->canPop());
    const int count = _sessions ? _sessions->document().count() : 0;
    _toolbar->setVisible(_sessions != nullptr);
    // Without sessions count is 0, while the picker is kept at 1 or more, matching the value it
    // was built with.
    _countPicker->setCount(std::max(count, 1));
    _countPicker->setEnabled(!_busy && !_frozen);
    _export->setEnabled(!_busy && !_frozen);
    _history->setVisible(_hasRecovery());
    _history->setEnabled(!_busy && !_frozen);
    _refreshRecoveryLine();
    _activeLabel->setVisible(count > 1);
    // _activeColumn counts from zero and the label from one: 0 reads "Aktif: 1. sütun".
    _activeLabel->setText(u"Aktif: "_s + QString::number(_activeColumn + 1) + u". sütun"_s);
    _layoutLine->setVisible(_layoutMessage.has_value());
    _layoutText->setText(_layoutMessage.value_or(QString()));
    // Sessions come first, so a leftover load error can't cover an open document. With neither,
    // loading counts as still under way.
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

void CreatorDocumentWorkspace::_refreshRecoveryLine()
{
    const std::optional<QString> journalError =
        _recoveryJournal ? _recoveryJournal->errorMessage() : std::optional<QString>();
    // Either source makes the line an error, and the workspace's own message is shown ahead of the
    // journal's. With no error and 3 drafts the line counts the drafts and offers "İncele"; with
    // no error and 0 drafts it is hidden.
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
    // Unlike the toolbar's buttons, this one stays enabled while the workspace is busy; freezing
    // alone disables it.
    _recoveryAction->setEnabled(!_frozen);
}

// Keeps one columns widget for as long as sessions exist and passes it new configurations; it is
// created again only after the sessions have gone.
void CreatorDocumentWorkspace::_rebuildColumns()
{
    if (!_sessions) {
        if (_columns) {
            _columns->hide();
            // Hidden at once but deleted later, as the call may come from a handler still running
            // inside the columns. Clearing the pointer makes the next rebuild with sessions create
            // a new widget.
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
    // The first configuration goes in through the constructor together with the callbacks. Later
    // ones replace just the configuration, so the callbacks must read current members instead of
    // values captured here.
    if (!_columns) {
        const std::weak_ptr<int> alive = _alive;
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
        _columns->setConfiguration(configuration);
    }
    // While busy or frozen the columns take neither pointer nor focus.
    _columns->setEnabled(!_busy && !_frozen);
}

// Makes the editor for one column, wired to that column's session. The parameters are filled
// completely before they are moved into the editor.
QWidget *CreatorDocumentWorkspace::_buildColumn(int index)
{
    // A frozen workspace opens no session: the transition pauses exactly the ones it found.
    if (!_sessions || index >= _sessions->document().count() || (_frozen && !_sessions->peek(index)))
        return new QWidget;
    CreatorColumnDocument &document = _sessions->document();
    const std::weak_ptr<int> alive = _alive;
    // Captured by value to mark which generation the editor belongs to. Once _generation moves on,
    // callbacks of an older editor no longer match and can't write into the column that now has
    // the same index.
    const int generation = _generation;
    CreatorNativeDocumentEditorParameters parameters;
    parameters.tasks = document.columns(index);
    parameters.taskSeconds = _parameters.taskSeconds;
    parameters.saveTasks = [this, alive, generation, index](const QList<CreatorIdeaDocumentBlock> &blocks,
                                                             const QList<CreatorIdeaTask> &expected) {
        // Throws instead of returning, because a returned list would pass for the saved tasks. The
        // token is tested before _generation, which is a member of the workspace.
        if (alive.expired() || generation != _generation || !_sessions)
            throw StateError(u"Editor workspace is closed."_s);
        QList<CreatorIdeaTask> saved = _sessions->document().saveColumn(index, blocks, expected);
        // The layout is persisted after the column is saved; if saveColumn() throws, this step is
        // skipped.
        _persistLayout();
        return saved;
    };
    parameters.clipboard = _clipboard.get();
    // The label counts from one and the object name below from zero: index 0 gives "1. sütun" and
    // "creator-column-editor-0".
    parameters.label = QString::number(index + 1) + u". sütun"_s;
    // Positions are kept by column index outside the editor, so a rebuilt editor opens where the
    // previous one for that column stood. Without an entry the default position remains.
    if (const auto stored = _viewPositions.find(index); stored != _viewPositions.end())
        parameters.initialPosition = stored->second;
    parameters.linkLauncher = _linkLauncher.get();
    parameters.session = &_sessions->at(index);
    parameters.onViewPositionChanged = [this, alive, generation, index](const EditorViewPosition &position) {
        // A late report from an old editor is dropped silently, as no caller needs a result here;
        // letting it through would overwrite the position of the current editor.
        if (!alive.expired() && generation == _generation)
            _viewPositions.insert_or_assign(index, position);
    };
    auto *editor = new CreatorNativeDocumentEditor(std::move(parameters));
    editor->setObjectName(u"creator-column-editor-"_s + QString::number(index));
    // A rebuild of the same column replaces the earlier entry, so the map points at the latest
    // editor.
    _paneKeys[index] = editor;
    return editor;
}

} // namespace orvel
