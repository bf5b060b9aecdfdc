/*
 * Holds back an editor's registration until the coordinator can admit it, trying again on each
 * notification, and withdraws it on disposal. The epoch stored at construction shuts the ticket
 * out for good once a rebind has happened.
 */
#include "services/editor_transition/editor_transition_membership.h"

#include "services/editor_transition/editor_transition_coordinator.h"

namespace orvel {

EditorTransitionMembership::EditorTransitionMembership(std::shared_ptr<EditorTransitionCoordinator> coordinator,
                                                       std::function<void()> start,
                                                       std::shared_ptr<EditorTransitionParticipant> participant)
    : _coordinator(std::move(coordinator)), _participant(std::move(participant)), _start(std::move(start)),
      _rebindEpoch(_coordinator->rebindEpoch())
{
    // A notification may reach a copy of the listener list after this ticket is gone.
    _listener = _coordinator->addListener([this, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.expired())
            tryAdmit();
    });
}

EditorTransitionMembership::~EditorTransitionMembership() { dispose(); }

void EditorTransitionMembership::tryAdmit()
{
    if (_disposed || _admitted)
        return;
    if (!_coordinator->canAdmit() || _coordinator->rebindEpoch() != _rebindEpoch)
        return;
    // Set before the calls below, so a notification arriving during them cannot register or start
    // the editor twice.
    _admitted = true;
    _coordinator->registerParticipant(_participant);
    if (_start)
        _start();
}

void EditorTransitionMembership::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Expires the listener's weak pointer, so a notification already under way no longer touches
    // this object.
    _alive.reset();
    _coordinator->removeListener(_listener);
    if (_admitted)
        _coordinator->unregisterParticipant(_participant);
}

} // namespace orvel
