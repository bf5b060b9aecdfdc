/*
 * Carries one attempt at a time through freezing, checkpointing, the operation, and then resuming
 * or replacing the editors. _run freezes the registered editors and hands the attempt to
 * _transition; an early stop goes through _cancel, which resumes the editors if the binding is
 * unchanged, and an unclear outcome ends in recoveryRequired for retryRecovery to settle. Editors
 * can come or go while a coroutine is suspended, so the attempt is compared again and again with
 * _attempt, _membershipVersion and its pauses. _attempt stays set from the first freeze until
 * _finish, also through recovery, and so keeps a second run out.
 */
#include "services/editor_transition/editor_transition_coordinator.h"

#include "core/errors/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

namespace detail {

struct EditorTransitionEntry {
    std::shared_ptr<EditorTransitionParticipant> participant;
    std::shared_ptr<EditorTransitionPause> pause;
    UiFuture<bool> paused; // never fails: an error or no answer counts as false
    bool retired = false;
};

// State of one attempt, owned jointly by the coordinator, its coroutines and every copy of the
// commit context, so it stays valid for them after _finish drops _attempt.
struct EditorTransitionAttempt {
    EditorTransitionBindingReader readBinding;
    EditorTransitionRebindStep rebind;
    EditorTransitionRecoveryDecider decideRecovery;
    std::vector<EditorTransitionEntry> entries; // in freeze order
    std::optional<EditorTransitionBinding> before;
    // The coordinator's version once the initial freezing was done; a different number later means
    // that an editor came or went.
    qint64 membershipVersion = 0;
    // Nothing clears this once it is set: _cancel will not resume and retryRecovery will not
    // settle such an attempt.
    bool freezeFailed = false;
    bool inCommitWindow = false;
    bool mutationDispatched = false;
    // Set once editors may have been partly resumed or retired; from then on only retireAndRebind
    // can settle the attempt.
    bool editorsDisturbed = false;
};

} // namespace detail

namespace {

using detail::EditorTransitionAttempt;
using detail::EditorTransitionEntry;

UiFuture<bool> falseOnError(UiFuture<bool> answer)
{
    bool value = false;
    try {
        value = co_await answer;
    } catch (...) {
        value = false;
    }
    co_return value;
}

std::exception_ptr stepTimedOut()
{
    return std::make_exception_ptr(StateError(u"An editor transition step did not answer in time."_s));
}

StateError transitionStateError(const char16_t *message) { return StateError(QString::fromUtf16(message)); }

UiFuture<bool> checkpointOf(EditorTransitionPause &pause)
{
    return uiFutureOf<bool>([&] { return pause.checkpoint(); });
}

// The operation receives its own copy of the context, while the references taken here point into
// _transition's frame, which stays alive because it awaits the returned future.
UiFuture<void> operationOf(const std::function<UiFuture<void>(EditorTransitionCommitContext)> &operation,
                           const EditorTransitionCommitContext &context)
{
    return uiFutureOf<void>([&] { return operation(context); });
}

UiFuture<void> rebindOf(const EditorTransitionAttempt &attempt, const EditorTransitionBinding &binding)
{
    return uiFutureOf<void>([&] { return attempt.rebind(binding); });
}

} // namespace

EditorTransitionCommitContext::EditorTransitionCommitContext(std::shared_ptr<detail::EditorTransitionAttempt> attempt,
                                                             std::function<bool()> ownerCheck)
    : _attempt(std::move(attempt)), _ownerCheck(std::move(ownerCheck))
{
}

void EditorTransitionCommitContext::markMutationDispatched() const
{
    // Both checks precede the flag, so a refused call leaves it false, and an operation that lets
    // the error escape ends in _cancel instead of going straight to recovery.
    if (!_attempt->inCommitWindow)
        throw transitionStateError(u"Editör geçişinin işlem aralığı kapalı.");
    if (!_ownerCheck())
        throw transitionStateError(u"İşlem başlamadan editör sahipliği değişti.");
    _attempt->mutationDispatched = true;
}

