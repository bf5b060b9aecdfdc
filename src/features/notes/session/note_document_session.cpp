/*
 * Keeps one note open for editing, writing changes to a crash draft before saving them to the
 * store. Editors and table draft stores are created when a column is first asked for, and report
 * back through listeners. A text change is staged in the journal and then arms a delayed save; a
 * table edit is staged and flushed but arms none. Both paths share the columns, weights, stored
 * note and the conflict flag. Disposal stages and flushes the last draft before it tears down the
 * editors and table stores that the draft is built from.
 */
#include "features/notes/session/note_document_session.h"

#include "core/errors/errors.h"
#include "features/notes/session/note_editing_pane.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kClosedText = u"Not editörü kapalı."_s;
// Chosen over kStagingText whenever a table store holds entries at the time staging fails,
// whatever the cause of the failure was.
const QString kTableDraftStagingText = u"Tablo taslağı güvenli kurtarma kopyasına eklenemedi. Açık editörü kapatmayın."_s;
const QString kStagingText = u"Not içeriği doğrulanamadı. Metniniz korunuyor."_s;

} // namespace

NoteDocumentSessionReads NoteDocumentSession::read(const NotesStoreSession &storeSession, const QString &noteId,
                                                   NotesStorePort &store)
{
    NoteDocument document = store.open(storeSession, noteId);
    // The open has to come first, because binding takes the summary it returns. The 1 passed to
    // listDrafts below asks for a single draft.
    NoteDraftSession draftSession = store.bindDraft(storeSession, document.summary);
    std::vector<NoteDraftSummary> drafts = store.listDrafts(storeSession, noteId, 1);
    return {std::move(document), std::move(draftSession), std::move(drafts)};
}

std::unique_ptr<NoteDocumentSession> NoteDocumentSession::open(const NotesStoreSession &storeSession,
                                                               const QString &noteId, NotesStorePort &store,
                                                               NoteDocumentSessionOptions options)
{
    // The reads finish before a session exists, so a failing read leaves no half-built session to
    // dispose.
    return std::make_unique<NoteDocumentSession>(storeSession, read(storeSession, noteId, store), store,
                                                 std::move(options));
}

NoteDocumentSession::NoteDocumentSession(NotesStoreSession storeSession, NoteDocumentSessionReads reads,
                                         NotesStorePort &store, NoteDocumentSessionOptions options)
    : NoteDocumentSession(std::move(storeSession), std::move(reads.document), std::move(reads.draftSession),
                          std::move(reads.recoveryDrafts), store, std::move(options))
{
}

// _columns is initialised from _stored, so _stored has to stay declared before _columns in the
// class; members are built in declaration order, not in the order of this list.
NoteDocumentSession::NoteDocumentSession(NotesStoreSession storeSession, NoteDocument document,
                                         NoteDraftSession draftSession, std::vector<NoteDraftSummary> recoveryDrafts,
                                         NotesStorePort &store, NoteDocumentSessionOptions options)
    : _store(store), _storeSession(std::move(storeSession)), _options(std::move(options)),
      _recoveryDrafts(std::move(recoveryDrafts)), _stored(std::move(document)), _columns(_stored.content.columns())
{
    // Widths are copied out of the columns because both captures take the width from _weights[i],
    // not from the column. The two lists must therefore keep the same length and order.
    for (const TextDocumentColumn &column : _columns)
        _weights.push_back(column.weight());
    _journal = std::make_unique<NoteDraftJournal>(_store, std::move(draftSession), _options.delay);
    _journalListener = _journal->addListener([this] { _notify(); });
}

NoteDocumentSession::~NoteDocumentSession()
{
    dispose();
}

// A save or a staging step can end after a listener has disposed the session, so the check sits
// here instead of at each caller.
void NoteDocumentSession::_notify()
{
    if (!isDisposed())
        notifyListeners();
}

void NoteDocumentSession::_requireOpen() const
{
    if (isDisposed() || _retired)
        throw StateError(kClosedText);
}

// Returns the index unchanged so that the check can sit inside a subscript. With three columns, 0
// to 2 pass while -1 and 3 throw; a closed session throws StateError before the range is looked
// at.
int NoteDocumentSession::_checkedIndex(int index) const
{
    _requireOpen();
    if (index < 0 || index >= _columns.size())
        throw RangeError(u"Sütun numarası aralık dışında."_s, u"index"_s, QString::number(index));
    return index;
}

QStringList NoteDocumentSession::_columnIds() const
{
    QStringList ids;
    for (const TextDocumentColumn &column : _columns)
        ids.push_back(column.id());
    return ids;
}

