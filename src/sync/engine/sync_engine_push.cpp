/*
 * Sends claimed outbox entries to the server batch by batch until the outbox is empty, the run's
 * item limit is reached or a batch cannot go through whole. Each turn claims entries, cuts them to
 * one request's size, builds mutations, pushes them and sorts them by the server's answer.
 * Accepted entries wait in `sent`, so that the next claim can acknowledge them in the same call.
 * The claim token goes with every later outbox write for those entries. When building, sending or
 * acknowledging fails, the failure is noted on the entries concerned before it reaches the caller.
 */
#include "sync/engine/sync_engine.h"

#include "domain/repositories/sync_repository.h"
#include "sync/engine/sync_push_batch_detail.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/transport/orvel_sync_transport.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr auto kClaimLease = std::chrono::seconds(300);

// What an entry stores as its last error: the failure's text form.
QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to get the type back from an exception_ptr. SyncException and
    // SyncEngineException derive from OrvelError, so their handlers must stand before it;
    // otherwise the class name that text() puts in front would be lost.
    try {
        std::rethrow_exception(failure);
    } catch (const SyncException &error) {
        return error.text();
    } catch (const SyncEngineException &error) {
        return error.text();
    } catch (const OrvelError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"Bilinmeyen hata"_s;
    }
}

std::vector<qint64> idsOf(const std::vector<const SyncOutboxEntry *> &entries)
{
    std::vector<qint64> ids;
    for (const SyncOutboxEntry *entry : entries)
        ids.push_back(entry->id());
    return ids;
}

// Entries without a stored digest are left out of the map, so a missing key means there is none to
// compare.
QHash<qint64, QString> payloadDigestsOf(const std::vector<const SyncOutboxEntry *> &entries)
{
    QHash<qint64, QString> digests;
    for (const SyncOutboxEntry *entry : entries)
        if (entry->payloadSha256())
            digests.insert(entry->id(), *entry->payloadSha256());
    return digests;
}

} // namespace

// Does not throw, so callers can loop over a batch and then rethrow their own failure. A 429 is
// stored with the server's wait. Any other failure, and also an error from markFailedWithRetry
// itself, lands in the outer handler and is stored by markFailed.
void SyncEngine::_markEntryFailed(const QString &claimToken, qint64 entryId, const std::exception_ptr &failure)
{
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const SyncHttpException &http) {
            if (http.statusCode() != 429)
                throw;
            _outbox.markFailedWithRetry(entryId, failureText(failure), claimToken, http.retryAfter());
        }
    } catch (...) {
        try {
            _outbox.markFailed(entryId, failureText(failure), claimToken);
        } catch (...) {
            // The batch's own failure is what reaches the caller.
        }
    }
}

void SyncEngine::_acknowledge(const SentBatch &sent)
{
    try {
        _outbox.acknowledgeClaim(sent.claimToken, sent.acceptedIds, sent.batchId, sent.payloadDigests);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // All built entries are marked, not just the accepted ones, because builtIds also holds
        // those the server ignored.
        for (const qint64 id : sent.builtIds)
            _markEntryFailed(sent.claimToken, id, failure);
        throw;
    }
}

SyncOutboxClaim SyncEngine::_acknowledgeThenClaim(const SentBatch &sent, int limit)
{
    try {
        return _outbox.acknowledgeClaimThenClaim(sent.claimToken, sent.acceptedIds, sent.batchId, sent.payloadDigests,
                                                 limit, kClaimLease);
    } catch (...) {
        // Neither half stands: the two go one after the other, so a claim that fails cannot take
        // the acknowledgement with it and each failure is met as it would be alone.
    }
    // If this throws, its entries are already marked failed and no new claim is made.
    _acknowledge(sent);
    return _outbox.claim(limit, kClaimLease);
}