EditorTransitionCoordinator::EditorTransitionCoordinator(EditorTransitionCoordinatorOptions options)
    : _options(std::move(options))
{
}

EditorTransitionCoordinator::~EditorTransitionCoordinator() = default;

bool EditorTransitionCoordinator::isRegistered(const std::shared_ptr<EditorTransitionParticipant> &participant) const
{
    return std::find(_participants.begin(), _participants.end(), participant) != _participants.end();
}

void EditorTransitionCoordinator::registerParticipant(const std::shared_ptr<EditorTransitionParticipant> &participant)
{
    if (isRegistered(participant))
        return;
    _participants.push_back(participant);
    ++_membershipVersion;
    // A latecomer is frozen at once, also during recovery. After the initial freezing the raised
    // version makes _current false as well, so an attempt that has not yet reached its commit is
    // cancelled.
    if (_attempt)
        _freezeOne(*_attempt, participant);
}

void EditorTransitionCoordinator::unregisterParticipant(const std::shared_ptr<EditorTransitionParticipant> &participant)
{
    const auto found = std::find(_participants.begin(), _participants.end(), participant);
    if (found == _participants.end())
        return;
    _participants.erase(found);
    // Removal raises the version too: with three editors at version 3, one leaving and another
    // joining gives 5, although the count is three again. The entry of the removed editor stays in
    // a running attempt.
    ++_membershipVersion;
}

template <class T>
UiFuture<T> EditorTransitionCoordinator::_bounded(UiFuture<T> step) const
{
    // A late step ends in stepTimedOut's error, which both users of this method pass through
    // falseOnError, so lateness reads as a plain false.
    return withTimeLimit(step, _options.participantTimeLimit, _options.delay, stepTimedOut);
}

UiFuture<EditorTransitionStatus> EditorTransitionCoordinator::_run(Operation operation,
                                                                   EditorTransitionBindingReader readBinding,
                                                                   EditorTransitionRebindStep rebind,
                                                                   EditorTransitionRecoveryDecider decideRecovery)
{
    if (_attempt || _phase != EditorTransitionPhase::idle)
        co_return EditorTransitionStatus::busy;
    auto attempt = std::make_shared<EditorTransitionAttempt>();
    attempt->readBinding = std::move(readBinding);
    attempt->rebind = std::move(rebind);
    attempt->decideRecovery = std::move(decideRecovery);
    // Must be set before the first freeze(), because registerParticipant freezes a newcomer only
    // when it finds an attempt here.
    _attempt = attempt;
    _phase = EditorTransitionPhase::freezing;
    // A copy, since freeze() may lead to a registration or removal that would invalidate iterators
    // into _participants.
    const auto participants = _participants;
    for (const auto &participant : participants)
        _freezeOne(*attempt, participant);
    // Taken after the loop, so an editor registered during it, already frozen by
    // registerParticipant, belongs to the baseline.
    attempt->membershipVersion = _membershipVersion;
    notifyListeners();

    bool failed = false;
    EditorTransitionStatus status = EditorTransitionStatus::blocked;
    try {
        status = co_await _transition(attempt, std::move(operation));
    } catch (...) {
        // Only noted here, because co_await is not allowed inside a catch handler and _cancel has
        // to be awaited.
        failed = true;
    }
    if (!failed)
        co_return status;
    attempt->inCommitWindow = false;
    if (attempt->mutationDispatched || attempt->editorsDisturbed) {
        _requireRecovery();
        co_return EditorTransitionStatus::recoveryRequired;
    }
    co_return co_await _cancel(attempt);
}

