#include "services/recovery/document_recovery_journal.h"

#include "core/errors/errors.h"
#include "core/utils/shared_write.h"
#include "services/diagnostics/local_diagnostics.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

DocumentDraftReceipt storeStagedDraft(CreatorRecoveryStorePort &store, const DocumentDraftSession &session,
                                      qint64 sequence, const DocumentRevisionSnapshot &snapshot)
{
    std::optional<DocumentDraftReceipt> receipt = store.writeDraft(session, sequence, snapshot);
    if (!receipt)
        throw StateError(u"stale draft"_s);
    return *receipt;
}

} // namespace

DocumentRecoveryJournal::DocumentRecoveryJournal(DocumentDraftSession session, CreatorRecoveryStorePort &store,
                                                 DocumentRecoveryJournalHooks hooks)
    : _session(std::move(session)), _store(store), _hooks(std::move(hooks)),
      _writes(_hooks.delay, debounce, maxWait, [this] { _due(); })
{
    if (!_hooks.finalFlushFailed)
        _hooks.finalFlushFailed = [](const QString &message) {
            LocalDiagnostics::instance().record(u"document_recovery_journal.dispose"_s, message);
        };
    _pendingFlush = std::make_shared<const EditorFlush>(
        [this, alive = std::weak_ptr<int>(_lifetime)](std::function<void(bool)> done) {
            done(!alive.expired() && flush());
        });
    if (_hooks.saves)
        _hooks.saves->registerEditor(this, _pendingFlush, _hooks.onBlocked, _hooks.saveScope);
}

DocumentRecoveryJournal::~DocumentRecoveryJournal()
{
    // The worker's write refers to the store and the session: it ends before they may go.
    if (_inFlight)
        _inFlight->write->complete();
    if (_hooks.saves)
        _hooks.saves->unregisterEditor(this);
}

void DocumentRecoveryJournal::stage(const DocumentRevisionSnapshot &snapshot)
{
    if (_closed)
        throw StateError(u"Kurtarma oturumu kapalı."_s);
    _stagedSnapshot = snapshot;
    _stagedBuilder = nullptr;
    _writes.staged();
}

void DocumentRecoveryJournal::stageBuilder(std::function<DocumentRevisionSnapshot()> builder)
{
    if (_closed)
        throw StateError(u"Kurtarma oturumu kapalı."_s);
    _stagedSnapshot.reset();
    _stagedBuilder = std::move(builder);
    _writes.staged();
}

bool DocumentRecoveryJournal::flush()
{
    std::optional<DraftWriteSchedule::Outcome> landed;
    if (_inFlight)
        landed = _landInFlight();
    auto outcome = _writes.flush([this](qint64 sequence) { _writeStaged(sequence); });
    if (outcome == DraftWriteSchedule::Outcome::busy)
        return false;
    if (outcome == DraftWriteSchedule::Outcome::upToDate && landed)
        outcome = *landed;
    return _report(outcome);
}

bool DocumentRecoveryJournal::_report(DraftWriteSchedule::Outcome outcome)
{
    if (outcome == DraftWriteSchedule::Outcome::failed)
        _errorMessage = u"Kurtarma kopyası kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s;
    else if (outcome == DraftWriteSchedule::Outcome::written)
        _errorMessage.reset();
    if (outcome != DraftWriteSchedule::Outcome::upToDate)
        _notify();
    const bool complete = outcome != DraftWriteSchedule::Outcome::failed;
    // After dispose the register keeps the journal only while its last write is missing.
    if (_closed && complete && _hooks.saves)
        _hooks.saves->unregisterEditor(this);
    else if (_closed && !complete)
        _hooks.finalFlushFailed(*_errorMessage);
    return complete;
}

void DocumentRecoveryJournal::_due()
{
    if (!_hooks.worker) {
        flush();
        return;
    }
    if (_inFlight) {
        _dueAgain = true;
        return;
    }
    _writeOnWorker();
}

void DocumentRecoveryJournal::_writeOnWorker()
{
    const std::optional<qint64> sequence = _writes.beginWrite();
    if (!sequence)
        return;
    // The worker takes copies: a stage made meanwhile replaces the staged state here only.
    auto result = std::make_shared<DraftWrite>();
    auto write = std::make_shared<SharedWrite>(
        [result, &store = _store, session = _session, sequence = *sequence, snapshot = _stagedSnapshot,
         builder = _stagedBuilder] {
            try {
                const DocumentRevisionSnapshot draft = snapshot ? *snapshot : builder();
                result->receipt = storeStagedDraft(store, session, sequence, draft);
                result->snapshot = draft;
            } catch (...) {
                result->failure = std::current_exception();
            }
        });
    _inFlight = InFlight{*sequence, result, write};
    _hooks.worker([write] { write->run(); },
                  [this, alive = std::weak_ptr<int>(_lifetime), weak = std::weak_ptr<SharedWrite>(write)] {
                      const std::shared_ptr<SharedWrite> answered = weak.lock();
                      // A flush may have taken the write in already.
                      if (alive.expired() || !answered || !_inFlight || _inFlight->write != answered)
                          return;
                      _report(_landInFlight());
                      if (std::exchange(_dueAgain, false) && !_closed)
                          _writeOnWorker();
                  });
}

DraftWriteSchedule::Outcome DocumentRecoveryJournal::_landInFlight()
{
    const InFlight flight = *std::exchange(_inFlight, std::nullopt);
    flight.write->complete();
    const bool written = !flight.result->failure;
    if (written) {
        _lastWritten = flight.result->snapshot;
        _lastReceipt = flight.result->receipt;
    }
    _writes.finishWrite(flight.sequence, written);
    return written ? DraftWriteSchedule::Outcome::written : DraftWriteSchedule::Outcome::failed;
}

void DocumentRecoveryJournal::_writeStaged(qint64 sequence)
{
    if (!_stagedSnapshot)
        _stagedSnapshot = std::exchange(_stagedBuilder, nullptr)();
    // A copy: a stage made while the store writes replaces the staged state.
    const DocumentRevisionSnapshot snapshot = *_stagedSnapshot;
    _lastReceipt = storeStagedDraft(_store, _session, sequence, snapshot);
    _lastWritten = snapshot;
}

bool DocumentRecoveryJournal::acknowledgePersisted(const DocumentRevisionSnapshot &saved)
{
    if (!flush())
        return false;
    if (!_lastReceipt || !_lastWritten || !_lastWritten->matchesPersistedResult(saved))
        return false;
    if (_acknowledgedSequence >= _lastReceipt->draftSequence)
        return true;
    const DocumentDraftReceipt receipt = *_lastReceipt;
    try {
        const bool marked = _store.acknowledgeSaved(_session, receipt, saved);
        if (marked)
            _acknowledgedSequence = std::max(_acknowledgedSequence, receipt.draftSequence);
        _errorMessage.reset();
        _notify();
        return marked;
    } catch (const std::exception &) {
        _errorMessage = u"Belge kaydedildi; kurtarma kopyasının durumu güncellenemedi. Yeniden deneyin."_s;
        _notify();
        return false;
    }
}

void DocumentRecoveryJournal::dispose()
{
    if (_closed)
        return;
    _closed = true;
    _writes.cancelTimers();
    ChangeNotifier::dispose();
    flush();
}

void DocumentRecoveryJournal::_notify()
{
    if (!_closed)
        notifyListeners();
}

} // namespace orvel
