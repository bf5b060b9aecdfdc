/*
 * Builds the template editor page and keeps its content saved. An edit reaches _contentChanged,
 * which compares a cheap change token with the last one and, if it differs, raises
 * _changeGeneration and schedules an autosave. Autosave, flush and retry go through _ensureDrain,
 * whose loop calls _onSave until _savedGeneration has caught up or a save fails; the destructor
 * makes a last attempt of its own. Equal counters mean that nothing is pending, which leaving and
 * closing depend on. _alive tells delayed callbacks that the page is gone.
 */
#include "features/creator/templates/creator_template_editor_page.h"

#include "core/platform/platform_editor_clipboard.h"
#include "core/utils/text.h"
#include "domain/models/creator/templates/creator_template_columns.h"
#include "editor/controller/editor_document_controller.h"
#include "features/creator/templates/creator_template_column_session.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "features/shared/document/pending_editor_save_registration.h"
#include "features/shared/document/text_styles.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/platform/qt_editor_clipboard.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kAutosaveDelay = 400ms;
constexpr int kMaxNameLength = 200;

struct StatusLook {
    CreatorTemplateSaveStatus status;
    const char16_t *text;
    OrvelIcon icon;
};
// lookOf dereferences its search result directly, so a status added to the enum needs a row here.
constexpr StatusLook kStatusLooks[] = {
    {CreatorTemplateSaveStatus::clean, u"Taslak", OrvelIcon::editNote},
    {CreatorTemplateSaveStatus::unsaved, u"Kaydedilmedi", OrvelIcon::info},
    {CreatorTemplateSaveStatus::saving, u"Kaydediliyor…", OrvelIcon::history},
    {CreatorTemplateSaveStatus::saved, u"Kaydedildi", OrvelIcon::cloudDone},
    {CreatorTemplateSaveStatus::error, u"Kaydedilemedi", OrvelIcon::warning},
};

const StatusLook &lookOf(CreatorTemplateSaveStatus status)
{
    return *std::ranges::find(kStatusLooks, status, &StatusLook::status);
}

Json weightsJson(const QList<double> &weights)
{
    Json list = Json::array();
    for (const double weight : weights)
        list.push_back(weight);
    return list;
}

} // namespace

CreatorTemplateEditorPage::CreatorTemplateEditorPage(std::optional<CreatorTemplate> source, CreatorTemplateSave onSave,
                                                     CreatorTemplateEditorOptions options, QWidget *parent)
    : QWidget(parent), _onSave(std::move(onSave)), _options(std::move(options)), _isNew(!source),
      _id(source ? source->id() : newCreatorTemplateId()), _createdAt(source ? source->createdAt() : Instant::now()),
      _clipboardChannel(std::make_unique<QtEditorClipboard>()),
      _clipboard(std::make_unique<PlatformEditorClipboard>(*_clipboardChannel, *_clipboardChannel))
{
    setObjectName(u"creator-template-editor"_s);
    const QList<CreatorIdeaDocumentBlock> blocks =
        source ? source->blocks() : QList{CreatorIdeaDocumentBlock{.createdAt = Instant::now()}};
    const CreatorTemplateLayout layout = source ? source->layout() : CreatorTemplateLayout::single(blocks.size());
    _weights = layout.weights();
    for (const QList<CreatorIdeaDocumentBlock> &group : creatorTemplateColumnGroups(blocks, layout)) {
        _columns.push_back(group);
        _startedEmpty.push_back(group.isEmpty());
    }
    // The count picker built here takes its number from _columns, so the columns must be filled
    // first.
    _buildFrame();
    // Set before textChanged is connected, so the initial name does not start a save; the counter
    // is therefore filled by hand below.
    _name->setText(source ? source->name() : QString());
    connect(_name, &QLineEdit::textChanged, this, [this] {
        _nameCount->setText(QString::number(_name->text().size()) + u"/"_s + QString::number(kMaxNameLength));
        _contentChanged();
    });
    _nameCount->setText(QString::number(_name->text().size()) + u"/"_s + QString::number(kMaxNameLength));
    _refreshColumns();
    // The baseline for later comparisons, taken once the columns are shown, so that building the
    // page does not count as an edit.
    _changeTokenText = _changeToken();
    _savedSignature = _contentSignature();
    if (source)
        _status = CreatorTemplateSaveStatus::saved;

    const std::weak_ptr<int> alive = _alive;
    _pendingFlush = std::make_shared<const EditorFlush>([this, alive](std::function<void(bool)> done) {
        // A page that has gone saved what it held on its way out.
        done(alive.expired() || flush());
    });
    // Leaving the foreground stores pending edits without waiting for the autosave, since the
    // application may be ended while it is in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            flush();
    });
    _refreshStatus();
    _refreshToolbar();
}