UiFuture<EditorTransitionStatus> EditorTransitionCoordinator::_transition(std::shared_ptr<Attempt> attempt,
                                                                          Operation operation)
{
    attempt->before = co_await _readBinding(*attempt);
    // Every editor must really have paused before any checkpoint() is called, hence the true;
    // _cancel joins with false because it only needs the pauses to be over.
    if (!co_await _joinPauses(attempt, true) || !_current(attempt))
        co_return co_await _cancel(attempt);
    _setPhase(EditorTransitionPhase::checkpointing);
    if (!_current(attempt))
        co_return co_await _cancel(attempt);

    // Iterated as a copy, because a registration during a suspension appends to attempt->entries.
    const auto entries = attempt->entries;
    for (const EditorTransitionEntry &entry : entries) {
        const UiFuture<bool> saving = falseOnError(_bounded(checkpointOf(*entry.pause)));
        const bool saved = co_await saving;
        if (!saved || _attempt != attempt || attempt->freezeFailed
            || _membershipVersion != attempt->membershipVersion)
            co_return co_await _cancel(attempt);
        // All editors are checked after each checkpoint, not only the one just saved: while the
        // second one saves, the first may have stopped being the editor that was frozen.
        const bool allCurrent = std::all_of(attempt->entries.begin(), attempt->entries.end(),
                                            [](const EditorTransitionEntry &e) { return e.pause->isCurrent(); });
        if (!allCurrent)
            co_return co_await _cancel(attempt);
    }

    // The checkpoints may have taken long, so the binding is read again; the operation must start
    // from the same one the attempt began with.
    const EditorTransitionBinding beforeCommit = co_await _readBinding(*attempt);
    if (beforeCommit != *attempt->before || !_current(attempt))
        co_return co_await _cancel(attempt);
    _setPhase(EditorTransitionPhase::committing);
    // Listeners have just heard the phase change and may have changed the membership, so ownership
    // is checked once more before the operation starts.
    if (!_current(attempt))
        co_return co_await _cancel(attempt);

    attempt->inCommitWindow = true;
    const EditorTransitionCommitContext context(attempt, [this, attempt] { return _current(attempt); });
    std::exception_ptr operationError;
    try {
        const UiFuture<void> operating = operationOf(operation, context);
        co_await operating;
    } catch (...) {
        operationError = std::current_exception();
    }
    // Closed on success and on failure alike, so a context copy kept by the operation can no
    // longer mark a mutation.
    attempt->inCommitWindow = false;
    if (operationError)
        std::rethrow_exception(operationError);

    const EditorTransitionBinding after = co_await _readBinding(*attempt);
    // The operation has already run, so a change of editors can no longer be answered with
    // _cancel.
    if (attempt->freezeFailed || _membershipVersion != attempt->membershipVersion) {
        _requireRecovery();
        co_return EditorTransitionStatus::recoveryRequired;
    }
    // The binding decides, not the mutation flag: generation 4 before and 4 after resumes the same
    // editors, while 4 before and 5 after retires them.
    if (after == *attempt->before) {
        if (!_resume(*attempt)) {
            _requireRecovery();
            co_return EditorTransitionStatus::recoveryRequired;
        }
        _finish();
    } else {
        co_await _retireAndRebind(attempt, after);
    }
    co_return EditorTransitionStatus::completed;
}

UiFuture<EditorTransitionStatus> EditorTransitionCoordinator::_cancel(std::shared_ptr<Attempt> attempt)
{
    try {
        // An empty before means the first read failed; with nothing to compare against, the
        // editors stay frozen.
        if (!attempt->freezeFailed && attempt->before && co_await _joinPauses(attempt, false)) {
            const EditorTransitionBinding now = co_await _readBinding(*attempt);
            if (now == *attempt->before && _resume(*attempt)) {
                _finish();
                co_return EditorTransitionStatus::blocked;
            }
        }
    } catch (...) {
    }
    _requireRecovery();
    co_return EditorTransitionStatus::recoveryRequired;
}

