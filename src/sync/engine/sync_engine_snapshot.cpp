/*
 * Restores local data from a server snapshot, read page by page and staged locally before it is
 * applied in one final step. A run resumes from a checkpoint if there is one, else starts a new
 * snapshot, and then repeats fetch, validate and stage until the last page leads to finalising.
 * Oversized pages, rate limits and a snapshot the server has dropped are handled inside the fetch
 * loop. The local cursor may never move backwards, which is checked before any page is requested.
 */
#include "sync/engine/sync_engine.h"

#include "core/utils/text.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/transport/orvel_sync_transport.h"
#include "sync/transport/retry_after.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMaxInCallRateLimitWaits = 4;
constexpr auto kLongestInCallWait = std::chrono::seconds(60);

// Makes sure paging moves forward: ids must rise strictly from `after` through the page, and a
// page that promises more must hold records. After "b", a page of "c", "d" passes, while one that
// begins with "b" again throws. An empty last page is allowed.
void validateSnapshotProgress(const SyncSnapshotPage &page, const SyncSnapshotStart &start,
                              const std::optional<QString> &after)
{
    if (page.snapshotId != start.snapshotId || page.snapshotCursor != start.snapshotCursor)
        throw SyncEngineException(u"Snapshot sayfası başlangıç oturumuyla eşleşmiyor."_s);
    if (page.hasMore && page.records.empty())
        throw SyncEngineException(u"Devam eden snapshot sayfası boş olamaz."_s);
    std::optional<QString> previous = after;
    for (const SyncSnapshotRecord &record : page.records) {
        // QString orders by UTF-16 code units, as the server sorts sync ids.
        if (previous && !(*previous < record.syncId))
            throw SyncEngineException(u"Snapshot sırası ilerlemedi: "_s + *previous + u" -> "_s + record.syncId
                                      + u"."_s);
        previous = record.syncId;
    }
    // A missing key compares unequal to an id, so it is refused here as well.
    if (!page.records.empty() && page.nextAfterSyncId != page.records.back().syncId)
        throw SyncEngineException(u"Snapshot devam anahtarı son kayıtla eşleşmiyor."_s);
    if (page.hasMore && !page.nextAfterSyncId)
        throw SyncEngineException(u"Devam eden snapshot sayfasında devam anahtarı yok."_s);
}

} // namespace

void SyncEngine::_requireCursorNotBehind(const SyncSnapshotStart &start)
{
    const qint64 local = _apply.currentCursor();
    // An equal cursor passes: with 120 locally, a snapshot at 120 is accepted and one at 118 is
    // refused.
    if (local > start.snapshotCursor)
        throw SyncEngineException(u"Snapshot cursoru yerel cursoru geriye götüremez: "_s + QString::number(local)
                                  + u" -> "_s + QString::number(start.snapshotCursor) + u"."_s);
}

SyncSnapshotStart SyncEngine::_startFreshSnapshot(const QString &accessToken)
{
    const SyncSnapshotStart start = _transport.startSnapshot(accessToken);
    if (isBlank(start.snapshotId) || start.snapshotCursor < 0)
        throw SyncEngineException(u"Snapshot başlangıç yanıtı geçersiz."_s);
    // Both checks come before beginSnapshot, so a start that is refused never touches the local
    // snapshot state.
    _requireCursorNotBehind(start);
    _apply.beginSnapshot(start);
    return start;
}

SyncEngine::SnapshotRunResult SyncEngine::_finalizeSnapshot(const SyncSnapshotStart &start, const SnapshotCall &call,
                                                            int pages, int staged)
{
    const SyncApplyResult applied = call.ignoredClaims.isEmpty()
                                        ? _apply.finalizeSnapshot(start)
                                        : _apply.finalizeIgnoredPushSnapshot(start, call.ignoredClaims);
    // Capabilities are acknowledged only after the apply has landed exactly on the snapshot's
    // cursor.
    if (applied.cursor != start.snapshotCursor)
        throw SyncEngineException(u"Snapshot apply cursoru başlangıç cursoruyla eşleşmiyor: "_s
                                  + QString::number(applied.cursor) + u" != "_s
                                  + QString::number(start.snapshotCursor) + u"."_s);
    _apply.acknowledgeCapabilities(OrvelSyncTransport::syncCapabilities());
    return {pages, staged, applied, true};
}