CreatorTemplateEditorPage::~CreatorTemplateEditorPage()
{
    // Edits younger than the autosave are not lost when the page goes by a way that did not
    // flush it first (the stack or the window taken down around it).
    if (!_disposed && _changeGeneration != _savedGeneration) {
        // An exception must not leave a destructor, so everything is caught; the signature test
        // avoids storing content that is already stored.
        try {
            const Snapshot snapshot = _captureSnapshot();
            if (snapshot.signature != _savedSignature)
                _onSave(snapshot.value);
        } catch (...) {
            // Content the template cannot hold was refused on screen already.
        }
    }
    _disposed = true;
    // Expired before the panes go, because ending a composition in a pane's destructor can report
    // a change to the page.
    _alive.reset();
    PendingEditorSaves::instance().unregisterEditor(this);
    // The panes go before the sessions whose controllers they show.
    delete _columnsView;
    // Left to the base class, the view would be deleted after this class's members, including the
    // clipboard that its panes point to.
    _columnsView = nullptr;
    _sessions.clear();
}

void CreatorTemplateEditorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tab that shows the page is known once it is in the tree.
    registerPendingEditorSave(this, _pendingFlush);
    // Showing the page again, for instance after a tab change, must not pull the focus back to the
    // name.
    if (_isNew && !_shownOnce)
        _name->setFocus();
    _shownOnce = true;
}

// Accepts at once when goBack has already stored the content; otherwise the page closes only if
// flush succeeds, and a close request that arrives while goBack is flushing is refused.
void CreatorTemplateEditorPage::closeEvent(QCloseEvent *event)
{
    if (_canPop || (!_leaving && flush()))
        event->accept();
    else
        event->ignore();
}

void CreatorTemplateEditorPage::_buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto *bar = new QHBoxLayout;
    auto *back = new OrvelIconButton(OrvelIcon::back, u"Geri"_s, this);
    back->setObjectName(u"creator-template-back"_s);
    connect(back, &QToolButton::clicked, this, [this] { goBack(); });
    bar->addWidget(back);
    auto *title = new QLabel(_isNew ? u"Şablon oluştur"_s : u"Şablonu düzenle"_s, this);
    title->setObjectName(u"creator-template-editor-title"_s);
    title->setFont(smallTitleFont(title->font()));
    bar->addWidget(title, 1);
    _statusIcon = new OrvelIconLabel(OrvelIcon::check, ThemeInk::text, 18, this);
    _statusText = new QLabel(this);
    _statusText->setObjectName(u"creator-template-status"_s);
    bar->addWidget(_statusIcon);
    bar->addSpacing(4);
    bar->addWidget(_statusText);
    _retry = new OrvelIconButton(OrvelIcon::restart, u"Tekrar dene"_s, this);
    _retry->setObjectName(u"creator-template-retry"_s);
    connect(_retry, &QToolButton::clicked, this, [this] { _retrySave(); });
    bar->addWidget(_retry);
    bar->addSpacing(8);
    column->addLayout(bar);

    auto *nameRow = new QHBoxLayout;
    _name = new QLineEdit(this);
    _name->setObjectName(u"creator-template-name"_s);
    _name->setPlaceholderText(u"Şablon adı"_s);
    _name->setAccessibleName(u"Şablon adı"_s);
    _name->setMaxLength(kMaxNameLength);
    connect(_name, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    nameRow->addWidget(_name, 1);
    _nameCount = new QLabel(this);
    nameRow->addWidget(_nameCount);
    column->addLayout(nameRow);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(u"Sütun sayısı"_s, this));
    _countPicker = new CreatorColumnCountPicker(int(_columns.size()), [this](int count) { setColumnCount(count); }, this);
    _countPicker->setObjectName(u"creator-template-column-count"_s);
    countRow->addWidget(_countPicker);
    countRow->addStretch(1);
    _contentCount = new QLabel(this);
    _contentCount->setObjectName(u"creator-template-content-count"_s);
    countRow->addWidget(_contentCount);
    column->addLayout(countRow);

    _error = new QLabel(this);
    _error->setObjectName(u"creator-template-error"_s);
    _error->setWordWrap(true);
    QPalette errorColours = _error->palette();
    errorColours.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _error->setPalette(errorColours);
    column->addWidget(_error);

    auto *document = new QFrame(this);
    document->setObjectName(u"creator-template-document"_s);
    document->setFrameShape(QFrame::StyledPanel);
    _documentColumn = new QVBoxLayout(document);
    _documentColumn->setContentsMargins(1, 1, 1, 1);
    _documentColumn->setSpacing(0);
    _documentColumn->addWidget(_buildToolbar());
    auto *divider = new QFrame(document);
    divider->setFrameShape(QFrame::HLine);
    _documentColumn->addWidget(divider);
    column->addWidget(document, 1);
}