NoteColumnEditor &NoteDocumentSession::columnAt(int index)
{
    const TextDocumentColumn &column = _columns[_checkedIndex(index)];
    if (!_editors.contains(column.id()))
        _openColumn(column.id(), column);
    // Called for its effect: every opened column also gets its table draft store here, which
    // pendingTableDraftsAt relies on.
    _tableStoreFor(column.id());
    return *_editors.at(column.id());
}

void NoteDocumentSession::_openColumn(const QString &columnId, const TextDocumentColumn &column)
{
    auto editor = std::make_unique<NoteColumnEditor>(column, _options.clock, _options.newId);
    // Recording the starting revision keeps the first notification from counting as an edit when
    // the content has not moved. The handler looks the editor up with _editors.at, so no
    // notification may arrive before the emplace below.
    _seenRevisions.insert(columnId, editor->controller().revision());
    _editorListeners.insert(columnId,
                            editor->controller().addListener([this, columnId] { _onControllerChanged(columnId); }));
    _editors.emplace(columnId, std::move(editor));
}

// Returns the column's store, creating it on first use; the editor must already be in _editors. A
// store belongs to the controller it was built with, so a different controller under the same id
// throws instead of attaching old drafts to new content.
EditorPendingTableDraftStore &NoteDocumentSession::_tableStoreFor(const QString &columnId)
{
    const EditorDocumentController *controller = &_editors.at(columnId)->controller();
    if (const auto found = _tableStores.find(columnId); found != _tableStores.end()) {
        if (found->second->controller() != controller)
            throw StateError(u"Not sütun tablo taslağı sahibi değişti."_s);
        return *found->second;
    }
    auto store = std::make_unique<EditorPendingTableDraftStore>(controller);
    _tableListeners.insert(columnId, store->addListener([this, columnId] { _onTableDraftsChanged(columnId); }));
    return *_tableStores.emplace(columnId, std::move(store)).first->second;
}

NoteEditingPane &NoteDocumentSession::paneAt(int index)
{
    // Runs only for its checks, before the subscript below would add an entry for a bad index.
    // Panes are keyed by position, while editors, memories and table stores are keyed by column
    // id.
    _checkedIndex(index);
    auto &pane = _panes[index];
    if (!pane)
        pane = std::make_unique<NoteEditingPane>(*this, index);
    return *pane;
}

EditorViewportMemory &NoteDocumentSession::memoryAt(int index)
{
    auto &memory = _memories[_columns[_checkedIndex(index)].id()];
    if (!memory)
        memory = std::make_unique<EditorViewportMemory>();
    return *memory;
}

EditorPendingTableDraftStore &NoteDocumentSession::pendingTableDraftsAt(int index)
{
    columnAt(index);
    return *_tableStores.at(_columns[index].id());
}

// The pointers are borrowed from _editors and are valid only while the session keeps those
// editors. Columns that were never opened are absent.
std::map<QString, EditorDocumentController *> NoteDocumentSession::openedControllers() const
{
    std::map<QString, EditorDocumentController *> controllers;
    for (const auto &[id, editor] : _editors)
        controllers.emplace(id, &editor->controller());
    return controllers;
}

bool NoteDocumentSession::isComposing() const
{
    for (const auto &[id, editor] : _editors) {
        if (editor->controller().compositionIsActive())
            return true;
    }
    return false;
}

bool NoteDocumentSession::_hasPendingTableDrafts() const
{
    for (const auto &[id, store] : _tableStores) {
        if (store->isNotEmpty())
            return true;
    }
    return false;
}

// Narrower than _hasPendingTableDrafts, where any entry counts. A store with entries counts here
// if its editor is gone, its column has left the note, or the store reports changes its controller
// has not accepted. Transition checkpoints use this test, while ordinary saves use the wider one.
bool NoteDocumentSession::hasUnacceptedTableDrafts() const
{
    const QStringList ids = _columnIds();
    for (const auto &[id, store] : _tableStores) {
        if (!store->isNotEmpty())
            continue;
        const auto editor = _editors.find(id);
        if (editor == _editors.end() || !ids.contains(id) ||
            store->hasUnacceptedChangesFor(&editor->second->controller()))
            return true;
    }
    return false;
}

// Both the write and the acknowledgement must reach the newest staged draft. With staged 5,
// written 5 and acknowledged 4, the journal is still behind.
bool NoteDocumentSession::_journalHasCaughtUp() const
{
    return _journal->writtenSequence() >= _journal->stagedSequence() &&
           _journal->acknowledgedSequence() >= _journal->stagedSequence();
}

bool NoteDocumentSession::_journalIsBehind() const
{
    return !_journalHasCaughtUp();
}