SyncEngine::SnapshotRunResult SyncEngine::_recoverSnapshot(const QString &accessToken,
                                                           const ProgressCallback &progress, const SnapshotCall &call)
{
    // A checkpoint given by the caller takes precedence over the stored one.
    std::optional<SyncSnapshotCheckpoint> checkpoint =
        call.checkpoint ? std::optional(*call.checkpoint) : _apply.pendingSnapshot();
    if (checkpoint
        && (checkpoint->stagedCount < 0 || isBlank(checkpoint->start.snapshotId)
            || checkpoint->start.snapshotCursor < 0))
        throw SyncEngineException(u"Snapshot devam noktası geçersiz."_s);
    bool restarted = false;
    // A checkpoint that expires at this very moment counts as expired. Replacing it uses up the
    // one restart of this call, so a later 410 is thrown.
    if (checkpoint && _nowUtc().microsecondsUntil(checkpoint->start.expiresAt) <= 0) {
        checkpoint.reset();
        restarted = true;
    }

    SyncSnapshotStart active;
    std::optional<QString> after;
    int staged = 0;
    int pages = 0;
    if (checkpoint) {
        active = checkpoint->start;
        staged = int(checkpoint->stagedCount);
        after = checkpoint->nextAfterSyncId;
        _requireCursorNotBehind(active);
        // All pages are already staged, so it finalises without a request and reports 0 pages for
        // this call.
        if (checkpoint->isComplete)
            return _finalizeSnapshot(active, call, 0, staged);
    } else {
        active = _startFreshSnapshot(accessToken);
    }

    int pageSize = _limits.snapshotPageSize;
    int waits = 0;
    // The page limit counts this call's pages since the last restart, whereas `staged` includes
    // the records of a resumed checkpoint.
    while (pages < _limits.maxSnapshotPagesPerRun) {
        // Throws as soon as another page is needed with no room left. With a maximum of 10000 and
        // 9800 staged, a page size of 500 is cut to 200. A snapshot of exactly 10000 still
        // succeeds if its last page says there is no more.
        const auto remaining = [&] {
            const int left = _limits.maxSnapshotRecords - staged;
            if (left <= 0)
                throw SyncEngineException(u"Snapshot kayıt sınırı aşıldı: "_s
                                          + QString::number(_limits.maxSnapshotRecords) + u"."_s);
            return left;
        };
        int limit = std::min(remaining(), pageSize);
        std::optional<SyncSnapshotPage> page;
        while (!page) {
            try {
                page = _transport.snapshotPage(accessToken, active.snapshotId, limit, after);
            } catch (const SyncResponseTooLargeException &) {
                if (limit == 1)
                    throw;
                // Halves what was actually asked for and keeps the smaller size for later pages: 5
                // becomes 2, then 1, and a single record that is still too large is thrown.
                pageSize = std::clamp(limit / 2, 1, 500);
                limit = pageSize;
            } catch (const SyncHttpException &http) {
                if (http.statusCode() == 410 && !restarted) {
                    // The server's snapshot is gone: once per call, start over with a new one.
                    active = _startFreshSnapshot(accessToken);
                    restarted = true;
                    after.reset();
                    staged = 0;
                    pages = 0;
                    // `staged` is 0 again, so the limit is worked out anew. A page size already
                    // reduced stays reduced, and `waits` keeps counting across the restart.
                    limit = std::min(remaining(), pageSize);
                    continue;
                }
                const auto wait = clampRetryAfter(http.retryAfter().value_or(std::chrono::seconds(30)));
                // Without a wait from the server, 30 seconds are assumed. Four waits are allowed
                // per call; a fifth 429, or a wait above 60 seconds, goes to the caller.
                if (http.statusCode() != 429 || waits >= kMaxInCallRateLimitWaits || wait > kLongestInCallWait)
                    throw;
                ++waits;
                // Stored before the delay begins, so the cooldown is already on record while this
                // call sleeps.
                _persistTransportCooldown(std::current_exception());
                _delay(wait + std::chrono::seconds(1));
            }
        }

        validateSnapshotProgress(*page, active, after);
        const int records = int(page->records.size());
        // Guards against a server that sends more than was asked for; it runs before staging, so
        // the record limit holds for staged data too.
        if (records > remaining())
            throw SyncEngineException(u"Snapshot sayfası iş sınırını aştı."_s);
        _apply.stageSnapshotPage(*page);
        ++pages;
        staged += records;
        _report(progress, SyncRunPhase::restoringSnapshot, call.pushedItems, call.receivedSoFar + staged,
                call.appliedSoFar);
        if (!page->hasMore)
            return _finalizeSnapshot(active, call, pages, staged);
        after = page->nextAfterSyncId;
    }
    // The page limit was reached: the pages stay staged but nothing is applied, hence no apply
    // result and `false` for completion.
    return {pages, staged, std::nullopt, false};
}

} // namespace orvel
