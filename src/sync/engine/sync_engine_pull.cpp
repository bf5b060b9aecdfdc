/*
 * Pulls remote changes page by page from the local cursor, applies each page and only then
 * acknowledges its cursor to the server. A page left pending is resumed first. A snapshot takes
 * the place of paging when the cursor is 0, when one is demanded or pending, or when the server or
 * the apply store asks for it, and the loop then goes on from the snapshot's cursor. Reaching a
 * page or change limit, or a snapshot that does not finish, returns with stoppedEarly set, while a
 * cursor that breaks the rules throws.
 */
#include "sync/engine/sync_engine.h"

#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/transport/orvel_sync_transport.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString number(qint64 value) { return QString::number(value); }

// Only an empty last page may leave the cursor where it was. From cursor 40, a next cursor of 39
// fails, 40 with hasMore fails because the loop would ask for the same page again, and 40 without
// changes or hasMore passes.
void validatePullProgress(const SyncPullResult &page, qint64 cursor)
{
    if (page.nextCursor < cursor)
        throw SyncEngineException(u"Pull cursor geriye gitti: "_s + number(cursor) + u" -> "_s
                                  + number(page.nextCursor) + u"."_s);
    if (page.hasMore && page.nextCursor == cursor)
        throw SyncEngineException(u"Pull hasMore=true iken cursor ilerlemedi: "_s + number(cursor) + u"."_s);
    if (!page.hasMore && !page.changes.empty() && page.nextCursor == cursor)
        throw SyncEngineException(u"Pull değişiklik içerdiği halde cursor ilerlemedi: "_s + number(cursor) + u"."_s);
}

// The store must end exactly where the page ends, or the next pull would skip or repeat changes.
void validateAppliedPage(const SyncApplyResult &result, const SyncPullResult &page, qint64 before)
{
    if (result.cursor != page.nextCursor)
        throw SyncEngineException(u"Apply cursoru pull cursoru ile eşleşmiyor: "_s + number(result.cursor) + u" != "_s
                                  + number(page.nextCursor) + u"."_s);
    if (result.cursor < before)
        throw SyncEngineException(u"Apply cursoru geriye gitti: "_s + number(before) + u" -> "_s
                                  + number(result.cursor) + u"."_s);
}

// The apply store's failures that only a full snapshot resolves.
template <class Action>
bool needsSnapshotInstead(Action &&action)
{
    // Any other exception passes through and fails the run.
    try {
        action();
        return false;
    } catch (const CreatorCategoryNameConflictException &) {
        return true;
    } catch (const detail::UnresolvedSyncDependenciesException &) {
        return true;
    }
}

} // namespace

