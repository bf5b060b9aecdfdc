/*
 * Drives one sync run in a fixed order: cooldown check, deferred deletes, pull, deferred deletes
 * again, push and, when the push leaves deferred claims, a snapshot. A pull or snapshot that
 * cannot finish within the run ends it normally with hasMore set, not as an error. A failure
 * during these steps may store a cooldown in the outbox, which the next run reads before it
 * touches anything else there.
 */
#include "sync/engine/sync_engine.h"

#include "core/utils/text.h"
#include "domain/repositories/sync_repository.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/transport/orvel_sync_transport.h"
#include "sync/transport/retry_after.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

void requireNonBlank(const QString &value, const QString &name)
{
    if (isBlank(value))
        throw SyncEngineException(name + u" boş olamaz."_s);
}

void sleepFor(std::chrono::microseconds wait) { std::this_thread::sleep_for(wait); }

} // namespace

// Keeps references to the outbox, the apply store and the transport, so they must outlive the
// engine. An empty `delay` becomes a real sleep of the calling thread.
SyncEngine::SyncEngine(SyncRepository &outbox, SqliteSyncApplyRepository &apply, OrvelSyncTransport &transport,
                       SyncEngineLimits limits, Clock clock, Delay delay)
    : _outbox(outbox), _apply(apply), _transport(transport), _limits(limits), _clock(std::move(clock)),
      _delay(delay ? std::move(delay) : Delay(sleepFor))
{
}

void SyncEngine::_report(const ProgressCallback &progress, SyncRunPhase phase, int pushed, int pulled,
                         int applied) const
{
    if (progress)
        progress(SyncRunProgress{phase, pushed, pulled, applied});
}

SyncRunResult SyncEngine::syncOnce(const QString &accessToken, const QString &deviceId,
                                   const ProgressCallback &progress)
{
    requireNonBlank(accessToken, u"accessToken"_s);
    requireNonBlank(deviceId, u"deviceId"_s);
    if (const std::optional<Instant> until = _outbox.syncCooldownUntil()) {
        const Instant now = _nowUtc();
        // A cooldown that ends exactly now is over: the difference is 0, so it is cleared and the
        // run goes on.
        if (now.microsecondsUntil(*until) > 0) {
            // A live claim left by a run that ended before its answer holds pulls back until its
            // lease ends; the user is told so rather than of a busy server.
            const std::optional<Instant> lease = _outbox.diagnostics().earliestLeaseUntil;
            throw SyncCooldownException(*until, lease && lease->isAfter(now));
        }
        _outbox.clearSyncCooldown();
    }
    _report(progress, SyncRunPhase::preparing, 0, 0, 0);
    _outbox.resetInFlight();
    try {
        return _run(accessToken, deviceId, progress);
    } catch (...) {
        // Only failures inside `_run` get here; blank arguments and an active cooldown throw
        // earlier and store nothing. The bare throw passes on the original exception.
        _failureStep(std::current_exception());
        throw;
    }
}

