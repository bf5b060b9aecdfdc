#pragma once

#include "core/utils/change_notifier.h"
#include "domain/repositories/creator_recovery_store_port.h"
#include "services/close/ui_delay.h"
#include "services/recovery/draft_write_schedule.h"
#include "services/recovery/pending_editor_saves.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class SharedWrite;

// Runs `job` on a worker, then `answer` on the UI thread once the job ended.
using RecoveryDraftWorker = std::function<void(std::function<void()> job, std::function<void()> answer)>;

// What an acknowledgement run on the worker left (acknowledgeOnWorker).
struct RecoveryAcknowledgementAnswer {
    enum class Outcome {
        acknowledged, // the last written draft is the saved state and is marked so; `afterMarked` ran
        draftFailed,  // what was staged could not be written first
        savedFailed,  // the saved state could not be built
        refused,      // the last written draft is not the saved state, or the store did not mark it
        overtaken,    // a newer draft was staged after the run was asked for
        failed,       // `afterMarked` threw
    };
    Outcome outcome = Outcome::failed;
    // The saved state, once it was built.
    std::optional<DocumentRevisionSnapshot> saved{};
};

// An acknowledgement handed to the worker: the saved state is built there, compared with the
// last written draft and marked saved in the store, then `afterMarked` runs there too.
struct RecoveryAcknowledgementRun {
    std::function<DocumentRevisionSnapshot()> saved;
    // The owner's own work after the mark (a checkpoint, a recount); throws to fail the run.
    std::function<void(const DocumentRevisionSnapshot &saved)> afterMarked{};
    // On the UI thread once the run was taken in: after the worker's answer, or inside a flush
    // or dispose that waited for it first.
    std::function<void(const RecoveryAcknowledgementAnswer &answer)> answer{};
};

// How a journal takes part in closing its tab or the window, and where a failed last write
// goes: its owner shows it to the user.
struct DocumentRecoveryJournalHooks {
    UiDelay delay = eventLoopDelay;
    PendingEditorSaves *saves = &PendingEditorSaves::instance();
    std::optional<qint64> saveScope{};
    PendingEditorSaves::OnBlocked onBlocked{};
    std::function<void(const QString &message)> finalFlushFailed{};
    // Where a draft due by its timers is built and written; without one the timer writes it
    // on the UI thread.
    RecoveryDraftWorker worker{};
};

// The crash-recovery writer of one open creator document: every staged state is written as
// the session's recovery draft 150 ms after the last change, and at the latest `maxWait` after
// the first change not yet written, so steady typing is never unprotected until a pause. With
// a worker, a draft due by the timers is built and written there, and so is an acknowledgement
// asked through acknowledgeOnWorker; flush, acknowledgePersisted and dispose wait for that job
// and then write what was staged after it, so a draft is never written twice nor acknowledged
// before it is stored. Once the document is saved the draft is acknowledged. Counters only grow, and
// acknowledged <= written <= staged at every step. flush and acknowledgePersisted never throw.
//
// The journal registers its flush in the pending-saves register for as long as it lives, so a
// tab or window close waits for it; after dispose it stays there only while its last write has
// failed, which is also reported through `finalFlushFailed`. UI thread only.
class DocumentRecoveryJournal : public ChangeNotifier {
public:
    static constexpr std::chrono::milliseconds debounce{150};
    // Below one second, so that the write and a late timer still land within the second.
    static constexpr std::chrono::milliseconds maxWait{900};

    DocumentRecoveryJournal(DocumentDraftSession session, CreatorRecoveryStorePort &store,
                            DocumentRecoveryJournalHooks hooks = {});
    ~DocumentRecoveryJournal() override;

    // StateError "Kurtarma oturumu kapalı." once disposed.
    void stage(const DocumentRevisionSnapshot &snapshot);
    // The snapshot is built when it is written, at most once per stage.
    void stageBuilder(std::function<DocumentRevisionSnapshot()> builder);
    // Writes what is staged now; true when everything staged is in the store. Asked again
    // from inside the running write, it cannot wait for it and answers false; the running
    // write still takes up what was staged meanwhile.
    bool flush();
    // After the document was saved as `saved`: marks the last written draft as saved.
    bool acknowledgePersisted(const DocumentRevisionSnapshot &saved);
    // The same on the worker, behind a draft write under way, and writing first what is staged
    // then. One run at a time; StateError "Kurtarma oturumu kapalı." once disposed. A run not
    // begun when the journal is disposed is dropped without an answer.
    void acknowledgeOnWorker(RecoveryAcknowledgementRun run);
    bool acknowledgementPending() const;
    // Closes the journal after one last write of what is staged.
    void dispose() override;

