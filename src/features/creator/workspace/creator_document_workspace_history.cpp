/*
 * Lets the user go back to an earlier state of the open document, or copy one into a new idea. The
 * column sessions are paused, the current draft is flushed and the history is listed in a dialog;
 * its choice goes to _recoveryChosen, and _endRecoveryHistory lifts the pause. While
 * _applyingRecovery is set, stored tasks that arrive are parked in _tasksDuringRecovery, and the
 * end step delivers them or, after a restore, drops them for a fresh read.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "core/errors/errors.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/recovery/creator_document_recovery_dialog.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "features/shared/recovery/creator_recovery_history.h"
#include "features/shared/recovery/creator_sync_conflicts_dialog.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_store_port_providers.h"
#include "services/recovery/document_recovery_journal.h"
#include "ui/widgets/snack_bar_overlay.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kDraftPrefix = u"draft:"_s;
const QString kRevisionPrefix = u"revision:"_s;

const QString kHistoryFailed = u"Kurtarma işlemi tamamlanamadı. Belge değişmiş veya kronometre çalışıyor olabilir. "
                               "Metinleriniz korundu; geçmişi yeniden açın."_s;

// The prefix is cut by length, unchecked, so isDraft has to agree with the id. A draft "draft:s1"
// at sequence 4 becomes {"s1", 4}; "revision:r7" becomes {"r7"}, without a sequence.
DocumentRecoveryReference referenceOf(const CreatorRecoveryItem &item)
{
    if (item.isDraft)
        return {item.id.mid(kDraftPrefix.size()), item.sequence};
    return {item.id.mid(kRevisionPrefix.size())};
}

// A preview of exactly the entry listed: a draft that moved on since the list was read shows
// nothing.
std::optional<DocumentRevisionSnapshot> previewOf(CreatorRecoveryStorePort &store, const DocumentDraftSession &session,
                                                  qint64 ideaId, const CreatorRecoveryItem &item)
{
    // Checked on both sides of the read, so that a session change landing while the entry is read
    // is covered too.
    store.verifySession(session);
    std::optional<DocumentRevisionSnapshot> snapshot;
    if (item.isDraft) {
        const std::optional<DocumentRecoveryDraft> draft = store.readDraft(ideaId, item.id.mid(kDraftPrefix.size()));
        // An entry listed at sequence 4 whose draft now stands at 5 leaves the snapshot empty,
        // without an error.
        if (draft && item.sequence == draft->summary.draftSequence)
            snapshot = draft->snapshot;
    } else {
        snapshot = creatorRecoveryEntrySnapshot(store, ideaId, item);
    }
    store.verifySession(session);
    return snapshot;
}

} // namespace

void CreatorDocumentWorkspace::showRecoveryHistory()
{
    // A journal that was not bound earlier gets another attempt; if there is still none, the check
    // below returns before anything is paused.
    if (!_draftSession || !_recoveryJournal)
        _startRecovery();
    if (_frozen || _busy || _recoveryHistoryOpen || !_hasRecovery() || !_draftSession || !_recoveryJournal
        || !_sessions)
        return;
    // Handed through the dialog to the end step, so the sessions paused here are the ones resumed
    // or retired, whatever is opened later.
    const QList<CreatorNativeDocumentSession *> paused = _sessions->opened();
    _recoveryHistoryOpen = true;
    // Also holds back acknowledgement runs, which would otherwise mark drafts while the history is
    // being read.
    _applyingRecovery = true;
    _busy = true;
    _refresh();
    // The columns stop saving: what the history reads stays what the dialog acts on.
    for (CreatorNativeDocumentSession *session : paused)
        session->pauseForRecovery();
    const auto available = std::make_shared<CreatorRecoveryAvailability>(true);
    const CreatorRecoveryWorkspacePorts ports = *_parameters.recoveryPorts;
    const DocumentDraftSession session = *_draftSession;

    std::optional<CreatorDocumentRecoveryTarget> target;
    QList<CreatorRecoveryItem> entries;
    try {
        // Staging, flushing and listing keep this order: a list read before the flush could name
        // the draft at an older sequence, and its preview would then come back empty.
        if (!_dirtyRecoveryColumns.empty() || _layoutStale)
            _stagePendingRecoverySnapshot(_recoverySnapshot());
        if (!_recoveryJournal->flush())
            throw StateError(u"Mevcut taslağın kurtarma kopyası kaydedilemedi."_s);
        target = ports.documentRecovery->readTarget(session);
        entries = creatorRecoveryHistory(*ports.store, _parameters.ideaId);
    } catch (const std::exception &) {
        _recoveryMessage = kHistoryFailed;
        _recoveryStatusChanged();
        _endRecoveryHistory(paused, false, session, available);
        return;
    }

    // Shared with the dialog: _invalidateRecoveryPreview turns it false when the content changes,
    // and _recoveryChosen then refuses the choice.
    _recoveryPreviewValid = available;
    const std::weak_ptr<int> alive = _alive;
    const qint64 ideaId = _parameters.ideaId;
    CreatorDocumentRecoveryDialogConfig config{
        .entries = std::move(entries),
        .loadPreview =
            [store = ports.store, session, ideaId](const CreatorRecoveryItem &item, CreatorRecoveryPreviewDone done) {
                // Works on its own copies of the store pointer and the session, not on the
                // workspace. A failure is handed over as the exception, an entry that moved on as
                // an empty snapshot.
                std::optional<DocumentRevisionSnapshot> snapshot;
                try {
                    snapshot = previewOf(*store, session, ideaId, item);
                } catch (const std::exception &) {
                    return done(std::nullopt, std::current_exception());
                }
                done(std::move(snapshot), nullptr);
            },
        .available = available,
    };
    if (ports.syncConflicts)
        config.onSyncConflicts = [this, alive, conflicts = ports.syncConflicts] {
            // The result of a solved conflict is reported as a copy, so the document open here is
            // not replaced by it.
            showCreatorSyncConflicts(this, *conflicts, [this, alive](std::optional<CreatorDocumentRecoveryResult> copy) {
                if (!alive.expired() && copy && _parameters.onRecoveryApplied)
                    _parameters.onRecoveryApplied(*copy, true);
            });
        };
    // The target read before the dialog opened travels with the callback, and a restore is made
    // against that state. It is set here, since a failed read has already returned.
    showCreatorDocumentRecoveryDialog(
        this, std::move(config),
        [this, alive, paused, available, target](std::optional<CreatorRecoverySelection> selection) {
            if (!alive.expired())
                _recoveryChosen(selection, paused, available, *target);
        });
}

void CreatorDocumentWorkspace::_recoveryChosen(const std::optional<CreatorRecoverySelection> &selection,
                                               const QList<CreatorNativeDocumentSession *> &paused,
                                               const std::shared_ptr<CreatorRecoveryAvailability> &available,
                                               const CreatorDocumentRecoveryTarget &target)
{
    // Copied because a restore resets _draftSession, while the end step still needs the old
    // session for reading the document back.
    const std::optional<DocumentDraftSession> startedWith = _draftSession;
    const DocumentRecoveryJournal *journal = _recoveryJournal.get();
    // Asked again after the flush and after the session check, as either may take time or call
    // back. The old journal is only compared by address, never used through this pointer.
    const auto unchanged = [&] {
        return !_frozen && available->available() && journal && journal == _recoveryJournal.get() && _draftSession
               && startedWith && _draftSession->sessionId() == startedWith->sessionId();
    };
    if (!selection || !unchanged()) {
        _endRecoveryHistory(paused, false, startedWith, available);
        return;
    }
    const CreatorRecoveryWorkspacePorts ports = *_parameters.recoveryPorts;
    // These two differ for a copy, which is stored but restores nothing. In the catch, stored
    // picks the message: a failure after the write must not tell the user that nothing was saved.
    // At the end, restored decides between rereading the document and resuming the paused columns.
    bool stored = false;
    bool restored = false;
    try {
        const DocumentRecoveryReference reference = referenceOf(selection->item);
        // What was on screen, table drafts included, stays a draft of its own.
        _stagePendingRecoverySnapshot(_recoverySnapshot());
        if (!_recoveryJournal->flush())
            throw StateError(u"Güncel tablo taslağı kurtarma kopyasına yazılamadı."_s);
        // A screen that held only the stored document leaves no draft to offer: the restore
        // keeps that state as its revision before. Unsaved work does not match and stays.
        if (!selection->asCopy)
            _recoveryJournal->acknowledgePersisted(_storedRecoverySnapshot());
        if (!unchanged())
            return _endRecoveryHistory(paused, false, startedWith, available);
        ports.store->verifySession(*startedWith);
        if (!unchanged())
            return _endRecoveryHistory(paused, false, startedWith, available);

        const CreatorDocumentRecoveryResult result =
            selection->asCopy ? ports.documentRecovery->createCopy(selection->snapshot, *startedWith, reference)
                              : ports.documentRecovery->restore(target.layout, target.tasks, selection->snapshot,
                                                                target.snapshot, *startedWith, reference);
        stored = true;
        if (!selection->asCopy) {
            _restoredFromHistory = true;
            // Set before the steps that may throw, so that a failure halfway does not make the end
            // step resume sessions already retired.
            restored = true;
            for (CreatorNativeDocumentSession *session : paused)
                session->retireAfterRecovery();
            // The old journal has to go before the install, because _startRecovery does nothing
            // while one is bound.
            _dropRecoveryJournal();
            _draftSession.reset();
            // A snapshot left pending would be staged into the next journal by _recoveryStarted,
            // making the replaced text the draft of the restored document.
            _pendingRecoverySnapshot.reset();
            _pendingRecoverySnapshotBuilder = nullptr;
            _tasksDuringRecovery.reset();
            _pendingLayout.reset();
            // Needed before the install: the recovery binding and the snapshot title prefer this
            // idea to the one the workspace was opened with.
            _restoredIdea = result.idea;
            _parameters.tasks = result.tasks;
            // The restored document gets new columns and, through them, a new draft session.
            _retirePool();
            _installDocument(result.layout);
        }
        if (_parameters.onRecoveryApplied)
            _parameters.onRecoveryApplied(result, selection->asCopy);
        // Whoever shows the restored or copied idea's layout reads it again.
        if (_parameters.container && result.idea.id())
            _parameters.container->invalidate(creatorWorkspaceLayoutProvider(*result.idea.id()));
        SnackBarOverlay::of(this).showMessage(
            selection->asCopy ? u"“"_s + result.idea.title() + u"” İçerik Üretimi listesine eklendi. Kaynak belge "
                                                                "değişmedi."_s
                              : u"Sürüm geri yüklendi. Önceki metinler Kurtarma ve geçmiş bölümünde korundu."_s,
            kSnackBarDuration);
    } catch (const std::exception &) {
        _recoveryMessage =
            stored ? u"Kurtarma işlemi kaydedildi; görünüm yenilenemedi. Editörü yeniden açın."_s : kHistoryFailed;
        _recoveryStatusChanged();
    }
    _endRecoveryHistory(paused, restored, startedWith, available);
}

void CreatorDocumentWorkspace::_endRecoveryHistory(const QList<CreatorNativeDocumentSession *> &paused, bool restored,
                                                   const std::optional<DocumentDraftSession> &startedWith,
                                                   const std::shared_ptr<CreatorRecoveryAvailability> &available)
{
    // Read back from the store rather than taken from the restore's result. If that fails, the
    // installed document stays on screen and the message asks for reopening.
    std::optional<CreatorDocumentRecoveryTarget> reread;
    if (restored && startedWith) {
        try {
            reread = _parameters.recoveryPorts->documentRecovery->readTarget(*startedWith);
        } catch (const std::exception &) {
            _recoveryMessage = u"Geri yükleme kaydedildi; güncel görünüm doğrulanamadı. Editörü yeniden açın."_s;
        }
    }
    _recoveryHistoryOpen = false;
    // Cleared only if it is still this dialog's flag; a newer one is left alone.
    if (_recoveryPreviewValid == available)
        _recoveryPreviewValid.reset();
    _applyingRecovery = false;
    // After a restore the paused sessions are retired and their pool replaced, so these pointers
    // are not touched again.
    if (!restored && !_frozen)
        for (CreatorNativeDocumentSession *session : paused)
            session->resumeAfterRecovery();
    _busy = false;
    const std::optional<QList<CreatorIdeaTask>> arrived = std::exchange(_tasksDuringRecovery, std::nullopt);
    // Two levels of optional: an empty outer one means no layout arrived during the dialog, an
    // empty inner one that the arrived state holds no layout.
    const std::optional<std::optional<Json>> layout = std::exchange(_pendingLayout, std::nullopt);
    // A restore whose reread failed takes neither branch: what was parked may predate the restore
    // and is dropped.
    if (restored && reread && _sessions) {
        _sessions->document().receiveTasks(reread->tasks);
        // Title and body follow the reread snapshot, as later recovery snapshots take their title
        // from here; a missing body becomes empty text.
        if (_restoredIdea)
            _restoredIdea =
                _restoredIdea->copyWith({.title = reread->snapshot.title(),
                                         .markdownBody = reread->snapshot.legacyMarkdownBody().value_or(QString())});
        _receiveLayout(reread->layout, false, true);
    } else if (!restored && _sessions) {
        if (arrived)
            _sessions->document().receiveTasks(*arrived);
        if (layout)
            _receiveLayout(*layout);
    }
    _refresh();
}

} // namespace orvel
