/*
 * Builds the note page's widgets once and then keeps them in step with the page's state. _refresh
 * derives visibility, enabled state and the body page from the session, the parameters and a few
 * flags such as _busy, _frozen and _reopenRequired, then lets _rebuildColumns create, update or
 * discard the column area. That area asks _buildColumn for each editor, whose callbacks lead back
 * into the page. The callbacks hold the session weakly, so a widget waiting for deletion does not
 * prolong its life.
 */
#include "features/notes/note_document_page.h"

#include "core/errors/errors.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/notes/session/note_editing_pane.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "ui/platform/desktop_url_launcher.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Wraps the child in a box with equal stretch above and below. The box takes ownership of the
// child through its layout and has no parent itself, so the caller must place it in one.
QWidget *centred(QWidget *child)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

// Creates the widgets that _refresh later reads without null checks, so it has to run before the
// first _refresh. Texts and states set here are starting values; _refresh decides what is shown.
void NoteDocumentPage::_buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    _back = makeBackButton(u"note-document-back"_s);
    header->addWidget(_back);
    _title = new QLabel(this);
    _title->setObjectName(u"note-document-title"_s);
    _title->setWordWrap(true);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(22);
    _title->setFont(titleFont);
    // Caps the wrapped title at two lines plus two pixels: with a line spacing of 27 that is 56
    // pixels. A longer title is cut off instead of pushing the editor down.
    _title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2 + 2);
    header->addWidget(_title, 1);
    column->addLayout(header);

    _toolbar = new QWidget(this);
    _toolbar->setObjectName(u"note-document-toolbar"_s);
    // The commands wrap onto a second line rather than widen a narrow page.
    auto *tools = new ChipFlowLayout(_toolbar, 8, 6);
    tools->setContentsMargins(0, 0, 0, 0);
    _save = new QPushButton(u"Notu kaydet"_s, _toolbar);
    _save->setObjectName(u"note-document-save"_s);
    connect(_save, &QPushButton::clicked, this, [this] { _saveNow(); });
    tools->addWidget(_save);
    _historyButton = new QPushButton(u"Sürüm geçmişi"_s, _toolbar);
    _historyButton->setObjectName(u"note-document-history"_s);
    connect(_historyButton, &QPushButton::clicked, this, [this] { _history(); });
    tools->addWidget(_historyButton);
    // Creates a toolbar button, stores it in the member passed by reference and connects it to a
    // page method. The method pointer is captured by value because the connection outlives this
    // call.
    const auto command = [this, tools](QPushButton *&button, const QString &text, const QString &key,
                                       void (NoteDocumentPage::*run)()) {
        button = new QPushButton(text, _toolbar);
        button->setObjectName(key);
        connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        tools->addWidget(button);
    };
    command(_linksButton, u"Bağlantılar"_s, u"note-document-links"_s, &NoteDocumentPage::showLinks);
    command(_overviewButton, u"Belgede bul"_s, u"note-document-overview"_s, &NoteDocumentPage::showOverview);
    _overviewButton->setToolTip(u"Tüm sütunlarda arama, başlıklar ve sayım"_s);
    command(_replaceButton, u"Bul/değiştir"_s, u"note-document-replace"_s, &NoteDocumentPage::showReplace);
    command(_exportButton, u"Dışa aktar"_s, u"note-document-export"_s, &NoteDocumentPage::showExport);
    // The count of 1 is a placeholder until a session with columns exists; _refresh then sets the
    // real number.
    _countPicker = new CreatorColumnCountPicker(1, [this](int count) { setColumnCount(count); }, _toolbar);
    _countPicker->setObjectName(u"note-document-column-count"_s);
    tools->addWidget(_countPicker);
    _activeLabel = new QLabel(_toolbar);
    _activeLabel->setObjectName(u"note-document-active-column"_s);
    tools->addWidget(_activeLabel);
    column->addWidget(_toolbar);

    _errorLine = new QLabel(this);
    _errorLine->setObjectName(u"note-document-error"_s);
    _errorLine->setWordWrap(true);
    QPalette errorPalette = _errorLine->palette();
    errorPalette.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _errorLine->setPalette(errorPalette);
    column->addWidget(_errorLine);

    _reopen = new QPushButton(u"Geri getirilen notu aç"_s, this);
    _reopen->setObjectName(u"note-document-reopen"_s);
    _reopen->setFlat(true);
    connect(_reopen, &QPushButton::clicked, this, [this] { _load(); });
    column->addWidget(_reopen, 0, Qt::AlignLeft);

    _body = new QStackedWidget(this);
    // _progress is the surrounding box, not the circle, so it can be handed to setCurrentWidget
    // directly. _retry and _retiredText are the inner widgets; their boxes are not kept, which is
    // why _refresh selects those pages by index.
    _progress = centred(new BusyCircle(32, 3));
    _progress->setObjectName(u"note-document-progress"_s);
    _retry = new QPushButton(u"Yeniden dene"_s);
    _retry->setObjectName(u"note-document-retry"_s);
    connect(_retry, &QPushButton::clicked, this, [this] { _load(); });
    _retiredText = new QLabel(u"Geri getirilen notu açarak devam edin."_s);
    _retiredText->setObjectName(u"note-document-retired"_s);
    _sessionBody = new QWidget;
    auto *sessionColumn = new QVBoxLayout(_sessionBody);
    sessionColumn->setContentsMargins(0, 0, 0, 0);
    // A draft another run left unsaved (a crash, a reload during a conflict) is offered where
    // the note opens, not only inside the history.
    _recoveryDrafts = new QPushButton(u"Kurtarma taslakları var · İncele"_s, _sessionBody);
    _recoveryDrafts->setObjectName(u"note-document-recovery-drafts"_s);
    _recoveryDrafts->setFlat(true);
    _recoveryDrafts->setIcon(orvelIcon(OrvelIcon::restore, palette().color(QPalette::ButtonText)));
    connect(_recoveryDrafts, &QPushButton::clicked, this, [this] { _history(); });
    sessionColumn->addWidget(_recoveryDrafts, 0, Qt::AlignLeft);
    // The order is a contract with _refresh, which uses the numbers 0 for progress, 1 for retry
    // and 2 for the retired text. The session body comes last and is selected by pointer.
    _body->addWidget(_progress);
    _body->addWidget(centred(_retry));
    _body->addWidget(centred(_retiredText));
    _body->addWidget(_sessionBody);
    column->addWidget(_body, 1);
}

