#pragma once

#include "core/utils/change_notifier.h"
#include "domain/repositories/notes_draft_store.h"
#include "services/close/ui_delay.h"
#include "services/recovery/draft_write_schedule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// Keeps what the user types in an open note safe before the note is saved: the newest
// staged title and content are written as the draft session's row 150 ms after the last
// change, and while changes keep coming at the latest 800 ms after the first change not yet
// written, so steady typing is never more than a second from the file. They are
// acknowledged once the save they belong to has landed. Sequences only grow,
// and acknowledged <= written <= staged at every step. flush and acknowledge never
// throw: a failure becomes errorMessage and false, and the staged state stays for the next
// attempt. Called on the UI thread only.
class NoteDraftJournal : public ChangeNotifier {
public:
    using FailureLog = std::function<void(const QString &message)>;

    static constexpr std::chrono::milliseconds debounce{150};
    // Below a second, so the write itself and a late timer still land inside it.
    static constexpr std::chrono::milliseconds maxWait{800};

    // `failureLog` receives the failure of the write that dispose starts, which no caller
    // waits for; by default the local diagnostics log.
    NoteDraftJournal(NotesDraftStore &store, NoteDraftSession draftSession, UiDelay delay = eventLoopDelay,
                     FailureLog failureLog = {});
    ~NoteDraftJournal() override;

    // StateError "Not taslak oturumu kapalı." once closed, "Not hedefi değişti." for
    // another note. The same revision, title and content as staged last change nothing.
    void stage(const NoteSummary &note, const TextDocumentContent &content);
    // Writes the newest staged state; true when everything staged is written. Asked again
    // from inside the running write (by the store or a listener), it cannot wait for that
    // write and answers false; the running write still takes up what is staged meanwhile.
    bool flush();
    // After the note was saved as `saved`: marks the written draft as saved; true when it
    // was and nothing newer is staged.
    bool acknowledge(const NoteDocument &saved);
    // Closes the journal: writes what is staged one last time and drops the listeners.
    void dispose() override;

    const NoteDraftSession &draftSession() const { return _draftSession; }
    qint64 stagedSequence() const { return _writes.stagedSequence(); }
    qint64 writtenSequence() const { return _writes.writtenSequence(); }
    qint64 acknowledgedSequence() const { return _acknowledgedSequence; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    bool isClosed() const { return _closed; }

private:
    struct Staged {
        NoteSummary note;
        TextDocumentContent content;
    };

    void _notify();

    NotesDraftStore &_store;
    NoteDraftSession _draftSession;
    FailureLog _failureLog;
    DraftWriteSchedule _writes;
    std::optional<Staged> _staged;
    std::optional<NoteDraftReceipt> _lastReceipt;
    qint64 _acknowledgedSequence = 0;
    bool _closed = false;
    std::optional<QString> _errorMessage;
};

} // namespace orvel