void EditorTransitionCoordinator::_freezeOne(Attempt &attempt,
                                             const std::shared_ptr<EditorTransitionParticipant> &participant)
{
    try {
        std::shared_ptr<EditorTransitionPause> pause = participant->freeze();
        if (!pause)
            throw StateError(u"An editor gave no pause."_s);
        UiFuture<bool> paused = falseOnError(_bounded(pause->paused()));
        attempt.entries.push_back(EditorTransitionEntry{participant, std::move(pause), std::move(paused)});
    } catch (...) {
        // Covers a throwing freeze(), a null pause and a throwing paused(). No entry exists for
        // that editor, so the flag is the only trace of it.
        attempt.freezeFailed = true;
    }
}

UiFuture<bool> EditorTransitionCoordinator::_joinPauses(std::shared_ptr<Attempt> attempt, bool requireSuccess)
{
    const auto entries = attempt->entries;
    bool allPaused = true;
    for (const EditorTransitionEntry &entry : entries)
        allPaused = co_await entry.paused && allPaused;
    // An editor added during the wait has an entry that was not awaited, so a grown list counts as
    // failure even when success is not required.
    co_return attempt->entries.size() == entries.size() && (!requireSuccess || allPaused);
}

UiFuture<EditorTransitionBinding> EditorTransitionCoordinator::_readBinding(const Attempt &attempt)
{
    return uiFutureOf<EditorTransitionBinding>(attempt.readBinding);
}

bool EditorTransitionCoordinator::_ownershipChanged(const Attempt &attempt, qint64 version,
                                                    std::size_t entryCount) const
{
    // Unlike _current, this does not ask isCurrent(), and it compares with a version the caller
    // took, not with the attempt's baseline.
    return _membershipVersion != version || attempt.entries.size() != entryCount;
}

bool EditorTransitionCoordinator::_current(const std::shared_ptr<Attempt> &attempt) const
{
    return _attempt == attempt && !attempt->freezeFailed && _membershipVersion == attempt->membershipVersion
        && std::all_of(attempt->entries.begin(), attempt->entries.end(),
                       [](const EditorTransitionEntry &entry) { return entry.pause->isCurrent(); });
}

bool EditorTransitionCoordinator::_resume(Attempt &attempt)
{
    const auto entries = attempt.entries;
    const qint64 version = _membershipVersion;
    // All are asked before any is resumed, so a refusal here leaves every editor frozen and a
    // later retry may still resume them.
    if (!std::all_of(entries.begin(), entries.end(),
                     [](const EditorTransitionEntry &entry) { return entry.pause->canResume(); }))
        return false;
    bool allResumed = true;
    for (const EditorTransitionEntry &entry : entries) {
        try {
            // resume() comes first in the expression, so the remaining editors are still resumed
            // after one has failed.
            allResumed = entry.pause->resume() && allResumed;
        } catch (...) {
            allResumed = false;
        }
    }
    if (allResumed && attempt.entries.size() == entries.size() && _membershipVersion == version)
        return true;
    // Some editors run again and some do not: freeze them all afresh, so none types into
    // a database whose outcome is still open.
    attempt.entries.clear();
    for (const EditorTransitionEntry &entry : entries)
        _freezeOne(attempt, entry.participant);
    attempt.editorsDisturbed = true;
    return false;
}