SyncRunResult SyncEngine::_run(const QString &accessToken, const QString &deviceId, const ProgressCallback &progress)
{
    const QString capabilities = OrvelSyncTransport::syncCapabilities();
    // Asked once up front. A snapshot applied during the pull sets capabilitiesAcknowledged,
    // otherwise the one after the push can settle the demand.
    const bool capabilityDemand = _apply.needsCapabilitySnapshot(capabilities);
    const SyncDeferredDeleteResult before = _apply.applyDeferredDeletes();
    _report(progress, SyncRunPhase::pulling, 0, 0, 0);
    // A repair demand is passed twice: as the repair to acknowledge after the snapshot, and as a
    // reason to take one. A capability demand is only the latter.
    const PullRunResult pull = _pullChanges(accessToken, before.snapshotRepairRequired,
                                            before.snapshotRepairRequired || capabilityDemand, progress);

    SyncRunResult result;
    result.pulled = pull.changes;
    result.applied = before.appliedCount + pull.applied;
    result.ownEchoes = pull.ownEchoes;
    result.touchedEntityTypes = before.touchedEntityTypes + pull.touched;
    // Local changes are not pushed until a pull has reached its end.
    if (pull.stoppedEarly) {
        _outbox.clearSyncCooldown();
        _report(progress, SyncRunPhase::finalizing, 0, result.pulled, result.applied);
        result.hasMore = true;
        return result;
    }

    const SyncDeferredDeleteResult after = _apply.applyDeferredDeletes();
    // Unlike in the first pass, a repair demand here fails the run, because the pull that would
    // have handled it is over.
    if (after.snapshotRepairRequired)
        throw SyncEngineException(u"Ertelenmiş Sync silme kuyruğu yeniden uzlaştırılmalı."_s);
    _report(progress, SyncRunPhase::pushing, 0, pull.changes, pull.applied + after.appliedCount);
    PushRunResult push;
    // The figures leave through `push`, since the return value only tells runPush whether the item
    // limit was reached: with a limit of 1000, 1000 pushed items give true and 999 give false.
    _outbox.runPush([&] {
        push = _pushOutbox(accessToken, deviceId, progress, pull.changes, pull.applied + after.appliedCount);
        return push.pushed >= _limits.maxPushItemsPerRun;
    });
    result.pushed = push.pushed;
    result.applied += after.appliedCount;
    result.touchedEntityTypes += after.touchedEntityTypes;

    if (!push.deferred.empty()) {
        SnapshotCall call{result.applied, result.pulled};
        call.pushedItems = push.pushed;
        // Flattens the claims to one token per entry: claim T with entries 4 and 7 becomes {4: T,
        // 7: T}.
        for (const DeferredClaimAcknowledgement &deferred : push.deferred)
            for (const qint64 id : deferred.entryIds)
                call.ignoredClaims[id] = deferred.claimToken;
        const SnapshotRunResult snapshot = _recoverSnapshot(accessToken, progress, call);
        if (!snapshot.complete) {
            // The ignored entries stay claimed until their lease runs out.
            _outbox.clearSyncCooldown();
            result.pulled += snapshot.staged;
            _report(progress, SyncRunPhase::finalizing, result.pushed, result.pulled, result.applied);
            result.hasMore = true;
            return result;
        }
        // The server confirms the cursor first. If that throws, the deferred claims below are not
        // acknowledged.
        _acknowledgeAppliedCursor(accessToken, snapshot.applied->cursor);
        for (const DeferredClaimAcknowledgement &deferred : push.deferred)
            _outbox.acknowledgeClaim(deferred.claimToken, deferred.entryIds, std::nullopt, {});
        result.touchedEntityTypes += snapshot.applied->touchedEntityTypes;
        if (capabilityDemand && !pull.capabilitiesAcknowledged)
            _apply.acknowledgeCapabilities(capabilities);
        result.applied += snapshot.applied->appliedCount;
        result.ownEchoes += snapshot.applied->ownEchoCount;
        result.pulled += snapshot.staged;
    }

    _outbox.clearSyncCooldown();
    _report(progress, SyncRunPhase::finalizing, result.pushed, result.pulled, result.applied);
    return result;
}

void SyncEngine::_failureStep(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const detail::LiveLeaseException &live) {
        const Instant now = _nowUtc();
        const std::optional<Instant> &leaseEnd = live.leaseUntil();
        // Example: at 12:00:10 a lease ending at 12:00:30 gives a cooldown until 12:00:31; an
        // unknown or past lease end gives 12:00:15.
        const Instant until = leaseEnd && now.microsecondsUntil(*leaseEnd) > 0 ? leaseEnd->toUtc().addSeconds(1)
                                                                             : now.addSeconds(5);
        try {
            _outbox.saveSyncCooldown(until);
        } catch (...) {
            // The run's own failure is what the caller must see.
        }
    } catch (...) {
    }
    _persistTransportCooldown(failure);
}

// Only HTTP status 429 stores a cooldown; any other failure leaves without effect.
void SyncEngine::_persistTransportCooldown(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SyncHttpException &http) {
        if (http.statusCode() != 429)
            return;
        // Without a Retry-After value 30 seconds are assumed, and either value is clamped before
        // its count is added as microseconds.
        const auto wait = clampRetryAfter(http.retryAfter().value_or(std::chrono::seconds(30)));
        try {
            _outbox.saveSyncCooldown(_nowUtc().addMicroseconds(wait.count()));
        } catch (...) {
            // A cooldown that cannot be stored only lets the next run ask sooner.
        }
    } catch (...) {
    }
}

} // namespace orvel
