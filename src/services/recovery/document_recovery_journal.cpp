/*
 * Keeps the newest staged state of a document as a draft in the recovery store and marks that
 * draft as saved once the persisted document matches it. A stage replaces the previous one, and
 * the write schedule decides when it is due. The write then runs either directly in a flush or as
 * a job for the worker hook, with at most one job in flight. A job works on copies and leaves its
 * results in shared objects; the journal's own fields change only when the job is landed. After
 * each landing the outcome is reported first, then a pending acknowledgement is answered and the
 * next job started.
 */
#include "services/recovery/document_recovery_journal.h"

#include "core/errors/errors.h"
#include "core/utils/shared_write.h"
#include "services/diagnostics/local_diagnostics.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Shared by the direct and the job path. An empty receipt becomes an exception, so both treat a
// refused draft as a failed write.
DocumentDraftReceipt storeStagedDraft(CreatorRecoveryStorePort &store, const DocumentDraftSession &session,
                                      qint64 sequence, const DocumentRevisionSnapshot &snapshot)
{
    std::optional<DocumentDraftReceipt> receipt = store.writeDraft(session, sequence, snapshot);
    if (!receipt)
        throw StateError(u"stale draft"_s);
    return *receipt;
}

} // namespace

// `_writes` reads the delay from `_hooks`, because the `hooks` parameter has already been moved
// from; the member must therefore be initialized before `_writes`.
DocumentRecoveryJournal::DocumentRecoveryJournal(DocumentDraftSession session, CreatorRecoveryStorePort &store,
                                                 DocumentRecoveryJournalHooks hooks)
    : _session(std::move(session)), _store(store), _hooks(std::move(hooks)),
      _writes(_hooks.delay, debounce, maxWait, [this] { _due(); })
{
    if (!_hooks.finalFlushFailed)
        _hooks.finalFlushFailed = [](const QString &message) {
            LocalDiagnostics::instance().record(u"document_recovery_journal.dispose"_s, message);
        };
    // The register may hold this callback longer than the journal lives. The lifetime check comes
    // first, so a late call answers false without touching `this`.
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

// Drops a builder that has not run yet: a snapshot and a builder are never staged side by side,
// and the latest call wins.
void DocumentRecoveryJournal::stage(const DocumentRevisionSnapshot &snapshot)
{
    if (_closed)
        throw StateError(u"Kurtarma oturumu kapalı."_s);
    _stagedSnapshot = snapshot;
    _stagedBuilder = nullptr;
    _staged();
}

// Puts off building the snapshot until a write needs it. In a job the builder is called from
// there, so it must not depend on state that only the journal's thread may touch.
void DocumentRecoveryJournal::stageBuilder(std::function<DocumentRevisionSnapshot()> builder)
{
    if (_closed)
        throw StateError(u"Kurtarma oturumu kapalı."_s);
    _stagedSnapshot.reset();
    _stagedBuilder = std::move(builder);
    _staged();
}

void DocumentRecoveryJournal::_staged()
{
    // An acknowledgement asked before this stage must not count past it, nor take the draft for
    // a text the user dropped.
    if (_inFlight && _inFlight->acknowledgement)
        _inFlight->acknowledgement->overtaken = true;
    if (_waitingAcknowledgement)
        _waitingAcknowledgement->overtaken = true;
    _writes.staged();
}

// Lands a running job before writing, so two writes never overlap. With draft 4 in a job and 5
// staged, landing takes in 4 and the schedule then writes 5. If nothing newer is left, the landed
// outcome is the one reported.
bool DocumentRecoveryJournal::flush()
{
    std::optional<DraftWriteSchedule::Outcome> landed;
    if (_inFlight)
        landed = _landInFlight();
    auto outcome = _writes.flush([this](qint64 sequence) { _writeStaged(sequence); });
    // A busy schedule means this call came from inside a running write. It answers false and skips
    // the report, which the outer call makes itself.
    const bool complete = outcome != DraftWriteSchedule::Outcome::busy
                          && _report(outcome == DraftWriteSchedule::Outcome::upToDate && landed ? *landed : outcome);
    // Comes last because it can call the acknowledgement's answer and launch another job; the
    // result of this flush is settled by then.
    if (landed)
        _afterLanding();
    return complete;
}

// Returns true for `written` and `upToDate`. The latter neither clears an earlier message nor
// wakes the listeners, since nothing was attempted.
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

// With a job in flight the due write is only remembered; `_afterLanding` starts it, which keeps
// jobs one at a time.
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
    if (const std::optional<qint64> sequence = _writes.beginWrite())
        _launch(sequence, nullptr);
}