// Safe to call after each state change, because it recomputes everything from the current fields
// and keeps no memory of the previous call.
void NoteDocumentPage::_refresh()
{
    // While the page is retired or its binding is not ready, title, toolbar and error line are
    // hidden and the progress page covers an open session too.
    const bool wholePageWaits = _retired || !_parameters.bindingReady;
    const bool open = _session && !_session->isRetired();
    const WorkspacePageStack *stack = WorkspacePageStack::nearest(this);
    _title->setVisible(!wholePageWaits);
    _back->setVisible(!wholePageWaits && stack && stack->canPop());
    _title->setText(_session ? _session->storedDocument().summary.title() : u"Not"_s);

    _toolbar->setVisible(!wholePageWaits && open);
    _save->setEnabled(!_busy && !_reopenRequired);
    _historyButton->setEnabled(!_busy && !_reopenRequired);
    // These four are also blocked while _command is set; save and history are not.
    for (QPushButton *button : {_linksButton, _overviewButton, _replaceButton, _exportButton})
        button->setEnabled(!_busy && !_reopenRequired && !_command);
    _countPicker->setEnabled(!_busy && !_reopenRequired && !_frozen);
    const int count = _session ? int(_session->columns().size()) : 0;
    // With no session the count is 0, and the picker keeps its last number instead of being given
    // an empty layout.
    if (count > 0)
        _countPicker->setCount(count);
    _activeLabel->setVisible(count >= 2);
    // Turns the zero-based index into the number the user sees: index 1 of three columns reads as
    // 2. With no columns the inner max keeps the upper bound at 0, so the clamp stays valid; the
    // label is hidden below two columns.
    _activeLabel->setText(u"Aktif: "_s + QString::number(std::clamp(_activeColumn, 0, std::max(count - 1, 0)) + 1)
                          + u". sütun"_s);

    _recoveryDrafts->setVisible(open && !_session->recoveryDrafts().empty());
    _recoveryDrafts->setEnabled(!_busy);
    _errorLine->setVisible(!wholePageWaits && _error.has_value());
    _errorLine->setText(_error.value_or(QString()));
    _reopen->setVisible(!wholePageWaits && _reopenRequired && _parameters.bindingReady && !_frozen);
    _reopen->setEnabled(!_busy);

    if (wholePageWaits) {
        _body->setCurrentWidget(_progress);
    } else if (!_session) {
        // Without a session, an error means that loading failed and page 1 offers the retry; no
        // error means loading is still under way.
        _body->setCurrentIndex(_error ? 1 : 0);
    } else if (_session->isRetired()) {
        // A retired session waits behind the progress page until the page is idle and a reopen is
        // needed. Then the text asking the user to open the restored note appears, matching the
        // reopen button above.
        if (_busy || !_reopenRequired)
            _body->setCurrentWidget(_progress);
        else
            _body->setCurrentIndex(2);
    } else {
        _body->setCurrentWidget(_sessionBody);
    }
    _rebuildColumns();
}