bool NoteDocumentSession::hasUnsavedChanges() const
{
    return _dirty || _journal->acknowledgedSequence() < _journal->stagedSequence() || _hasPendingTableDrafts();
}

std::optional<QString> NoteDocumentSession::errorMessage() const
{
    // The session's own error hides the journal's; the journal's text shows only once _errorText
    // is reset.
    return _errorText ? _errorText : _journal->errorMessage();
}

void NoteDocumentSession::_onControllerChanged(const QString &columnId)
{
    if (isDisposed() || _retired)
        return;
    const int revision = _editors.at(columnId)->controller().revision();
    // Controllers also notify without a new revision. Those calls skip staging but still reach
    // _rearmAutosave, so a composition that ends without changing content can arm the save it was
    // holding back.
    if (revision != _seenRevisions.value(columnId)) {
        _seenRevisions.insert(columnId, revision);
        _markDirty();
        // During a conflict the error text stays, since a successful draft write does not settle
        // the conflict.
        if (_stageRecovery() && !_conflict)
            _errorText.reset();
        _notify();
    }
    _rearmAutosave();
}

void NoteDocumentSession::_onTableDraftsChanged(const QString &columnId)
{
    if (isDisposed() || !_tableStores.contains(columnId))
        return;
    if (_stageRecovery()) {
        if (!_conflict)
            _errorText.reset();
        // Writes at once instead of waiting for the journal's own delay.
        _journal->flush();
    }
    _notify();
}

// Turns every standard exception from capturing or staging into a false result, so listeners and
// the save loop can carry on with the text still in the editors.
bool NoteDocumentSession::_stageRecovery()
{
    try {
        _journal->stage(_stored.summary, captureRecovery());
        return true;
    } catch (const std::exception &) {
        _errorText = _hasPendingTableDrafts() ? kTableDraftStagingText : kStagingText;
        _notify();
        return false;
    }
}

bool NoteDocumentSession::_writeRecoveryDraft()
{
    return _stageRecovery() && _flushRecoveryDraft();
}

bool NoteDocumentSession::_holdsTextTheStoreLacks()
{
    // A draft of the very text the session read would only be offered back as a recovery.
    return _hasPendingTableDrafts() || captureRecovery().fingerprint() != _stored.content.fingerprint();
}

bool NoteDocumentSession::_flushRecoveryDraft()
{
    if (!_journal->flush())
        return false;
    // A draft that holds just the saved note is nothing to recover.
    if (!_conflict && !_journalHasCaughtUp()) {
        try {
            if (!_holdsTextTheStoreLacks())
                _journal->acknowledge(_stored);
        } catch (const std::exception &) {
            // The draft stays unacknowledged, which loses nothing.
        }
    }
    return true;
}

void NoteDocumentSession::_markDirty()
{
    _dirty = true;
    // A standing refusal makes the save loop stop before it calls the store, so it must be cleared
    // for the changed text to be tried.
    _refusal.reset();
}

void NoteDocumentSession::_armAutosave()
{
    // Timers are not cancelled; they are outdated by number. The first rearm cancels to 1 and arms
    // with 2, the next change cancels to 3 and arms with 4, so timer 2 finds 4 and does nothing.
    // The weak pointer is tested first because reading the generation touches the session itself.
    const quint64 generation = ++_autosaveGeneration;
    _options.delay(autosaveDelay, [this, generation, alive = std::weak_ptr<int>(_lifetime)] {
        if (!alive.expired() && generation == _autosaveGeneration)
            flush();
    });
}

void NoteDocumentSession::_rearmAutosave()
{
    _cancelAutosave();
    // Nothing is armed during a composition; the controller's later notifications come back here
    // and try again.
    if (_dirty && !_conflict && !_paused && !_layoutSaveBlocked && !isComposing())
        _armAutosave();
}

// Builds the draft content from three sources: unopened columns reuse their stored blocks, opened
// ones export from their editor, and pending table entries are passed into that export. It throws
// when entries have no column or no editor to go with, so a draft is never staged with table edits
// silently left out.
TextDocumentContent NoteDocumentSession::captureRecovery()
{
    const QStringList ids = _columnIds();
    for (const auto &[id, store] : _tableStores) {
        if (store->isNotEmpty() && !ids.contains(id))
            throw FormatError(u"A pending table draft has no compatible recovery column."_s);
    }
    QList<TextDocumentColumn> columns;
    columns.reserve(_columns.size());
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        const TextDocumentColumn &column = _columns[i];
        const auto store = _tableStores.find(column.id());
        const bool holdsDrafts = store != _tableStores.end() && store->second->isNotEmpty();
        const auto editor = _editors.find(column.id());
        if (editor == _editors.end()) {
            if (holdsDrafts)
                throw FormatError(u"A pending table draft has no live portable-identity sidecar."_s);
            columns.push_back(TextDocumentColumn(column.id(), _weights[i], column.blocks()));
        } else {
            columns.push_back(editor->second->exportRecoveryColumn(
                holdsDrafts ? store->second->entries() : QList<EditorPendingTableDraftHandle>{}, _weights[i]));
        }
    }
    return _recoveryContent.next(std::move(columns));
}