// The result arrives through `run.answer`. Without a worker hook the job runs inline, so the
// answer can be called before this method returns.
void DocumentRecoveryJournal::acknowledgeOnWorker(RecoveryAcknowledgementRun run)
{
    if (_closed)
        throw StateError(u"Kurtarma oturumu kapalı."_s);
    if (acknowledgementPending())
        throw StateError(u"DocumentRecoveryJournal runs one acknowledgement at a time."_s);
    _waitingAcknowledgement = std::make_shared<Acknowledgement>();
    _waitingAcknowledgement->run = std::move(run);
    // Behind a draft write under way: it starts once that write was taken in.
    if (!_inFlight)
        _startAcknowledgement();
}

// An acknowledgement passes through three places: waiting, in flight, and landed but not yet
// answered. It leaves the last one just before its answer is called, so that callback may ask for
// a new one.
bool DocumentRecoveryJournal::acknowledgementPending() const
{
    return _waitingAcknowledgement || (_inFlight && _inFlight->acknowledgement) || _landedAcknowledgement;
}

void DocumentRecoveryJournal::_startAcknowledgement()
{
    // What is staged now is written by the same job, ahead of the comparison.
    _dueAgain = false;
    // The sequence may be empty when no draft needs writing; the job then compares against the
    // last written draft.
    _launch(_writes.beginWrite(), std::exchange(_waitingAcknowledgement, nullptr));
}

void DocumentRecoveryJournal::_launch(std::optional<qint64> sequence, std::shared_ptr<Acknowledgement> acknowledgement)
{
    // The worker takes copies: a stage made meanwhile replaces the staged state here only.
    auto result = std::make_shared<DraftWrite>();
    std::optional<DocumentRevisionSnapshot> snapshot = sequence ? _stagedSnapshot : std::nullopt;
    std::function<DocumentRevisionSnapshot()> builder = sequence ? _stagedBuilder : nullptr;
    // State as of the launch, copied because the job must not read the journal's fields. With 3
    // acknowledged and 5 staged it is behind and a mark is needed; with 5 and 5 there is nothing
    // left to mark.
    const LastDraft last{.written = _lastWritten,
                         .receipt = _lastReceipt,
                         .acknowledged = _acknowledgedSequence,
                         .behind = _acknowledgedSequence < _writes.stagedSequence()};
    auto write = std::make_shared<SharedWrite>([result, acknowledgement, last, &store = _store, session = _session,
                                                sequence, snapshot = std::move(snapshot),
                                                builder = std::move(builder)] {
        if (sequence) {
            try {
                const DocumentRevisionSnapshot draft = snapshot ? *snapshot : builder();
                result->receipt = storeStagedDraft(store, session, *sequence, draft);
                // Set only after the store accepted the draft, so a present snapshot implies a
                // present receipt; `_acknowledge` tests the snapshot alone.
                result->snapshot = draft;
            } catch (...) {
                result->failure = std::current_exception();
            }
        }
        if (acknowledgement)
            _acknowledge(*acknowledgement, store, session, *result, last);
    });
    // Must be set before the job starts: an inline run calls `answer` at once, and that ignores a
    // job it does not find here.
    _inFlight = InFlight{sequence, result, write, std::move(acknowledgement)};
    // Checks the lifetime before using `this`, then compares job identity, so the late answer of a
    // job already landed cannot land its successor.
    const auto answer = [this, alive = std::weak_ptr<int>(_lifetime), weak = std::weak_ptr<SharedWrite>(write)] {
        const std::shared_ptr<SharedWrite> answered = weak.lock();
        // A flush may have taken the job in already.
        if (alive.expired() || !answered || !_inFlight || _inFlight->write != answered)
            return;
        _report(_landInFlight());
        _afterLanding();
    };
    if (!_hooks.worker) {
        write->run();
        answer();
        return;
    }
    // The first callback is the job; the second changes the journal's fields and so has to run
    // where the journal is used, not on the worker.
    _hooks.worker([write] { write->run(); }, answer);
}