QWidget *CreatorTemplateEditorPage::_buildToolbar()
{
    auto *toolbar = new QWidget;
    toolbar->setObjectName(u"creator-template-toolbar"_s);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    const auto tool = [&](OrvelIcon icon, const QString &tip, std::function<void(EditorDocumentController &)> act) {
        auto *button = new OrvelIconButton(icon, tip, toolbar, 28);
        button->setIconSize(QSize(18, 18));
        // The controller is looked up at the click, because the active column and its session can
        // change after the toolbar is built.
        connect(button, &QToolButton::clicked, this, [this, act = std::move(act)] {
            if (EditorDocumentController *controller = _activeController())
                act(*controller);
        });
        row->addWidget(button);
        return button;
    };
    _undo = tool(OrvelIcon::back, u"Geri al"_s, [](EditorDocumentController &c) { c.undo(); });
    _redo = tool(OrvelIcon::forward, u"Yinele"_s, [](EditorDocumentController &c) { c.redo(); });
    tool(OrvelIcon::arrowUp, u"Girintiyi azalt"_s, [](EditorDocumentController &c) { c.indentSelection(true); });
    tool(OrvelIcon::indentArrow, u"Girintiyi artır"_s, [](EditorDocumentController &c) { c.indentSelection(); });
    _todo = tool(OrvelIcon::checkBox, u"Maddeye dönüştür"_s, [](EditorDocumentController &c) {
        if (c.rows().isEmpty())
            return;
        // The extent is the moving end of a selection, so with several rows selected the tool acts
        // on the row where the caret stands.
        const int row = c.rowAtOffset(c.value().selection.extentOffset);
        if (c.rows().at(row).isTodo())
            c.toggleTodo(row);
        else
            c.convertToTodo(row);
    });
    _todo->setObjectName(u"creator-template-todo"_s);
    tool(OrvelIcon::add, u"Yeni satır"_s, [](EditorDocumentController &c) { c.insertNewline(); });
    row->addStretch(1);
    return toolbar;
}

void CreatorTemplateEditorPage::_refreshStatus()
{
    if (_disposed)
        return;
    const StatusLook &look = lookOf(_status);
    _statusIcon->setIcon(look.icon, ThemeInk::text);
    _statusText->setText(QString::fromUtf16(look.text));
    _statusText->setAccessibleName(_statusText->text());
    _retry->setVisible(_status == CreatorTemplateSaveStatus::error);
    _error->setVisible(_errorText.has_value());
    _error->setText(_errorText.value_or(QString()));
    _contentCount->setText(QString::number(_visibleContentCount()) + u" madde"_s);
}

