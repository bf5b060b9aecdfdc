#pragma once

#include "domain/models/notes/notes_store_session.h"
#include "services/editor_transition/editor_transition_participant.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace orvel {

class EditorDocumentController;
class EditorInputLease;
class NoteDocumentPage;
class NoteDocumentSession;
class CreatorNativeDocumentEditor;
class NotesStorePort;

// A frozen note page: the record of everything it froze (the target, the session, each opened
// column controller with its input generation and revision, each mounted column editor). Every
// question is answered by comparing that record with the live objects; any difference makes
// the pause stale, and a stale pause neither checkpoints nor resumes.
class NoteDocumentTransitionPause final : public EditorTransitionPause,
                                          public std::enable_shared_from_this<NoteDocumentTransitionPause> {
public:
    struct Input {
        EditorDocumentController *controller;
        std::shared_ptr<EditorInputLease> lease;
        bool alreadySuspended;
        int inputGeneration;
        int revision;
    };
    struct Pane {
        QPointer<CreatorNativeDocumentEditor> editor;
        EditorDocumentController *controller;
        bool inputSuspended = false;
    };

    // Freezes the page and its session as the page stands now.
    explicit NoteDocumentTransitionPause(NoteDocumentPage &owner);

    UiFuture<bool> paused() override;
    UiFuture<bool> checkpoint() override;
    bool isCurrent() const override;
    bool canResume() const override;
    bool resume() override;
    bool retire() override;

    // The page may hand this pause out again.
    bool isReusable() const;
    bool retains(const NoteDocumentSession *session) const;
    const std::shared_ptr<NoteDocumentSession> &session() const { return _session; }
    bool unscoped() const { return _unscoped; }
    int sessionEpoch() const { return _sessionEpoch; }
    const std::shared_ptr<NotesStorePort> &store() const { return _store; }
    const NotesStoreSession &binding() const { return _binding; }
    const QString &noteId() const { return _noteId; }

private:
    bool _ownerIdentityMatches() const;
    bool _inputSnapshotMatches() const;
    bool _blockersResolved() const;

    QPointer<NoteDocumentPage> _owner;
    std::shared_ptr<NoteDocumentSession> _session;
    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    QString _noteId;
    int _sessionEpoch = 0;
    QStringList _columnIds;
    std::map<QString, EditorDocumentController *> _controllers;
    std::map<QString, Input> _inputs;
    std::vector<Pane> _panes;
    bool _unscoped = false;
    bool _eligible = true;
    bool _sessionPauseRequested = false;
    bool _sessionPauseStarted = false;
    std::exception_ptr _sessionPauseError;
    bool _panesSuspended = true;
    std::optional<UiFuture<bool>> _paused;
    bool _joined = false;
    bool _matchedAtJoin = false;
    bool _checkpointed = false;
    bool _resumed = false;
    bool _retired = false;
};

} // namespace orvel
