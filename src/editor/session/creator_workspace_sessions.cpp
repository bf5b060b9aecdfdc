/*
 * Keeps at most one editing session per column index over a single shared document and makes the
 * sessions' saves take turns. Sessions are made on demand, receive the document's changes through
 * its listener, and save through a callback that leads back here. A stored column also produces a
 * layout write; when that fails, the layout stays pending and is tried again after a delay, apart
 * from the column's own result. Closing flushes the sessions first, then disposes of them, and of
 * the document last.
 */
#include "editor/session/creator_workspace_sessions.h"

#include "core/errors/cleanup_failure.h"
#include "core/errors/errors.h"
#include "editor/session/session_error_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

CreatorWorkspaceSessions::CreatorWorkspaceSessions(CreatorLayoutWriter layoutWriter,
                                                   std::unique_ptr<CreatorColumnDocument> document,
                                                   SessionChanged onSessionChanged, EditorSessionDelay delay,
                                                   Clock clock, EditorSessionWorker worker)
    : _layoutWriter(std::move(layoutWriter)), _document(std::move(document)),
      _onSessionChanged(std::move(onSessionChanged)), _delay(std::move(delay)), _clock(std::move(clock)),
      _worker(std::move(worker))
{
    // The listener captures this, so close() has to remove it before the pool goes away.
    _documentListener = _document->addListener([this] { _receive(); });
}

CreatorWorkspaceSessions::~CreatorWorkspaceSessions()
{
    if (_closed)
        return;
    try {
        close();
    } catch (...) {
        // A destructor cannot report; the owner closes the pool when it wants to hear.
    }
}

CreatorNativeDocumentSession &CreatorWorkspaceSessions::at(int index)
{
    if (_closed)
        throw StateError(u"Editor workspace is closed."_s);
    if (index < 0 || index >= _document->count())
        throw RangeError(u"Column index out of range."_s, u"index"_s, QString::number(index));
    if (const Entry *existing = _entry(index))
        return *existing->session;
    return _make(index, CreatorNativeDocumentSession::prepare(_document->columns(index), _clock));
}

// The returned function holds its own task list and clock and no pointer to the pool, so it can
// run elsewhere while the pool goes on changing.
std::function<CreatorNativeDocumentSession::Opening()> CreatorWorkspaceSessions::preparation(int index) const
{
    if (index < 0 || index >= _document->count())
        throw RangeError(u"Column index out of range."_s, u"index"_s, QString::number(index));
    return [tasks = _document->columns(index), clock = _clock] { return CreatorNativeDocumentSession::prepare(tasks, clock); };
}

CreatorNativeDocumentSession &CreatorWorkspaceSessions::open(int index, CreatorNativeDocumentSession::Opening opening)
{
    // A prepared opening counts only while the column still shares the very list it was made from.
    // Otherwise at() decides: it returns the existing session, prepares a new one from the current
    // tasks, or throws.
    if (_closed || index < 0 || index >= _document->count() || _entry(index)
        || !opening.tasks.isSharedWith(_document->columns(index)))
        return at(index);
    return _make(index, std::move(opening));
}

CreatorNativeDocumentSession &CreatorWorkspaceSessions::_make(int index, CreatorNativeDocumentSession::Opening opening)
{
    auto session = std::make_shared<CreatorNativeDocumentSession>(
        [this, index](const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected) {
            return _beginColumnSave(index, blocks, expected);
        },
        std::move(opening), _delay, _worker);
    CreatorNativeDocumentSession *raw = session.get();
    // Captures the raw pointer because a shared one, held by the session's own listener, would
    // keep the session alive.
    const int listener = session->addListener([this, index, raw] {
        if (!_closed && _onSessionChanged)
            _onSessionChanged(index, *raw);
    });
    _sessions.push_back({index, std::move(session), listener});
    return *raw;
}

CreatorNativeDocumentSession *CreatorWorkspaceSessions::peek(int index) const
{
    const Entry *entry = _entry(index);
    return entry ? entry->session.get() : nullptr;
}

QList<CreatorNativeDocumentSession *> CreatorWorkspaceSessions::opened() const
{
    QList<CreatorNativeDocumentSession *> sessions;
    for (const Entry &entry : _sessions)
        sessions.push_back(entry.session.get());
    return sessions;
}

QList<std::pair<int, CreatorNativeDocumentSession *>> CreatorWorkspaceSessions::openedEntries() const
{
    QList<std::pair<int, CreatorNativeDocumentSession *>> entries;
    for (const Entry &entry : _sessions)
        entries.push_back({entry.index, entry.session.get()});
    return entries;
}

bool CreatorWorkspaceSessions::hasPendingChanges() const
{
    return _layoutPending || std::ranges::any_of(_sessions, [](const Entry &entry) {
               return entry.session->hasUnsavedChanges() || entry.session->isSaving();
           });
}

void CreatorWorkspaceSessions::settleRunningSaves()
{
    // Works on a copy, whose entries share ownership, so a callback that changes the session list
    // cannot break the loop or destroy a session in use.
    const std::vector<Entry> sessions = _sessions;
    for (const Entry &entry : sessions)
        entry.session->settleRunningSave();
}

bool CreatorWorkspaceSessions::flush()
{
    settleRunningSaves();
    // A layout left over from an earlier save goes first, and its failure stops the flush before
    // any further column is saved.
    if (_layoutPending && !_writeLayout())
        return false;
    const std::vector<Entry> sessions = _sessions;
    // Stops at the first column that fails; those flushed before it stay saved.
    for (const Entry &entry : sessions)
        if (!entry.session->flush(true))
            return false;
    // A column saved just now may have left a new layout pending, so the flag is read again.
    return !_layoutPending;
}