// Runs within the job and without the journal, from its arguments alone. The verdict and the mark
// stay in `acknowledgement` until landing takes them in.
void DocumentRecoveryJournal::_acknowledge(Acknowledgement &acknowledgement, CreatorRecoveryStorePort &store,
                                           const DocumentDraftSession &session, const DraftWrite &draft,
                                           const LastDraft &last)
{
    RecoveryAcknowledgementAnswer &answer = acknowledgement.answer;
    using Outcome = RecoveryAcknowledgementAnswer::Outcome;
    if (draft.failure) {
        answer.outcome = Outcome::draftFailed;
        return;
    }
    // Prefers the draft this job has just written and falls back to the last one when it wrote
    // none.
    const std::optional<DocumentRevisionSnapshot> &written = draft.snapshot ? draft.snapshot : last.written;
    const std::optional<DocumentDraftReceipt> &receipt = draft.snapshot ? draft.receipt : last.receipt;
    try {
        answer.saved = acknowledgement.run.saved();
    } catch (...) {
        answer.outcome = Outcome::savedFailed;
        return;
    }
    const auto refused = [&] { answer.outcome = acknowledgement.overtaken ? Outcome::overtaken : Outcome::refused; };
    if (last.behind) {
        acknowledgement.mark = _markSaved(store, session, written, receipt, last.acknowledged, *answer.saved);
        if (!acknowledgement.mark.holds)
            return refused();
    }
    // A stage made during the job stops `afterMarked` even though the mark holds. If draft 5 was
    // marked and 6 staged meanwhile, the answer is `overtaken`, yet landing still records 5 as
    // acknowledged.
    if (acknowledgement.overtaken) {
        answer.outcome = Outcome::overtaken;
        return;
    }
    try {
        if (acknowledgement.run.afterMarked)
            acknowledgement.run.afterMarked(*answer.saved);
    } catch (...) {
        answer.outcome = Outcome::failed;
        return;
    }
    answer.outcome = Outcome::acknowledged;
}

// Asks the store only when the written draft matches the saved document and is not yet marked.
// With 7 acknowledged and a receipt for 7 it holds without a store call. Exceptions become flags,
// so the caller always gets a mark back.
DocumentRecoveryJournal::SavedMark DocumentRecoveryJournal::_markSaved(
    CreatorRecoveryStorePort &store, const DocumentDraftSession &session,
    const std::optional<DocumentRevisionSnapshot> &written, const std::optional<DocumentDraftReceipt> &receipt,
    qint64 acknowledged, const DocumentRevisionSnapshot &saved)
{
    if (!receipt || !written || !written->matchesPersistedResult(saved))
        return {};
    const qint64 sequence = receipt->draftSequence;
    if (acknowledged >= sequence)
        return {.holds = true};
    try {
        if (!store.acknowledgeSaved(session, *receipt, saved))
            return {.tried = true};
        return {.holds = true, .tried = true, .marked = sequence};
    } catch (...) {
        return {.tried = true, .failed = true};
    }
}

