#pragma once

#include "services/editor_transition/editor_transition_participant.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace orvel {

class CreatorNativeDocumentEditor;
class CreatorNativeDocumentSession;
class EditorDocumentController;
class EditorInputLease;

// What freeze answers an editor that cannot be paused now: a rejected pause gives the
// transition up at once; a blocked one lets the others pause but fails every checkpoint, so
// the transition is given up before it commits, and it resumes without doing anything.
class RejectedEditorTransitionPause final : public EditorTransitionPause {
public:
    UiFuture<bool> paused() override { return UiFuture<bool>::ready(false); }
    UiFuture<bool> checkpoint() override { return UiFuture<bool>::ready(false); }
    bool isCurrent() const override { return false; }
    bool canResume() const override { return false; }
    bool resume() override { return false; }
    bool retire() override { return false; }
};

class BlockedEditorTransitionPause final : public EditorTransitionPause {
public:
    UiFuture<bool> paused() override { return UiFuture<bool>::ready(true); }
    UiFuture<bool> checkpoint() override { return UiFuture<bool>::ready(false); }
    bool isCurrent() const override { return false; }
    bool canResume() const override { return true; }
    bool resume() override { return true; }
    bool retire() override { return false; }
};

// The paused state of an editor that owns its session: the session's autosave stopped, an
// input lease on its controller, and the identities and counters taken at the freeze, which
// every later question checks again. The pause keeps the session alive when the editor goes
// away during the transition, and closes it once the input resumes. UI thread only.
class CreatorNativeEditorTransitionPause final : public EditorTransitionPause {
public:
    struct Frozen {
        std::shared_ptr<CreatorNativeDocumentSession> session;
        EditorDocumentController *controller = nullptr;
        int generation = 0;
        std::shared_ptr<EditorInputLease> lease;
        int inputGeneration = 0;
        bool foreignLease = false;
        bool admitted = false;
        bool inputSuspended = false;
        bool sessionPaused = false; // its pauseForRecovery did not fail
    };

    CreatorNativeEditorTransitionPause(CreatorNativeDocumentEditor &editor, Frozen frozen);

    UiFuture<bool> paused() override;
    UiFuture<bool> checkpoint() override;
    bool isCurrent() const override;
    bool canResume() const override;
    bool resume() override;
    bool retire() override;

    bool canReturnFromFreeze() const;
    bool canRefreeze() const;
    // The editor went away while frozen: `close` ends the session once the input resumes.
    void editorClosed(std::function<void()> close);

private:
    bool _structureIsCurrent() const;
    bool _localLeaseIsExact() const;
    bool _capturedWriterCanRetire() const;

    QPointer<CreatorNativeDocumentEditor> _editor;
    Frozen _frozen;
    bool _joined = false;
    bool _checkpointed = false;
    bool _resumed = false;
    bool _retired = false;
    std::function<void()> _closeAfterResume;
};

} // namespace orvel
