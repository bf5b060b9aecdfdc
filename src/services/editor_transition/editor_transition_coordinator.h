#pragma once

#include "core/utils/change_notifier.h"
#include "services/close/ui_delay.h"
#include "services/editor_transition/editor_transition_participant.h"
#include "services/editor_transition/editor_transition_types.h"
#include "services/editor_transition/ui_future.h"

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

namespace detail {
struct EditorTransitionAttempt;
}

using EditorTransitionBindingReader = std::function<UiFuture<EditorTransitionBinding>()>;
using EditorTransitionRebindStep = std::function<UiFuture<void>(const EditorTransitionBinding &)>;
using EditorTransitionRecoveryDecider = std::function<UiFuture<EditorTransitionRecoveryDecision>()>;

// Handed to a transition's operation while it runs.
class EditorTransitionCommitContext {
public:
    EditorTransitionCommitContext(std::shared_ptr<detail::EditorTransitionAttempt> attempt,
                                  std::function<bool()> ownerCheck);

    // Called right before the operation's first step that changes the database or the
    // account: from then on a failure leaves the editors frozen for a recovery instead of
    // resuming them. Throws StateError outside the operation or once the editors changed.
    void markMutationDispatched() const;

private:
    std::shared_ptr<detail::EditorTransitionAttempt> _attempt;
    std::function<bool()> _ownerCheck;
};

// How long a participant's pause or checkpoint may take before it counts as failed: a stuck
// editor never keeps the window locked. The operation and the reads of the binding have no
// such bound; a binding that could not be read would leave the outcome open for good.
inline constexpr std::chrono::milliseconds kEditorTransitionParticipantTimeLimit{30000};

struct EditorTransitionCoordinatorOptions {
    std::chrono::milliseconds participantTimeLimit = kEditorTransitionParticipantTimeLimit;
    UiDelay delay = eventLoopDelay;
};

// One per process: runs the operations that replace or rebind the database under the open
// editors. Around each it freezes every registered editor, waits until each has paused and
// checkpointed, runs the operation, and then resumes the same editors or retires them so
// new ones bind to the new database. When the outcome cannot be established it stays in
// recoveryRequired, the editors frozen, until retryRecovery settles it.
//
// UI thread only. Listeners hear every phase change and every change of the retrying flag.
class EditorTransitionCoordinator : public ChangeNotifier {
public:
    explicit EditorTransitionCoordinator(EditorTransitionCoordinatorOptions options = {});
    ~EditorTransitionCoordinator() override;

    EditorTransitionPhase phase() const { return _phase; }
    // Editors may open documents only while this holds: exactly in idle.
    bool canAdmit() const { return _phase == EditorTransitionPhase::idle; }
    // Rises by one after every rebind; views that show documents rebuild on it.
    qint64 rebindEpoch() const { return _rebindEpoch; }
    qint64 viewEpoch() const { return _rebindEpoch; }
    qint64 membershipVersion() const { return _membershipVersion; }
    // Whether a recovery retry is running.
    bool isRetrying() const { return _retrying; }
    bool isRegistered(const std::shared_ptr<EditorTransitionParticipant> &participant) const;

    // Runs one transition; never fails: every failure ends in a status. The value is the
    // operation's, present only with completed.
    template <class T>
    UiFuture<EditorTransitionResult<T>> run(std::function<UiFuture<T>(EditorTransitionCommitContext)> operation,
                                            EditorTransitionBindingReader readBinding,
                                            EditorTransitionRebindStep rebind,
                                            EditorTransitionRecoveryDecider decideRecovery);

    // In recoveryRequired: tries once to settle the attempt; true when back at idle.
    UiFuture<bool> retryRecovery();

    void registerParticipant(const std::shared_ptr<EditorTransitionParticipant> &participant);
    void unregisterParticipant(const std::shared_ptr<EditorTransitionParticipant> &participant);

private:
    using Attempt = detail::EditorTransitionAttempt;
    using Operation = std::function<UiFuture<void>(EditorTransitionCommitContext)>;

    UiFuture<EditorTransitionStatus> _run(Operation operation, EditorTransitionBindingReader readBinding,
                                          EditorTransitionRebindStep rebind,
                                          EditorTransitionRecoveryDecider decideRecovery);
    UiFuture<EditorTransitionStatus> _transition(std::shared_ptr<Attempt> attempt, Operation operation);
    UiFuture<EditorTransitionStatus> _cancel(std::shared_ptr<Attempt> attempt);
    UiFuture<bool> _joinPauses(std::shared_ptr<Attempt> attempt, bool requireSuccess);
    UiFuture<void> _retireAndRebind(std::shared_ptr<Attempt> attempt, EditorTransitionBinding binding);
    UiFuture<EditorTransitionBinding> _readBinding(const Attempt &attempt);
    void _freezeOne(Attempt &attempt, const std::shared_ptr<EditorTransitionParticipant> &participant);
    bool _current(const std::shared_ptr<Attempt> &attempt) const;
    bool _ownershipChanged(const Attempt &attempt, qint64 version, std::size_t entryCount) const;
    bool _resume(Attempt &attempt);
    void _finish();
    void _requireRecovery();
    void _setPhase(EditorTransitionPhase phase);
    template <class T>
    UiFuture<T> _bounded(UiFuture<T> step) const;

    EditorTransitionCoordinatorOptions _options;
    EditorTransitionPhase _phase = EditorTransitionPhase::idle;
    std::shared_ptr<Attempt> _attempt;
    std::vector<std::shared_ptr<EditorTransitionParticipant>> _participants; // insertion order
    qint64 _membershipVersion = 0;
    qint64 _rebindEpoch = 0;
    bool _retrying = false;
};

namespace detail {

template <class T>
UiFuture<void> keepTransitionValue(UiFuture<T> work, std::shared_ptr<std::optional<T>> into)
{
    into->emplace(co_await work);
}

template <class T>
UiFuture<EditorTransitionResult<T>> withTransitionValue(UiFuture<EditorTransitionStatus> status,
                                                        std::shared_ptr<std::optional<T>> value)
{
    const EditorTransitionStatus outcome = co_await status;
    co_return EditorTransitionResult<T>{outcome,
                                        outcome == EditorTransitionStatus::completed ? *value : std::nullopt};
}

} // namespace detail

template <class T>
UiFuture<EditorTransitionResult<T>> EditorTransitionCoordinator::run(
    std::function<UiFuture<T>(EditorTransitionCommitContext)> operation, EditorTransitionBindingReader readBinding,
    EditorTransitionRebindStep rebind, EditorTransitionRecoveryDecider decideRecovery)
{
    auto value = std::make_shared<std::optional<T>>();
    Operation erased = [operation = std::move(operation), value](EditorTransitionCommitContext context) {
        return detail::keepTransitionValue<T>(operation(std::move(context)), value);
    };
    return detail::withTransitionValue<T>(
        _run(std::move(erased), std::move(readBinding), std::move(rebind), std::move(decideRecovery)), value);
}

} // namespace orvel