void NoteDocumentPage::_rebuildColumns()
{
    const bool shown = _session && !_session->isRetired() && !_retired && _parameters.bindingReady;
    // The column area is bound to one session through its callbacks, so a new session needs a new
    // area. _columnsSession serves for this comparison and is not dereferenced here.
    if (!shown || _columnsSession != _session.get()) {
        if (_columns) {
            // Queued, not at once: the request may come from inside one of its editors.
            _columns->hide();
            _columns->deleteLater();
            _columns = nullptr;
        }
        _columnsSession = nullptr;
    }
    if (!shown)
        return;
    // Taken afresh on each refresh, so changes in column count, widths, active column or reveal
    // request reach an existing area as well as a new one.
    const CreatorResizableColumns::Configuration configuration{
        .columnCount = int(_session->columns().size()),
        .weights = _session->weights(),
        .activeColumn = _activeColumn,
        .revealRequest = _revealGeneration,
    };
    if (!_columns) {
        const std::weak_ptr<NoteDocumentSession> shownSession = _session;
        const std::weak_ptr<int> alive = _alive;
        _columns = new CreatorResizableColumns(
            configuration,
            [this, shownSession](int index) -> QWidget * {
                const SessionPtr session = shownSession.lock();
                // The area may ask for a column after the session has gone; an empty widget
                // satisfies it without touching the note.
                return session ? _buildColumn(session, index) : new QWidget;
            },
            [shownSession](const QList<double> &weights) {
                if (const SessionPtr session = shownSession.lock()) {
                    try {
                        session->setWeights(weights);
                    } catch (const OrvelError &) {
                        // A paused session keeps its layout; the view shows the stored one again.
                    }
                }
            },
            [this, alive, shownSession](int index) {
                // The session is locked first, then the page is checked, because
                // _activeColumnChanged runs on the page.
                if (const SessionPtr session = shownSession.lock(); session && !alive.expired())
                    _activeColumnChanged(session, index);
            },
            _sessionBody);
        _columns->setObjectName(u"note-document-columns"_s);
        _sessionBody->layout()->addWidget(_columns);
        _columnsSession = _session.get();
    } else {
        // The session is unchanged here, so the area and its callbacks stay in use and just
        // receive the new values.
        _columns->setConfiguration(configuration);
    }
    // While busy, frozen or waiting for a reopen the columns take neither pointer nor focus.
    _columns->setEnabled(!_busy && !_frozen && !_reopenRequired);
}

// Builds the editor for one column and registers it in _paneKeys, from where the position code
// reads it. The index must be valid for the session's columns, as it is used without a check.
QWidget *NoteDocumentPage::_buildColumn(const SessionPtr &session, int index)
{
    const QString columnId = session->columns()[index].id();
    // A frozen page does not open further columns: one without an opened controller is shown
    // blank, and paneAt is not reached for it.
    if (_frozen && !session->openedControllers().contains(columnId))
        return new QWidget;
    const auto stored = _viewPositions.find(columnId);
    const std::weak_ptr<int> alive = _alive;
    const std::weak_ptr<NoteDocumentSession> owner = session;
    CreatorNativeDocumentEditorParameters parameters;
    // The editor gets raw pointers to the clipboard and the link launcher, which stay owned by the
    // page, and to the pane, which stays with the session.
    parameters.clipboard = _clipboard.get();
    parameters.label = u"Sütun "_s + QString::number(index + 1);
    // Returns a rebuilt column to its remembered place. With no entry, initialPosition keeps its
    // default.
    if (stored != _viewPositions.end())
        parameters.initialPosition = stored->second;
    parameters.linkLauncher = _linkLauncher.get();
    parameters.notePane = &session->paneAt(index);
    parameters.onReload = [this, alive] {
        if (!alive.expired())
            _reload();
    };
    // Index and id are both captured so that _viewDetached can tell whether this editor's column
    // is still at the same place.
    parameters.onViewPositionChanged = [this, alive, owner, index, columnId](const EditorViewPosition &position) {
        if (const SessionPtr s = owner.lock(); s && !alive.expired())
            _viewDetached(s, index, columnId, position);
    };
    auto *editor = new CreatorNativeDocumentEditor(std::move(parameters));
    editor->setObjectName(u"note-column-editor-"_s + QString::number(index));
    _paneKeys[index] = editor;
    return editor;
}

} // namespace orvel