// Unlike captureRecovery, this leaves pending table entries out, so a save holds only what the
// editors have taken in. Unopened columns keep their stored blocks but take the current width.
TextDocumentContent NoteDocumentSession::capture()
{
    QList<TextDocumentColumn> columns;
    columns.reserve(_columns.size());
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        const TextDocumentColumn &column = _columns[i];
        const auto editor = _editors.find(column.id());
        columns.push_back(editor == _editors.end() ? TextDocumentColumn(column.id(), _weights[i], column.blocks())
                                                   : editor->second->exportColumn(_weights[i]));
    }
    return TextDocumentContent(std::move(columns));
}

void NoteDocumentSession::receive(const NoteDocument &document)
{
    if (isDisposed() || _retired)
        return;
    if (document.summary.id() != _stored.summary.id())
        throw StateError(u"Not hedefi değişti."_s);
    // With revision 7 stored, an incoming 6 or 7 is ignored and 8 is a conflict. If 8 arrives
    // during a save and the answer is also 8, the save loop passes the deferred note back here and
    // it is dropped; a deferred 9 becomes a conflict.
    if (document.summary.revision() <= _stored.summary.revision())
        return;
    _deferredIncoming = document;
    // While a save is in flight its answer decides: the session's own write raises the
    // revision too, and is no conflict.
    if (_saving)
        return;
    _conflict = true;
    _errorText = u"Not başka bir yerde değişti. Yazdıklarınız korunuyor; sürümleri inceleyin."_s;
    _cancelAutosave();
    _notify();
}

bool NoteDocumentSession::keepInDraftWhileSavingIsRefused()
{
    if (isDisposed() || _retired || _paused || !(_conflict || _refusal) || _hasPendingTableDrafts())
        return false;
    if (!_holdsTextTheStoreLacks())
        return true;
    // Only the written sequence is compared, because under a conflict the draft is never
    // acknowledged here and _journalHasCaughtUp would stay false.
    return _writeRecoveryDraft() && _journal->writtenSequence() >= _journal->stagedSequence();
}

void NoteDocumentSession::finishComposing(int index)
{
    // Unlike columnAt, a closed session or a bad index returns quietly, and an unopened column is
    // not opened.
    if (isDisposed() || _retired || _paused || index < 0 || index >= _columns.size())
        return;
    const auto editor = _editors.find(_columns[index].id());
    if (editor == _editors.end())
        return;
    EditorDocumentController &controller = editor->second->controller();
    if (!controller.compositionIsActive())
        return;
    EditorEditingValue value = controller.value();
    // Only the composing range is cleared; the text and the rest of the value go back as they
    // were.
    value.composing = EditorTextRange::empty();
    controller.applyEditingValue(value);
}

void NoteDocumentSession::dispose()
{
    if (isDisposed())
        return;
    _cancelAutosave();
    // Staging must come before ChangeNotifier::dispose and before the editors go, because the
    // capture reads them. A session retired for good skips both this and the flush below.
    if (!_retiredForGood && (_dirty || _hasPendingTableDrafts() || _journalIsBehind()))
        _stageRecovery();
    for (const auto &[id, store] : _tableStores)
        store->removeListener(_tableListeners.value(id));
    if (!_retiredForGood)
        _flushRecoveryDraft();
    // From here isDisposed is true, so callbacks set off by the teardown below return early and
    // _notify stays silent.
    ChangeNotifier::dispose();
    _journal->removeListener(_journalListener);
    _journal->dispose();
    // The map is emptied before its contents are disposed, so no entry can be found there a second
    // time.
    for (auto &[id, removed] : std::exchange(_removed, {}))
        _disposeRemoved(removed);
    for (auto &[index, pane] : _panes)
        pane->dispose();
    for (auto &[id, editor] : _editors) {
        editor->controller().removeListener(_editorListeners.value(id));
        editor->dispose();
    }
    // The pending table edits go only after the final write, which holds them.
    for (auto &[id, store] : _tableStores)
        store->dispose();
    _tableStores.clear();
}

} // namespace orvel