SyncEngine::PullRunResult SyncEngine::_pullChanges(const QString &accessToken, bool repairRequired,
                                                   bool snapshotDemanded, const ProgressCallback &progress)
{
    PullRunResult run;
    run.cursor = _apply.currentCursor();
    if (run.cursor < 0)
        throw SyncEngineException(u"Yerel Sync cursor negatif olamaz: "_s + number(run.cursor) + u"."_s);
    const std::optional<SyncSnapshotCheckpoint> checkpoint = _apply.pendingSnapshot();
    bool demanded = snapshotDemanded || checkpoint.has_value();
    bool checkpointUsed = false;
    qint64 lastAcknowledged = 0;
    int loopPages = 0;
    // Counts changes from resumed and pulled pages against maxPullChangesPerRun. Snapshot records
    // go into run.changes but not in here.
    int budget = 0;
    int pageSize = _limits.pullPageSize;

    const auto absorb = [&](const SyncApplyResult &result) {
        run.applied += result.appliedCount;
        run.ownEchoes += result.ownEchoCount;
        run.keptLocal += result.conflictCount;
        run.touched += result.touchedEntityTypes;
    };
    // Skips a cursor already confirmed, as when an empty last page follows a snapshot.
    const auto acknowledge = [&](qint64 cursor) {
        if (cursor == lastAcknowledged)
            return;
        _acknowledgeAppliedCursor(accessToken, cursor);
        lastAcknowledged = cursor;
    };
    // True when the snapshot finished and the pull may carry on from its cursor.
    const auto recoverSnapshot = [&] {
        SnapshotCall call{run.applied, run.changes};
        // The stored checkpoint is offered to the first recovery only; a later one in the same run
        // gets none.
        if (!checkpointUsed && checkpoint)
            call.checkpoint = &*checkpoint;
        checkpointUsed = true;
        const SnapshotRunResult snapshot = _recoverSnapshot(accessToken, progress, call);
        // The repair counts as done only once a snapshot has been applied, and clearing the flag
        // keeps a later recovery from acknowledging it again.
        if (repairRequired && snapshot.applied) {
            _apply.acknowledgeDeferredDeleteSnapshotRepair();
            repairRequired = false;
        }
        if (snapshot.applied) {
            run.cursor = snapshot.applied->cursor;
            absorb(*snapshot.applied);
            run.capabilitiesAcknowledged = true;
        }
        // Staged records and pages are counted even when the snapshot did not finish.
        run.changes += snapshot.staged;
        run.pages += snapshot.pages;
        if (snapshot.applied)
            acknowledge(run.cursor);
        return snapshot.applied.has_value();
    };

    std::optional<SyncApplyResult> resumed;
    if (needsSnapshotInstead([&] { resumed = _apply.resumePendingPage(); })) {
        demanded = true;
        resumed.reset();
    }
    if (resumed) {
        if (resumed->cursor < run.cursor)
            throw SyncEngineException(u"Bekleyen Sync sayfası cursor değerini geriye götürdü: "_s + number(run.cursor)
                                      + u" -> "_s + number(resumed->cursor) + u"."_s);
        run.cursor = resumed->cursor;
        ++run.pages;
        // The page itself is not at hand, so its size is rebuilt from the outcome: 6 applied, 3
        // own echoes and 1 conflict make 10.
        const int received = resumed->appliedCount + resumed->ownEchoCount + resumed->conflictCount;
        run.changes += received;
        budget += received;
        absorb(*resumed);
        _report(progress, SyncRunPhase::pulling, 0, run.changes, run.applied);
        // The resumed page uses up one page of the limit. Its cursor is not acknowledged here but
        // with the next applied page or snapshot.
        loopPages = 1;
    }

    if ((run.cursor == 0 || demanded) && !recoverSnapshot()) {
        run.stoppedEarly = true;
        return run;
    }

    for (;;) {
        // Checked before asking, as the resumed page may have used up a limit already. It also
        // keeps the remaining budget, and so the limit below, at 1 or more.
        if (loopPages >= _limits.maxPullPagesPerRun || budget >= _limits.maxPullChangesPerRun) {
            run.stoppedEarly = true;
            return run;
        }
        // Example: with 9950 of 10000 changes used and a page size of 100, only 50 are asked for.
        int limit = std::min(_limits.maxPullChangesPerRun - budget, pageSize);
        std::optional<SyncPullResult> page;
        bool snapshotRequired = false;
        while (!page && !snapshotRequired) {
            try {
                page = _transport.pull(accessToken, run.cursor, limit);
            } catch (const SyncResponseTooLargeException &) {
                if (limit == 1)
                    throw;
                // Halves the request until it fits, 100, 50, 25, 12 and so on; a single change
                // that is still too large fails the run. The smaller size is kept for later pages.
                pageSize = std::clamp(limit / 2, 1, 500);
                limit = std::min(_limits.maxPullChangesPerRun - budget, pageSize);
            } catch (const SyncSnapshotRequiredException &) {
                snapshotRequired = true;
            }
        }
        if (snapshotRequired) {
            if (!recoverSnapshot()) {
                run.stoppedEarly = true;
                return run;
            }
            continue;
        }

        validatePullProgress(*page, run.cursor);
        const int pageChanges = int(page->changes.size());
        // The request never exceeds the remaining budget, so this only trips when the server sends
        // more than asked. It comes before the apply, so nothing of such a page is stored.
        if (pageChanges > _limits.maxPullChangesPerRun - budget)
            throw SyncEngineException(u"Pull iş sınırı aşıldı; en fazla "_s + number(_limits.maxPullChangesPerRun)
                                      + u" değişiklik uygulanabilir."_s);
        SyncApplyResult applied;
        if (needsSnapshotInstead([&] { applied = _apply.applyPage(*page); })) {
            if (!recoverSnapshot()) {
                run.stoppedEarly = true;
                return run;
            }
            continue;
        }
        validateAppliedPage(applied, *page, run.cursor);
        // Must follow the apply: confirming first would tell the server about changes the local
        // store might still fail to take.
        acknowledge(applied.cursor);
        ++run.pages;
        run.changes += pageChanges;
        absorb(applied);
        run.cursor = applied.cursor;
        _report(progress, SyncRunPhase::pulling, 0, run.changes, run.applied);
        if (!page->hasMore)
            return run;
        ++loopPages;
        budget += pageChanges;
        if (loopPages >= _limits.maxPullPagesPerRun || budget >= _limits.maxPullChangesPerRun) {
            run.stoppedEarly = true;
            return run;
        }
    }
}

// The server has to echo exactly the cursor it was sent; anything else fails the run. Also used by
// `_run` for the snapshot after a push.
void SyncEngine::_acknowledgeAppliedCursor(const QString &accessToken, qint64 cursor)
{
    const SyncPullAckResult answer = _transport.acknowledgePull(accessToken, cursor);
    if (answer.appliedCursor != cursor)
        throw SyncEngineException(u"Sunucu applied cursoru yerel cursorla eşleşmiyor: "_s + number(answer.appliedCursor)
                                  + u" != "_s + number(cursor) + u". Snapshot kurtarma gerekli."_s);
}

} // namespace orvel