UiFuture<void> EditorTransitionCoordinator::_retireAndRebind(std::shared_ptr<Attempt> attempt,
                                                            EditorTransitionBinding binding)
{
    // Set before the first retire(), so any exception from here on leads _run to recovery and not
    // to _cancel.
    attempt->editorsDisturbed = true;
    const std::size_t entryCount = attempt->entries.size();
    // A fresh snapshot, so a recovery can proceed although the membership changed earlier in the
    // attempt.
    const qint64 version = _membershipVersion;
    _setPhase(EditorTransitionPhase::rebinding);
    if (_ownershipChanged(*attempt, version, entryCount))
        throw transitionStateError(u"Yeniden bağlama öncesinde editör sahipliği değişti.");
    for (std::size_t i = 0; i < entryCount; ++i) {
        EditorTransitionEntry &entry = attempt->entries[i];
        // A retry continues where the last try stopped: if the third of three editors refused, the
        // first two are skipped and only the third is asked again.
        if (entry.retired)
            continue;
        if (!entry.pause->retire())
            throw transitionStateError(u"Eski editör oturumu güvenle kapatılamadı.");
        entry.retired = true;
    }
    if (_ownershipChanged(*attempt, version, entryCount) || attempt->freezeFailed)
        throw transitionStateError(u"Eski editörler kapanırken sahiplik değişti.");
    const UiFuture<void> rebinding = rebindOf(*attempt, binding);
    co_await rebinding;
    const EditorTransitionBinding now = co_await _readBinding(*attempt);
    if (now != binding || _ownershipChanged(*attempt, version, entryCount) || attempt->freezeFailed)
        throw transitionStateError(u"Yeniden bağlama sırasında kurulum değişti.");
    for (const EditorTransitionEntry &entry : attempt->entries) {
        if (entry.retired)
            std::erase(_participants, entry.participant);
    }
    // Both counters rise before _finish announces idle, so a ticket made at epoch 2 already sees 3
    // and is not admitted.
    ++_membershipVersion;
    ++_rebindEpoch;
    _finish();
}

UiFuture<bool> EditorTransitionCoordinator::retryRecovery()
{
    // _retrying keeps out a second call while the first is suspended, since the phase may still be
    // recoveryRequired then.
    if (_phase != EditorTransitionPhase::recoveryRequired || !_attempt || _retrying)
        co_return false;
    const std::shared_ptr<Attempt> attempt = _attempt;
    _retrying = true;
    notifyListeners();
    bool settled = false;
    bool failed = false;
    // An editor that could not even be frozen may still be typing: such an attempt is
    // never settled by a retry.
    if (!attempt->freezeFailed) {
        try {
            if (co_await _joinPauses(attempt, false)) {
                const UiFuture<EditorTransitionRecoveryDecision> deciding =
                    uiFutureOf<EditorTransitionRecoveryDecision>(attempt->decideRecovery);
                const EditorTransitionRecoveryDecision decision = co_await deciding;
                std::optional<EditorTransitionBinding> now;
                if (decision.binding)
                    now = co_await _readBinding(*attempt);
                // The decision counts only if a fresh read still gives the binding it was verified
                // against; a decision without a binding settles nothing.
                if (now && *now == *decision.binding) {
                    switch (decision.action) {
                    case EditorTransitionRecoveryAction::retireAndRebind:
                        co_await _retireAndRebind(attempt, *decision.binding);
                        settled = true;
                        break;
                    case EditorTransitionRecoveryAction::resumeVerifiedSameOwner:
                        if (!attempt->editorsDisturbed && decision.binding == attempt->before && _resume(*attempt)) {
                            _finish();
                            settled = true;
                        }
                        break;
                    case EditorTransitionRecoveryAction::unresolved:
                        break;
                    }
                }
            }
        } catch (...) {
            failed = true;
        }
    }
    // _retireAndRebind may have thrown in the rebinding phase, which would shut out further
    // retries. Without an exception an unsettled attempt never left recoveryRequired.
    if (failed)
        _requireRecovery();
    _retrying = false;
    notifyListeners();
    co_return settled;
}

void EditorTransitionCoordinator::_finish()
{
    // Cleared before idle is announced, because listeners may register editors during that
    // notification and would have them frozen by the old attempt.
    _attempt.reset();
    _setPhase(EditorTransitionPhase::idle);
}

void EditorTransitionCoordinator::_requireRecovery() { _setPhase(EditorTransitionPhase::recoveryRequired); }

void EditorTransitionCoordinator::_setPhase(EditorTransitionPhase phase)
{
    _phase = phase;
    notifyListeners();
}

} // namespace orvel