void CreatorWorkspaceSessions::trim(const Disposer &disposer)
{
    const std::vector<Entry> sessions = _sessions;
    for (const Entry &entry : sessions) {
        if (entry.index < _document->count())
            continue;
        // Throwing here leaves this session in the pool, while surplus ones handled earlier in the
        // loop are already gone.
        if (entry.session->hasUnsavedChanges() || entry.session->isSaving())
            throw StateError(u"Kaydedilmemiş sütun kapatılamaz."_s);
        entry.session->removeListener(entry.listener);
        // The entry leaves the pool before disposal, so peek() and _receive() no longer reach the
        // session. The function handed over holds a share of it and may therefore run later.
        std::erase_if(_sessions, [&](const Entry &kept) { return kept.index == entry.index; });
        disposer([session = entry.session] { session->dispose(); });
    }
}

void CreatorWorkspaceSessions::close()
{
    if (_closed)
        return;
    // Set before the flush, so that at() and open() refuse new sessions, change notices stop and a
    // nested close() returns at once.
    _closed = true;
    _document->removeListener(_documentListener);
    for (const Entry &entry : _sessions)
        entry.session->removeListener(entry.listener);
    runWithCleanup(
        [&] {
            for (const Entry &entry : _sessions)
                entry.session->flush(true);
            if (_layoutPending)
                _writeLayout();
        },
        [&] {
            // Outdates retries already scheduled; the sessions then go before the document,
            // because their saves run through it.
            ++_layoutRetryGeneration;
            for (const Entry &entry : _sessions)
                entry.session->dispose();
            _sessions.clear();
            _document->dispose();
        });
}

CreatorDocumentWrite CreatorWorkspaceSessions::_beginColumnSave(int index,
                                                               const QList<CreatorIdeaDocumentBlock> &blocks,
                                                               const QList<CreatorIdeaTask> &expected)
{
    // The document takes one save at a time: another column's running save ends first.
    for (const Entry &entry : std::vector<Entry>(_sessions))
        if (entry.index != index)
            entry.session->settleRunningSave();
    const CreatorLayoutStore storeLayout = _layoutWriter();
    // A slot shared by two steps: storing the layout puts its answer in, and finish takes it out
    // later. If no layout was stored the slot stays empty, which _takeLayoutAnswer() accepts as
    // success.
    auto layoutAnswer = std::make_shared<std::function<void()>>();
    CreatorDocumentWrite write = _document->beginColumnSave(
        index, blocks, expected, [storeLayout, layoutAnswer](const Json &layout) { *layoutAnswer = storeLayout(layout); });
    // Wraps the document's own finish, which must run first; when the column was not stored, the
    // layout state is left as it was.
    write.finish = [this, finish = std::move(write.finish), layoutAnswer](bool stored) {
        finish(stored);
        if (!stored)
            return;
        // The column is stored now; a layout that cannot be written yet must not fail the
        // column's save, or the session would take the stored column for a change from
        // elsewhere and offer to load it over the writer's text. The layout is written again instead.
        _layoutPending = true;
        if (!_takeLayoutAnswer(*layoutAnswer))
            _scheduleLayoutRetry();
    };
    return write;
}

bool CreatorWorkspaceSessions::_writeLayout()
{
    settleRunningSaves();
    // Settling may have finished a column save that wrote the layout itself, and then nothing is
    // left to do.
    if (!_layoutPending)
        return true;
    std::function<void()> answer;
    try {
        // Fetching the writer and handing it the layout sit in one try, so a failure in either is
        // kept as the error text and the layout stays pending.
        answer = _layoutWriter()(_document->layout());
    } catch (const std::exception &error) {
        _layoutWriteError = sessionErrorText(error);
        return false;
    }
    return _takeLayoutAnswer(answer);
}

// Running the answer is what reports a failed write, by throwing. The pending flag and the old
// error are cleared only after it returns.
bool CreatorWorkspaceSessions::_takeLayoutAnswer(const std::function<void()> &answer)
{
    try {
        if (answer)
            answer();
    } catch (const std::exception &error) {
        _layoutWriteError = sessionErrorText(error);
        return false;
    }
    _layoutPending = false;
    _layoutWriteError.reset();
    return true;
}

void CreatorWorkspaceSessions::_scheduleLayoutRetry()
{
    // Each call outdates the one before: with generations 4 and 5 scheduled, the first timer sees
    // 5 and returns, so only the latest retry writes.
    const quint64 generation = ++_layoutRetryGeneration;
    _delay(kLayoutRetryDelay, [this, generation, alive = std::weak_ptr<int>(_lifetime)] {
        // The lifetime check must come first, since the other conditions read members of a pool
        // that may be gone.
        if (alive.expired() || generation != _layoutRetryGeneration || _closed || !_layoutPending)
            return;
        if (!_writeLayout())
            _scheduleLayoutRetry();
    });
}

void CreatorWorkspaceSessions::_receive()
{
    const std::vector<Entry> sessions = _sessions;
    // Sessions beyond the current column count get nothing, as the document has no tasks for them;
    // they wait for trim().
    for (const Entry &entry : sessions)
        if (entry.index < _document->count())
            entry.session->receiveTasks(_document->columns(entry.index), _document->columnSignature(entry.index));
}

// The pointer leads into the session vector and holds only until an entry is added or removed. The
// session itself lives apart on the heap, so references to it outlast that.
const CreatorWorkspaceSessions::Entry *CreatorWorkspaceSessions::_entry(int index) const
{
    const auto found = std::ranges::find(_sessions, index, &Entry::index);
    return found == _sessions.end() ? nullptr : &*found;
}

} // namespace orvel