SyncEngine::PushRunResult SyncEngine::_pushOutbox(const QString &accessToken, const QString &deviceId,
                                                  const ProgressCallback &progress, int received, int applied)
{
    PushRunResult run;
    // The batch just sent is acknowledged in the transaction of the next claim, and alone when
    // the loop ends or fails after it; its progress is told once it is acknowledged.
    std::optional<SentBatch> sent;
    const auto acknowledged = [&] {
        // Cleared before reporting, so neither the next claim nor settle() acknowledges the same
        // batch twice.
        sent.reset();
        _report(progress, SyncRunPhase::pushing, run.pushed, received, applied);
    };
    const auto settle = [&] {
        if (!sent)
            return;
        _acknowledge(*sent);
        acknowledged();
    };
    while (run.pushed < _limits.maxPushItemsPerRun) {
        // Ignored entries count in run.pushed too and use up the allowance. With a run limit of
        // 500, 450 pushed and a claimLimit of 100, remaining is 50 and so is the claim.
        const int remaining = _limits.maxPushItemsPerRun - run.pushed;
        const int limit = std::min(_limits.claimLimit, remaining);
        const SyncOutboxClaim claim = sent ? _acknowledgeThenClaim(*sent, limit) : _outbox.claim(limit, kClaimLease);
        if (sent)
            acknowledged();
        if (claim.entries.empty())
            break;
        const int count = int(claim.entries.size());
        if (count > remaining || count > _limits.claimLimit) {
            const auto failure = std::make_exception_ptr(
                SyncEngineException(u"Outbox claim iş sınırını aştı; "_s + QString::number(count) + u" bulundu."_s));
            // None of these entries is sent; each is marked failed first so that none is left
            // merely claimed when the run ends.
            for (const SyncOutboxEntry &entry : claim.entries)
                _markEntryFailed(claim.claimToken, entry.id(), failure);
            std::rethrow_exception(failure);
        }

        // The claim is not empty here, so the prefix is at least 1 and the loop below always has
        // an entry to build. What does not fit is released under the same token before anything is
        // sent.
        const std::size_t prefix = detail::requestSizedPrefixLength(claim.entries, _limits.maxRequestBytes);
        std::vector<qint64> rest;
        for (std::size_t i = prefix; i < claim.entries.size(); ++i)
            rest.push_back(claim.entries[i].id());
        if (!rest.empty())
            _outbox.releaseClaim(claim.claimToken, rest);

        // Holds pointers into claim.entries, valid only within this turn. An entry's request id
        // and payload are checked before anything is appended, so a bad entry is missing from all
        // four lists alike.
        std::vector<const SyncOutboxEntry *> built;
        std::vector<SyncMutation> mutations;
        QStringList requestIds;
        QStringList keys;
        std::exception_ptr entryFailure;
        for (std::size_t i = 0; i < prefix; ++i) {
            const SyncOutboxEntry &entry = claim.entries[i];
            try {
                const QString requestId = detail::requiredRequestId(entry);
                std::optional<Json> payload = detail::decodeOutboxPayload(entry);
                mutations.push_back(SyncMutation{entry.entityKey(), entry.entityType(), entry.entityKey(),
                                                 toCode(entry.operation()), entry.changedAt(), std::move(payload),
                                                 entry.payloadJson()});
                requestIds << requestId;
                keys << entry.entityKey();
                built.push_back(&entry);
            } catch (...) {
                // One bad entry does not stop the others: it is marked alone, and the first such
                // failure is kept to be thrown once the rest of the batch has been sent and
                // acknowledged.
                _markEntryFailed(claim.claimToken, entry.id(), std::current_exception());
                if (!entryFailure)
                    entryFailure = std::current_exception();
            }
        }
        // With at least one entry in the prefix, an empty `built` means each one failed, so
        // entryFailure is set. The previous batch was acknowledged together with this turn's
        // claim.
        if (built.empty())
            std::rethrow_exception(entryFailure);

        bool deferred = false;
        try {
            const QString batchId = detail::batchRequestId(requestIds);
            const SyncPushResult answer = _transport.push(accessToken, batchId, deviceId, mutations);
            const detail::PushBatchDisposition disposition = detail::validatePushBatchResult(answer, keys);
            std::vector<const SyncOutboxEntry *> accepted;
            std::vector<const SyncOutboxEntry *> ignored;
            // validatePushBatchResult has proved that each key is in exactly one of the two sets,
            // so "not accepted" does mean ignored.
            for (const SyncOutboxEntry *entry : built)
                (disposition.accepted.contains(entry->entityKey()) ? accepted : ignored).push_back(entry);
            if (!ignored.empty()) {
                // Ignored entries are neither acknowledged nor released here. Their ids go to the
                // caller with the claim token they are still held under, and the loop stops after
                // this batch.
                run.deferred.push_back({claim.claimToken, idsOf(ignored)});
                deferred = true;
            }
            run.pushed += int(built.size());
            run.accepted += int(disposition.accepted.size());
            run.ignored += int(disposition.ignored.size());
            if (!accepted.empty()) {
                // Ids and digests are copied out because the entries themselves are gone when the
                // next turn acknowledges them. With nothing accepted there is nothing to
                // acknowledge, so progress is told at once instead.
                sent = SentBatch{claim.claimToken, idsOf(built), idsOf(accepted), batchId, payloadDigestsOf(accepted)};
            } else {
                _report(progress, SyncRunPhase::pushing, run.pushed, received, applied);
            }
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // A failed request or an answer that does not match says nothing reliable about single
            // entries, so the whole batch is marked with the same failure.
            for (const SyncOutboxEntry *entry : built)
                _markEntryFailed(claim.claimToken, entry->id(), failure);
            throw;
        }
        if (entryFailure || deferred) {
            // No further claim follows on this path, so the acknowledgement cannot wait for one.
            settle();
            if (entryFailure)
                std::rethrow_exception(entryFailure);
            break;
        }
    }
    settle();
    return run;
}

} // namespace orvel
