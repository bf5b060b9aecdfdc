/*
 * Changes how a note's text is divided: the widths of its columns and their number. A width change
 * marks the note dirty, stages a recovery copy and leaves the write to the autosave, while a count
 * change ends in a flush of its own. The count path opens the stored note again, checks the new
 * content against the wire budget and stages it in the journal before the live columns are
 * touched, so a failure up to there leaves the open text as it was. What belonged to dropped
 * columns is detached first and disposed of afterwards.
 */
#include "features/notes/session/note_document_session.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "domain/sync/notes_wire_budget.h"
#include "features/notes/session/note_editing_pane.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The comparison alone already turns away NaN, zero and negative numbers; isfinite is there for
// positive infinity.
bool isValidWeight(double weight)
{
    return std::isfinite(weight) && weight > 0;
}

} // namespace

// Expects one weight per column, in column order. A list of two for three columns, or a single
// zero in it, throws before anything is changed; while the session is paused the list is ignored
// without being checked.
void NoteDocumentSession::setWeights(const QList<double> &weights)
{
    _requireOpen();
    if (_paused)
        return;
    if (weights.size() != _columns.size() || !std::all_of(weights.begin(), weights.end(), isValidWeight))
        throw ArgumentError(u"Not sütun genişlikleri geçersiz."_s, u"weights"_s);
    // Equal weights stop here, so repeating a call neither dirties the note nor moves its
    // autosave.
    if (weights == _weights)
        return;
    _weights = weights;
    _markDirty();
    _stageRecovery();
    _rearmAutosave();
    _notify();
}

// Returns false so that a caller can set the message, tell the listeners and refuse in one return
// statement.
bool NoteDocumentSession::_layoutError(const QString &text)
{
    _errorText = text;
    _notify();
    return false;
}

QString NoteDocumentSession::_newId() const
{
    return _options.newId ? _options.newId() : newUuidV4();
}

// Measures the stored note's wire form with the new content put in its place. No result comes
// back, so a refusal can only arrive as an exception; setColumnCount answers a FormatError with
// the size message.
void NoteDocumentSession::_checkWireBudget(const TextDocumentContent &content) const
{
    Json wire = SqliteNotesSyncAdapter::documentWire(_stored).toJson();
    wire["content"] = content.toJson();
    // With six fraction digits this is a timestamp of 27 characters, so the size measured does not
    // depend on the moment of the check.
    wire["updated_at"] = "9999-12-31T23:59:59.999999Z";
    validateNotesWireBudget(wire);
}

bool NoteDocumentSession::setColumnCount(int count, const std::function<void(RemovedColumnsDisposer)> &onRemoved)
{
    if (isDisposed() || _retired || _paused || _layoutBusy || _conflict)
        return false;
    if (isComposing())
        return _layoutError(u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s);
    if (count < 1 || count > maxColumnCount)
        return _layoutError(u"Sütun sayısı geçersiz veya notun 1 MiB sınırını aşıyor."_s);
    if (count == _columns.size())
        return true;
    if (_hasPendingTableDrafts())
        return _layoutError(u"Önce bekleyen tablo taslağını çözün. Sütun düzeni değiştirilmedi."_s);
    // Keeps a second count change out while this one calls back into other code, and makes
    // _checkpointMayBegin refuse. Both catch clauses fall through to the lines that clear the two
    // flags.
    _layoutBusy = true;
    _layoutSaveBlocked = true;
    _cancelAutosave();
    bool result = false;
    try {
        result = _changeColumnCount(count, onRemoved);
    } catch (const FormatError &) {
        result = _layoutError(u"Bu düzen notun 1 MiB sınırını aşıyor. Metin korunuyor."_s);
    } catch (const std::exception &) {
        result = _layoutError(u"Sütun düzeni kaydedilemedi. Açık metin korunuyor."_s);
    }
    _layoutSaveBlocked = false;
    _layoutBusy = false;
    // The autosave was cancelled above, so text that is still dirty needs it armed again. The
    // state is tested anew because the change may have ended with the session paused, retired or
    // in conflict.
    if (!isDisposed() && !_retired && !_paused && !_conflict && _dirty && !isComposing()) {
        _cancelAutosave();
        _armAutosave();
    }
    return result;
}