    const DocumentDraftSession &session() const { return _session; }
    qint64 stagedSequence() const { return _writes.stagedSequence(); }
    qint64 writtenSequence() const { return _writes.writtenSequence(); }
    qint64 acknowledgedSequence() const { return _acknowledgedSequence; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    bool isClosed() const { return _closed; }

private:
    // What a write of the staged state left: the written snapshot and its receipt, or its failure.
    struct DraftWrite {
        std::optional<DocumentRevisionSnapshot> snapshot;
        std::optional<DocumentDraftReceipt> receipt;
        std::exception_ptr failure;
    };
    // What comparing the last written draft with a saved state, and marking it so, left.
    struct SavedMark {
        // The draft is the saved state and is marked so, now or before.
        bool holds = false;
        // The store was asked to mark it, and threw when `failed`.
        bool tried = false;
        bool failed = false;
        // The draft sequence the store marked saved.
        std::optional<qint64> marked{};
    };
    // An acknowledgement run: what the worker made of it.
    struct Acknowledgement {
        RecoveryAcknowledgementRun run;
        std::atomic<bool> overtaken{false};
        RecoveryAcknowledgementAnswer answer{};
        SavedMark mark{};
    };
    // The last written draft and its receipt when a job began.
    struct LastDraft {
        std::optional<DocumentRevisionSnapshot> written;
        std::optional<DocumentDraftReceipt> receipt;
        qint64 acknowledged = 0;
        // Something staged was not acknowledged yet.
        bool behind = false;
    };
    struct InFlight {
        // The draft written by the job, when it writes one.
        std::optional<qint64> sequence{};
        std::shared_ptr<DraftWrite> result;
        std::shared_ptr<SharedWrite> write;
        std::shared_ptr<Acknowledgement> acknowledgement{};
    };

    void _staged();
    void _due();
    void _writeOnWorker();
    void _startAcknowledgement();
    // Hands the staged draft of `sequence` (when given) and the acknowledgement (when given) to the worker.
    void _launch(std::optional<qint64> sequence, std::shared_ptr<Acknowledgement> acknowledgement);
    // On the worker: the run after the job's draft write, if it had one.
    static void _acknowledge(Acknowledgement &acknowledgement, CreatorRecoveryStorePort &store,
                             const DocumentDraftSession &session, const DraftWrite &draft, const LastDraft &last);
    // On either thread: marks `written`, stored with `receipt`, as `saved` unless it is not
    // that state or is marked up to `acknowledged` already.
    static SavedMark _markSaved(CreatorRecoveryStorePort &store, const DocumentDraftSession &session,
                                const std::optional<DocumentRevisionSnapshot> &written,
                                const std::optional<DocumentDraftReceipt> &receipt, qint64 acknowledged,
                                const DocumentRevisionSnapshot &saved);
    // On the UI thread: counts what the store marked and tells the user how the mark went.
    void _takeMark(const SavedMark &mark);
    // What comes after a job was taken in: the answer of its acknowledgement, then the run waiting.
    void _afterLanding();
    // Waits for the write on the worker (or runs it here when no worker began it) and takes
    // its result in.
    DraftWriteSchedule::Outcome _landInFlight();
    bool _report(DraftWriteSchedule::Outcome outcome);
    void _writeStaged(qint64 sequence);
    void _notify();

    DocumentDraftSession _session;
    CreatorRecoveryStorePort &_store;
    DocumentRecoveryJournalHooks _hooks;
    PendingEditorSaves::PendingFlush _pendingFlush;
    // Lets a close that asks after the journal is gone do nothing.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
    DraftWriteSchedule _writes;
    std::optional<DocumentRevisionSnapshot> _stagedSnapshot;
    std::function<DocumentRevisionSnapshot()> _stagedBuilder;
    std::optional<DocumentRevisionSnapshot> _lastWritten;
    std::optional<DocumentDraftReceipt> _lastReceipt;
    std::optional<InFlight> _inFlight;
    std::shared_ptr<Acknowledgement> _waitingAcknowledgement;
    std::shared_ptr<Acknowledgement> _landedAcknowledgement;
    // A timer came while the worker wrote: the next write starts when it answers.
    bool _dueAgain = false;
    qint64 _acknowledgedSequence = 0;
    bool _closed = false;
    std::optional<QString> _errorMessage;
};

} // namespace orvel
