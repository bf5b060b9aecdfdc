#pragma once

#include "services/editor_transition/editor_transition_participant.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace orvel {

class CreatorDocumentWorkspace;
class CreatorNativeDocumentEditor;
class CreatorNativeDocumentSession;
class CreatorWorkspaceSessions;
class DocumentRecoveryJournal;
class EditorDocumentController;
class EditorInputLease;

// A frozen document workspace: every opened column session stops saving and every column
// editor stops taking input. It records what it froze (the session pool, each opened session
// with its controller, the lease it took and the controller's input generation after it) and
// answers every question by comparing that record with the live objects: a difference, such
// as a lease someone else took since, makes it stale, and a stale pause neither checkpoints
// nor resumes.
class CreatorWorkspaceTransitionPause final : public EditorTransitionPause {
public:
    explicit CreatorWorkspaceTransitionPause(CreatorDocumentWorkspace &owner);

    UiFuture<bool> paused() override;
    UiFuture<bool> checkpoint() override;
    bool isCurrent() const override;
    bool canResume() const override;
    bool resume() override;
    bool retire() override;

    // Neither resumed nor retired, and its leases are still exactly the ones it took.
    bool canReturnFromFreeze() const;
    // Neither resumed nor retired, over the same workspace and the same opened columns: a new
    // pause may take its place.
    bool canRefreeze() const;
    // Makes way for a new pause: the columns save and take input again, and this pause answers
    // no more. False when someone else still holds a column; the pause then keeps every column
    // as it held them, stays the workspace's and can never resume.
    bool giveWay();
    bool isResumed() const { return _resumed; }
    bool isRetired() const { return _retired; }

private:
    struct Pane {
        int index;
        CreatorNativeDocumentSession *session;
        QPointer<CreatorNativeDocumentEditor> editor;
        EditorDocumentController *controller;
        std::shared_ptr<EditorInputLease> lease;
        int inputGeneration;
        bool foreignLease;
        bool inputSuspended;
    };

    bool _ownersAlive() const;
    bool _rosterExact() const;
    bool _leasesExact() const;
    bool _structurallyCurrent() const;
    void _takeLeases();
    // Releases this pause's leases; false when someone else still holds a column.
    bool _releaseLeasesUnlessHeldElsewhere();
    // The frozen blocks handed on, the sessions and editors resumed; false when an editor refused.
    bool _giveColumnsBack();

    QPointer<CreatorDocumentWorkspace> _owner;
    CreatorWorkspaceSessions *_sessions;
    int _generation;
    int _pauseGeneration;
    int _paneNamespace;
    std::vector<Pane> _panes;
    const DocumentRecoveryJournal *_journal;
    bool _editorsAdmitted = true;
    bool _checkpointed = false;
    bool _resumed = false;
    bool _retired = false;
    bool _superseded = false;
};

} // namespace orvel