bool NoteDocumentSession::_changeColumnCount(int count, const std::function<void(RemovedColumnsDisposer)> &onRemoved)
{
    const auto stopped = [this] { return isDisposed() || _retired || _paused; };
    // A count change never runs inside a save, which would have to be waited for.
    if (_draining || stopped() || _conflict || isComposing())
        return false;
    NoteDocument current = _store.open(_storeSession, _stored.summary.id());
    if (stopped())
        return false;
    receive(current);
    if (_conflict || isComposing())
        return false;

    const TextDocumentContent captured = capture();
    const QList<TextDocumentColumn> &capturedColumns = captured.columns();
    // Going from three columns to one looks at indexes 1 and 2; a single block in either refuses
    // the whole change.
    for (qsizetype i = count; i < capturedColumns.size(); ++i) {
        if (!capturedColumns[i].blocks().isEmpty())
            return _layoutError(u"Dolu sütunlar kaldırılamaz. Önce içeriği istediğiniz sütuna taşıyın; metinler "
                                u"otomatik silinmez veya birleştirilmez."_s);
    }
    // From three to two, mid keeps the first two columns. From two to four it keeps both, and the
    // loop adds two empty ones of weight 1.0.
    QList<TextDocumentColumn> columns = capturedColumns.mid(0, count);
    while (columns.size() < count) {
        const QString id = _newId();
        if (!isTextDocumentIdentity(id))
            throw FormatError(u"Note column identity is invalid."_s);
        columns.push_back(TextDocumentColumn(id, 1.0, {}));
    }
    const TextDocumentContent content(columns);
    _checkWireBudget(content);
    _journal->stage(_stored.summary, content);

    RemovedColumns removed;
    _detachRemovedColumns(count, removed);
    _columns = content.columns();
    _weights.clear();
    for (const TextDocumentColumn &column : _columns)
        _weights.push_back(column.weight());
    _markDirty();
    _errorText.reset();
    if (!removed.panes.empty() || !removed.editors.empty() || !removed.memories.empty())
        _handOutDisposer(std::move(removed), onRemoved);
    else
        _disposeRemoved(removed);
    _layoutSaveBlocked = false;
    _notify();
    return flush();
}

// Must run before _columns is replaced, since the identities of the dropped columns are read from
// it. Panes are keyed by column index, the other maps by column identity.
void NoteDocumentSession::_detachRemovedColumns(int count, RemovedColumns &removed)
{
    for (auto pane = _panes.lower_bound(count); pane != _panes.end();) {
        removed.panes.push_back(std::move(pane->second));
        pane = _panes.erase(pane);
    }
    for (qsizetype i = count; i < _columns.size(); ++i) {
        const QString &id = _columns[i].id();
        if (const auto editor = _editors.find(id); editor != _editors.end()) {
            editor->second->controller().removeListener(_editorListeners.take(id));
            removed.editors.push_back(std::move(editor->second));
            _editors.erase(editor);
        }
        if (const auto store = _tableStores.find(id); store != _tableStores.end()) {
            store->second->removeListener(_tableListeners.take(id));
            removed.tableStores.push_back(std::move(store->second));
            _tableStores.erase(store);
        }
        _seenRevisions.remove(id);
        if (const auto memory = _memories.find(id); memory != _memories.end()) {
            removed.memories.push_back(std::move(memory->second));
            _memories.erase(memory);
        }
    }
}

void NoteDocumentSession::_handOutDisposer(RemovedColumns removed,
                                           const std::function<void(RemovedColumnsDisposer)> &onRemoved)
{
    const int key = _nextRemoved++;
    _removed.emplace(key, std::move(removed));
    // The closure carries a key, not the objects. Called after the session's end it does nothing,
    // and extract makes a second call find nothing.
    RemovedColumnsDisposer disposer = [this, key, alive = std::weak_ptr<int>(_lifetime)] {
        if (alive.expired())
            return;
        auto found = _removed.extract(key);
        if (found)
            _disposeRemoved(found.mapped());
    };
    if (onRemoved)
        onRemoved(std::move(disposer));
}

void NoteDocumentSession::_disposeRemoved(RemovedColumns &removed)
{
    // Panes go first, because they hold pointers to the editors' controllers and to the table
    // stores.
    for (auto &pane : removed.panes)
        pane->dispose();
    for (auto &editor : removed.editors)
        editor->dispose();
    for (auto &store : removed.tableStores)
        store->dispose();
}

} // namespace orvel