void CreatorTemplateEditorPage::_refreshToolbar()
{
    if (_disposed)
        return;
    EditorDocumentController *controller = _activeController();
    _undo->setEnabled(controller && controller->canUndo());
    _redo->setEnabled(controller && controller->canRedo());
    const bool hasRows = controller && !controller->rows().isEmpty();
    _todo->setEnabled(hasRows);
    // hasRows is tested first: it rules out both a null controller and a row lookup in an empty
    // list.
    const bool onTodo =
        hasRows && controller->rows().at(controller->rowAtOffset(controller->value().selection.extentOffset)).isTodo();
    _todo->setToolTip(onTodo ? u"Maddeyi tamamla/aç"_s : u"Maddeye dönüştür"_s);
}

// Stores pending edits now and tells whether nothing is left to save. Raising the ticket makes a
// waiting autosave ineffective. Called from inside a running save it cannot start another, so it
// returns false as long as that save's generation is not recorded.
bool CreatorTemplateEditorPage::flush()
{
    ++_autosaveTicket;
    if (_changeGeneration == _savedGeneration)
        return true;
    _ensureDrain();
    return _changeGeneration == _savedGeneration;
}

void CreatorTemplateEditorPage::goBack()
{
    if (_leaving)
        return;
    // Focus goes first, so that text a field commits on losing it is part of the save below.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Set during the save, since _onSave may run code that asks to leave again: it stops a second
    // goBack, a close and a retry.
    _leaving = true;
    const bool stored = flush();
    _leaving = false;
    if (!stored)
        return;
    _canPop = true;
    if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this); stack && stack->currentWidget() == this)
        stack->maybePop();
    else
        close();
}

// Cheap to build because it holds revisions in place of block content. With two columns of which
// the second was edited to revision 5, it is the trimmed name, 2, [1, 5] and the weights; spaces
// around the name therefore change nothing.
QString CreatorTemplateEditorPage::_changeToken() const
{
    Json token = Json::array();
    token.push_back(jsonString(trimUnicode(_name->text())));
    token.push_back(qint64(_columns.size()));
    // A session that merely opened is no change: only edits move a column's entry in the token,
    // so opening the panes of new columns leaves the count change in it.
    for (const auto &[index, session] : _sessions)
        if (index < int(_columns.size()) && session->isEdited())
            token.push_back(Json::array({index, session->controller().revision()}));
    token.push_back(weightsJson(_weights));
    return writeJson(token);
}

void CreatorTemplateEditorPage::_documentChanged(int index)
{
    // A column cut off by setColumnCount can still report while its session goes; its index is
    // then past the end and the report is ignored.
    if (!_disposed && index < int(_columns.size())) {
        _contentChanged();
        _refreshToolbar();
    }
}

void CreatorTemplateEditorPage::_contentChanged()
{
    if (_disposed)
        return;
    const QString token = _changeToken();
    // An equal token means that nothing worth saving changed, such as a space typed after the
    // name, so no generation is used up and no autosave starts.
    if (token == _changeTokenText) {
        _refreshStatus();
        return;
    }
    _changeTokenText = token;
    ++_changeGeneration;
    // During a save the status stays as it is; the raised generation makes the drain loop go round
    // again.
    if (_status != CreatorTemplateSaveStatus::saving) {
        _status = CreatorTemplateSaveStatus::unsaved;
        _errorText.reset();
    }
    _refreshStatus();
    _scheduleAutosave();
}

void CreatorTemplateEditorPage::_scheduleAutosave()
{
    // A new ticket makes earlier waits void: with changes at 0 and 300 ms, the wait ending at 400
    // ms finds a newer ticket and does nothing, and the one ending at 700 ms saves.
    const int ticket = ++_autosaveTicket;
    if (_changeGeneration == _savedGeneration || _disposed)
        return;
    const std::weak_ptr<int> alive = _alive;
    _options.autosaveDelay(kAutosaveDelay, [this, alive, ticket] {
        if (!alive.expired() && ticket == _autosaveTicket)
            _ensureDrain();
    });
}

void CreatorTemplateEditorPage::_ensureDrain()
{
    // Saves answer at once, so a second request can only come from inside the running one.
    if (_draining)
        return;
    _draining = true;
    // What _onSave throws is caught inside the loop, so this catch serves the rest, such as a
    // snapshot whose template cannot be built. _draining is cleared either way; left set, it would
    // block later saves.
    try {
        _drainSaveQueue();
    } catch (...) {
        if (!_disposed) {
            _status = CreatorTemplateSaveStatus::error;
            _errorText = creatorTemplateErrorText(std::current_exception());
        }
    }
    _draining = false;
    _refreshStatus();
}

