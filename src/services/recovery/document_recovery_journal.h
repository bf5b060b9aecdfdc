#pragma once

#include "core/utils/change_notifier.h"
#include "domain/repositories/creator_recovery_store_port.h"
#include "services/close/ui_delay.h"
#include "services/recovery/draft_write_schedule.h"
#include "services/recovery/pending_editor_saves.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class SharedWrite;

// Runs `job` on a worker, then `answer` on the UI thread once the job ended.
using RecoveryDraftWorker = std::function<void(std::function<void()> job, std::function<void()> answer)>;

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
// a worker, a draft due by the timers is built and written there; flush, acknowledgePersisted
// and dispose wait for that write and then write what was staged after it, so a draft is
// never written twice nor acknowledged before it is stored. Once the document is saved the
// draft is acknowledged. Counters only grow, and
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
    struct InFlight {
        qint64 sequence = 0;
        std::shared_ptr<DraftWrite> result;
        std::shared_ptr<SharedWrite> write;
    };

    void _due();
    void _writeOnWorker();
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
    // A timer came while the worker wrote: the next write starts when it answers.
    bool _dueAgain = false;
    qint64 _acknowledgedSequence = 0;
    bool _closed = false;
    std::optional<QString> _errorMessage;
};

} // namespace orvel