void DocumentRecoveryJournal::_takeMark(const SavedMark &mark)
{
    // The maximum keeps the acknowledged sequence from moving backwards.
    if (mark.marked)
        _acknowledgedSequence = std::max(_acknowledgedSequence, *mark.marked);
    if (!mark.tried)
        return;
    if (mark.failed)
        _errorMessage = u"Belge kaydedildi; kurtarma kopyasının durumu güncellenemedi. Yeniden deneyin."_s;
    else
        _errorMessage.reset();
    _notify();
}

// Needs a job in flight. The field is emptied first, so a listener that calls `flush` during the
// landing does not land the same job twice. After a failed write the previous receipt and snapshot
// stay: if 5 fails, they still describe 4.
DraftWriteSchedule::Outcome DocumentRecoveryJournal::_landInFlight()
{
    const InFlight flight = *std::exchange(_inFlight, std::nullopt);
    flight.write->complete();
    auto outcome = DraftWriteSchedule::Outcome::upToDate;
    if (flight.sequence) {
        const bool written = !flight.result->failure;
        if (written) {
            _lastWritten = flight.result->snapshot;
            _lastReceipt = flight.result->receipt;
        }
        _writes.finishWrite(*flight.sequence, written);
        outcome = written ? DraftWriteSchedule::Outcome::written : DraftWriteSchedule::Outcome::failed;
    }
    // The mark is taken in after the draft it names.
    if (const std::shared_ptr<Acknowledgement> &acknowledgement = flight.acknowledgement) {
        _takeMark(acknowledgement->mark);
        _landedAcknowledgement = acknowledgement;
    }
    return outcome;
}

void DocumentRecoveryJournal::_afterLanding()
{
    if (const std::shared_ptr<Acknowledgement> landed = std::exchange(_landedAcknowledgement, nullptr))
        if (landed->run.answer)
            landed->run.answer(landed->answer);
    // The answer just called may have closed the journal or launched a job of its own; in the
    // second case that job's landing carries on from here.
    if (_closed || _inFlight)
        return;
    // Goes ahead of a remembered write because its job writes the staged draft as well.
    if (_waitingAcknowledgement)
        _startAcknowledgement();
    else if (std::exchange(_dueAgain, false))
        _writeOnWorker();
}

void DocumentRecoveryJournal::_writeStaged(qint64 sequence)
{
    // The built snapshot is kept, so a retry after a failed store write uses it again instead of
    // calling the builder a second time.
    if (!_stagedSnapshot)
        _stagedSnapshot = std::exchange(_stagedBuilder, nullptr)();
    // A copy: a stage made while the store writes replaces the staged state.
    const DocumentRevisionSnapshot snapshot = *_stagedSnapshot;
    // If the store throws, neither field changes, and receipt and snapshot keep describing the
    // same draft.
    _lastReceipt = storeStagedDraft(_store, _session, sequence, snapshot);
    _lastWritten = snapshot;
}

// The direct counterpart of `acknowledgeOnWorker`. The flush comes first so that `saved` is
// compared with the newest staged state, not with an older draft.
bool DocumentRecoveryJournal::acknowledgePersisted(const DocumentRevisionSnapshot &saved)
{
    if (!flush())
        return false;
    const SavedMark mark = _markSaved(_store, _session, _lastWritten, _lastReceipt, _acknowledgedSequence, saved);
    _takeMark(mark);
    return mark.holds;
}

void DocumentRecoveryJournal::dispose()
{
    if (_closed)
        return;
    // Set before the final flush: staging is refused from here on, listeners stay silent and no
    // further job is launched. A waiting acknowledgement is dropped without an answer, while one
    // already in flight is still landed and answered by the flush.
    _closed = true;
    _waitingAcknowledgement.reset();
    _writes.cancelTimers();
    ChangeNotifier::dispose();
    flush();
}

// The final flush still passes through here after the notifier was disposed, hence the check.
void DocumentRecoveryJournal::_notify()
{
    if (!_closed)
        notifyListeners();
}

} // namespace orvel