// Repeats because _onSave may cause another edit while it runs. If generation 4 is captured and 5
// is reached during the save, _savedGeneration becomes 4, the counters still differ and the loop
// saves 5.
void CreatorTemplateEditorPage::_drainSaveQueue()
{
    while (!_disposed && _changeGeneration != _savedGeneration) {
        const Snapshot snapshot = _captureSnapshot();
        // An edit reversed by hand, such as a letter typed and deleted, ends with the stored
        // content again and needs no call to _onSave.
        if (snapshot.signature == _savedSignature) {
            _savedGeneration = snapshot.token;
            _status = CreatorTemplateSaveStatus::saved;
            _errorText.reset();
            return;
        }
        _status = CreatorTemplateSaveStatus::saving;
        _errorText.reset();
        _refreshStatus();
        std::optional<QString> failure;
        try {
            failure = _onSave(snapshot.value);
        } catch (...) {
            failure = creatorTemplateErrorText(std::current_exception());
        }
        if (_disposed)
            return;
        // _savedGeneration stays behind, so flush reports false and a later edit, flush or retry
        // tries again; the loop itself stops rather than repeat a failing save.
        if (failure) {
            _status = CreatorTemplateSaveStatus::error;
            _errorText = failure;
            return;
        }
        _savedSignature = snapshot.signature;
        _savedGeneration = snapshot.token;
        if (_changeGeneration == snapshot.token) {
            _status = CreatorTemplateSaveStatus::saved;
            _errorText.reset();
            return;
        }
    }
}

void CreatorTemplateEditorPage::_retrySave()
{
    if (_changeGeneration == _savedGeneration || _leaving || _disposed)
        return;
    ++_autosaveTicket;
    _status = CreatorTemplateSaveStatus::unsaved;
    _errorText.reset();
    _ensureDrain();
}

QString CreatorTemplateEditorPage::_storedName() const
{
    // A name of nothing but spaces is stored under the fallback, while the field is left as typed
    // and the signature uses the empty name.
    const QString name = trimUnicode(_name->text());
    return name.isEmpty() ? u"Adsız şablon"_s : name;
}

// Captures the generation together with the content it belongs to, so a finished save marks
// exactly this state as stored. updatedAt is kept from falling before createdAt when the clock has
// been set back.
CreatorTemplateEditorPage::Snapshot CreatorTemplateEditorPage::_captureSnapshot() const
{
    const Instant now = Instant::now();
    return {
        .token = _changeGeneration,
        .signature = _contentSignature(),
        .value = CreatorTemplate({
            .id = _id,
            .name = _storedName(),
            .blocks = creatorBlocksWithoutIds(_exportBlocks()),
            .layout = _exportLayout(),
            .createdAt = _createdAt,
            .updatedAt = later(_createdAt, now),
        }),
    };
}

// Identifies content alone: the template's id and times are left out, because updatedAt is taken
// anew for each snapshot and would make equal contents differ. Block counts are included, as
// moving a block across a column border can leave the joined list the same.
QString CreatorTemplateEditorPage::_contentSignature() const
{
    Json blocks = Json::array();
    for (const CreatorIdeaDocumentBlock &block : _exportBlocks())
        blocks.push_back(creatorTemplateBlockJson(block));
    Json counts = Json::array();
    for (int index = 0; index < int(_columns.size()); ++index)
        counts.push_back(qint64(_exportColumn(index).size()));
    const Json layout{{"count", qint64(_columns.size())}, {"weights", weightsJson(_weights)}, {"block_counts", counts}};
    return writeJson(Json{{"name", jsonString(trimUnicode(_name->text()))}, {"blocks", blocks}, {"layout", layout}});
}

void CreatorTemplateEditorPage::_showMessage(const QString &message)
{
    // The message replaces whatever the bar shows, so a repeated refusal is seen at once.
    SnackBarOverlay::of(this).replaceMessage(message, 4s);
}

} // namespace orvel
