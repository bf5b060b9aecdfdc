#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace orvel {

class EditorTransitionCoordinator;
class EditorTransitionParticipant;

// An editor's admission ticket. The editor opens its document only once admitted, and it is
// admitted only while the coordinator is idle and has not rebound since the ticket was made:
// an editor of the old database never comes back after a rebind; its view builds a new one.
class EditorTransitionMembership {
public:
    EditorTransitionMembership(std::shared_ptr<EditorTransitionCoordinator> coordinator, std::function<void()> start,
                               std::shared_ptr<EditorTransitionParticipant> participant);
    ~EditorTransitionMembership();
    EditorTransitionMembership(const EditorTransitionMembership &) = delete;
    EditorTransitionMembership &operator=(const EditorTransitionMembership &) = delete;

    // Registers the participant and calls the start callback once admission is possible;
    // the owner calls it right after construction, the coordinator's notifications later.
    void tryAdmit();
    // Stops listening and, when admitted, unregisters the participant. Once only.
    void dispose();
    bool isAdmitted() const { return _admitted; }

private:
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    std::shared_ptr<EditorTransitionParticipant> _participant;
    std::function<void()> _start;
    qint64 _rebindEpoch;
    int _listener = 0;
    bool _admitted = false;
    bool _disposed = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace orvel
