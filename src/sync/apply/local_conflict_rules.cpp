/*
 * Decides whether an inbound change is applied or gives way to local edits still queued in
 * sync_outbox. prepareLocalConflict wraps decideLocalConflict, which takes the rules in turn: own
 * echoes, ignored claims, rows in flight, custom field definitions, package seeds, and last the
 * delete and date rules. Rules further down rely on those above having returned or thrown. Besides
 * the decision they leave effects in the caller's transaction: receipts consumed, conflicts
 * recorded, queued rows dropped. Where the context has pageReceipts, its copies can stand in for
 * queries and have to be dropped once local rows may change.
 */
#include "sync/apply/local_conflict_rules.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"
#include "domain/models/sync_outbox_entry.h"
#include "sync/apply/custom_field_upserts.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/apply/page_receipts.h"
#include "sync/apply/remote_deletes.h"
#include "sync/apply/sync_apply_context.h"
#include "sync/failures/sync_store_exceptions.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kConflictRowsKept = 1000;
// The states a remote win may delete. in_flight is left out: a live one has already stopped the
// change with LiveLeaseException, and one under an ignored claim is not dropped with the queue.
const QString kQueuedStates = u"'pending', 'failed', 'dead_letter', 'blocked_local_only'"_s;

bool hasText(const SqlValue &value)
{
    return value.isText() && !value.toText().isEmpty();
}

// The payload the outbox would push for `row` now, built for the change's entity.
QString capturedPayload(SyncApplyContext &context, const SyncChange &change, SqlRow row)
{
    // localIntentColumns selects neither field, so they are filled in from the change; row is a
    // copy, and the caller's intent stays as read.
    row.set(u"entity_type"_s, change.entityType);
    row.set(u"entity_key"_s, change.entityKey);
    return context.materializer.captureConflictPayload(context.transaction, row);
}

// Whether an outbox intent or an acknowledgement receipt is the change coming back.
bool isOwnEchoOfPendingMutation(SyncApplyContext &context, const SqlRow &row, const SyncChange &change,
                                bool requireRequestId = false)
{
    // Asked for with receipts, which have to carry the change's own request id. An outbox intent
    // is compared without it.
    if (requireRequestId
        && (!hasText(row.value(u"request_id"_s)) || row.text(u"request_id"_s) != change.sourceRequestId))
        return false;
    if (row.value(u"operation"_s) != SqlValue(change.operation))
        return false;
    const std::optional<Instant> changedAt = SyncOutboxEntry::parseOptionalTimestamp(row.value(u"changed_at"_s));
    if (!changedAt || !changedAt->isAtSameMomentAs(change.clientChangedAt))
        return false;
    // A stored digest settles the question, for a delete as well, which is why this comes before
    // the delete shortcut. Intents read through localIntentColumns have no such column and go on
    // to the comparison of payloads.
    if (row.contains(u"payload_sha256"_s) && row.value(u"payload_sha256"_s).isText())
        return row.text(u"payload_sha256"_s)
            == (context.pageReceipts ? context.pageReceipts->payloadDigest(change) : canonicalJsonSha256(change.payload));
    if (row.value(u"operation"_s) == SqlValue(u"delete"_s))
        return true;
    if (!row.value(u"payload_json"_s).isText() || row.text(u"payload_json"_s).trimmed().isEmpty())
        return false;
    try {
        QString payload = row.text(u"payload_json"_s);
        // An empty object in the queue is replaced by the payload captured for the entity now, so
        // the change is compared with what a push would send.
        if (payload.trimmed() == u"{}"_s)
            payload = capturedPayload(context, change, row);
        return writeCanonicalJsonUtf8(parseJson(payload)) == writeCanonicalJsonUtf8(change.payload);
    } catch (const std::exception &) {
        // A payload that cannot be built or parsed is no echo, and the change goes on through the
        // ordinary rules instead of failing here.
        return false;
    }
}

// Whether the device has moved on since it sent this change. For a change of 10:00, an intent of
// 10:01 or without a readable date counts as newer, one of 09:59 does not, and one of exactly
// 10:00 counts unless it is the echo itself.
bool hasNewerLocalIntent(SyncApplyContext &context, const std::vector<SqlRow> &intents, const SyncChange &change)
{
    for (const SqlRow &intent : intents) {
        const std::optional<Instant> changedAt =
            SyncOutboxEntry::parseOptionalTimestamp(intent.value(u"changed_at"_s));
        if (!changedAt || changedAt->isAfter(change.clientChangedAt))
            return true;
        if (changedAt->isBefore(change.clientChangedAt))
            continue;
        const SqlValue &requestId = intent.value(u"request_id"_s);
        if ((hasText(requestId) && requestId.toText() != change.sourceRequestId)
            || !isOwnEchoOfPendingMutation(context, intent, change))
            return true;
    }
    return false;
}

// Whether the local side still holds what the receipt acknowledged. If it was altered since
// without a newer queued intent, the echo has to pass the rules like another remote change.
bool currentLocalStateMatchesReceipt(SyncApplyContext &context, const SyncChange &change, const SqlRow &receipt)
{
    try {
        if (change.isDelete())
            return !deleteTargetWouldChange(context.transaction, change);
        const SqlValue &digest = receipt.value(u"payload_sha256"_s);
        if (!digest.isText() || digest.toText().size() != 64)
            return false;
        if (const auto built = context.pageReceipts
                                   ? context.pageReceipts->localPayloadDigest(change.entityType, change.entityKey)
                                   : std::nullopt)
            return *built == digest.toText();
        // With no digest from the page, a made-up upsert with an empty payload has the
        // materializer capture the entity's current payload.
        const QString local =
            capturedPayload(context, change, {{u"operation"_s, u"upsert"_s}, {u"payload_json"_s, u"{}"_s}});
        return canonicalJsonSha256(parseJson(local)) == digest.toText();
    } catch (const std::exception &) {
        return false;
    }
}

// The receipt the change would consume: the page's own copy where it read it, else `queried`
// holds the row read now; nullptr when there is none.
const SqlRow *acknowledgementReceipt(SyncApplyContext &context, const std::vector<SqlValue> &keys,
                                     const SyncChange &change, std::optional<SqlRow> &queried)
{
    if (context.pageReceipts)
        if (const PageReceipts::Lookup known =
                context.pageReceipts->receipt(*change.sourceRequestId, change.entityType, change.entityKey))
            return *known;
    std::vector<SqlRow> receipts = context.transaction.query(
        u"SELECT request_id, entity_type, entity_key, operation, payload_sha256, changed_at "
        u"FROM local_sync_ack_receipts WHERE request_id = ? AND entity_type = ? AND entity_key = ? LIMIT 1"_s,
        keys);
    if (receipts.empty())
        return nullptr;
    // The returned pointer leads into the caller's queried, which therefore has to live as long as
    // the receipt is used.
    queried = std::move(receipts.front());
    return &*queried;
}

bool consumeAcknowledgedOwnEcho(SyncApplyContext &context, const SyncChange &change, bool newerIntent)
{
    if (!change.sourceRequestId || change.sourceRequestId->isEmpty())
        return false;
    const std::vector<SqlValue> keys{*change.sourceRequestId, change.entityType, change.entityKey};
    std::optional<SqlRow> queried;
    const SqlRow *receipt = acknowledgementReceipt(context, keys, change, queried);
    if (!receipt || !isOwnEchoOfPendingMutation(context, *receipt, change, true))
        return false;
    // With a newer local intent the echo is the device's own whatever the local row holds.
    const bool ownEcho = newerIntent || currentLocalStateMatchesReceipt(context, change, *receipt);
    // A receipt that lets the remote version through goes at once, inside the change's savepoint.
    if (!ownEcho || !context.pageReceipts
        || !context.pageReceipts->consume(*change.sourceRequestId, change.entityType, change.entityKey)) {
        // Reached when the local side differs, when the page keeps no receipts or when consume
        // declines. The page's copy is forgotten along with the row, so that a later change cannot
        // match a receipt that is gone.
        if (context.pageReceipts)
            context.pageReceipts->forget(*change.sourceRequestId, change.entityType, change.entityKey);
        context.transaction.execute(
            u"DELETE FROM local_sync_ack_receipts WHERE request_id = ? AND entity_type = ? AND entity_key = ?"_s, keys);
    }
    return ownEcho;
}

void recordConflict(SyncApplyContext &context, const SyncChange &change, const SqlRow &intent,
                    const QString &resolution)
{
    // Captured before the caller drops the queue or lets the remote version in, since the local
    // content could not be rebuilt afterwards.
    const QString localPayload = capturedPayload(context, change, intent);
    const SqlValue &operation = intent.value(u"operation"_s);
    if ((operation != SqlValue(u"upsert"_s) && operation != SqlValue(u"delete"_s))
        || !intent.value(u"changed_at"_s).isText())
        throw SyncApplyException(change.entityType + u'/' + change.entityKey + u" yerel çakışma kaydı bozuk."_s);
    context.transaction.execute(
        u"INSERT OR IGNORE INTO sync_conflicts (remote_event_id, entity_type, entity_key, source_device_id, "
        u"local_operation, local_payload_json, local_changed_at, remote_operation, remote_payload_json, "
        u"remote_changed_at, resolution, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {change.serverEventId, change.entityType, change.entityKey, change.sourceDeviceId.value_or(QString()),
         operation, localPayload, intent.value(u"changed_at"_s), change.operation,
         writeCanonicalJson(change.payload), change.clientChangedAt.toUtc().toIsoString(), resolution,
         context.now.toUtc().toIsoString()});
    // OFFSET 1000 lands on the newest row that is one too many. With ids 1 to 1003 that is id 3,
    // so 1 to 3 go and 1000 stay; with 1000 rows or fewer the subquery is empty and COALESCE gives
    // 0, so ids from 1 up are kept.
    context.transaction.execute(
        u"DELETE FROM sync_conflicts WHERE id <= COALESCE((SELECT id FROM sync_conflicts ORDER BY id DESC "
        u"LIMIT 1 OFFSET ?), 0)"_s,
        {kConflictRowsKept});
}

// Removes all queued intents of the entity, older ones too, though recordConflict has kept just
// the newest.
void dropQueuedLocalChanges(SyncApplyContext &context, const SyncChange &change)
{
    context.transaction.execute(u"DELETE FROM sync_outbox WHERE entity_type = ? AND entity_key = ? AND state IN ("_s
                                    + kQueuedStates + u')',
                                {change.entityType, change.entityKey});
}

// The token is compared as well as the id: a row claimed again since then has another token and
// counts as live.
bool ignoredClaimHolds(const SyncApplyContext &context, const SqlRow &intent)
{
    const SqlValue &token = intent.value(u"claim_token"_s);
    const auto ignored = context.ignoredClaims.constFind(intent.integer(u"id"_s));
    return intent.value(u"state"_s) == SqlValue(u"in_flight"_s) && token.isText()
        && ignored != context.ignoredClaims.constEnd() && *ignored == token.toText();
}

// Rows without a readable lease are passed over: leases of 10:05, none and 10:07 give 10:07, and
// nothing results when no row has one.
std::optional<Instant> latestLease(const std::vector<SqlRow> &rows)
{
    std::optional<Instant> latest;
    for (const SqlRow &row : rows)
        if (const auto lease = SyncOutboxEntry::parseOptionalTimestamp(row.value(u"lease_until"_s)))
            if (!latest || lease->isAfter(*latest))
                latest = lease->toUtc();
    return latest;
}

// The rule for a custom field definition that local upserts still wait to push: the local side
// keeps its options and wins while it has one the remote lacks or is not older; the remote's
// new options join it all the same. Nothing when it does not decide.
std::optional<LocalConflictDecision> customFieldDecision(SyncApplyContext &context, const SyncChange &change,
                                                         const std::vector<SqlRow> &relevant)
{
    if (change.isDelete() || change.entityType != u"creator_custom_field_definitions"_s || relevant.empty()
        || std::any_of(relevant.begin(), relevant.end(),
                       [](const SqlRow &row) { return row.value(u"operation"_s) != SqlValue(u"upsert"_s); }))
        return std::nullopt;
    const std::vector<SqlRow> rows = context.transaction.query(
        u"SELECT * FROM creator_custom_field_definitions WHERE sync_id = ? LIMIT 1"_s, {change.syncId});
    if (rows.empty())
        return std::nullopt;
    const CreatorCustomFieldDefinition local = custom_field_upserts::customFieldDefinitionFromRow(rows.front());
    const std::unique_ptr<const CanonicalInboundPayload> decoded = decodeInboundChange(change);
    const CreatorCustomFieldDefinition &remote =
        dynamic_cast<const CanonicalCreatorCustomFieldDefinitionPayload &>(*decoded).definition();
    CreatorCustomFieldDefinition merged = local;
    try {
        merged = mergeCreatorCustomFieldOptions(local, remote);
    } catch (const FormatError &error) {
        throw SyncApplyException(error.message());
    }
    const bool localOptionMissingRemotely =
        std::any_of(local.options().begin(), local.options().end(), [&](const CreatorCustomFieldOption &option) {
            return std::none_of(remote.options().begin(), remote.options().end(),
                                [&](const CreatorCustomFieldOption &other) { return other.id() == option.id(); });
        });
    const std::optional<Instant> localChangedAt =
        SyncOutboxEntry::parseOptionalTimestamp(relevant.front().value(u"changed_at"_s));
    if (!localChangedAt)
        return std::nullopt;
    // Local options A and B against a remote with A alone stay, whatever the dates. With A locally
    // and A and C remotely, a local edit of 09:00 against 10:00 is left to the general rules,
    // while an equal or later local date keeps the local side and adds C.
    if (!localOptionMissingRemotely && localChangedAt->isBefore(change.clientChangedAt))
        return std::nullopt;
    recordConflict(context, change, relevant.front(), u"local_pending"_s);
    // Written only when the merge changed the number of options. The queued upsert is left in
    // place either way.
    if (merged.options().size() != local.options().size())
        context.transaction.execute(
            u"UPDATE creator_custom_field_definitions SET options_json = ? WHERE sync_id = ?"_s,
            {custom_field_upserts::customFieldOptionsJson(merged), change.syncId});
    return LocalConflictDecision::keepLocal;
}

// The rule for package-seeded definitions; nothing when it does not decide.
std::optional<LocalConflictDecision> packageSeedDecision(SyncApplyContext &context, const SyncChange &change,
                                                         const std::vector<SqlRow> &relevant)
{
    static const QStringList seededTypes = {u"creator_device_categories"_s, u"creator_production_stages"_s,
                                            u"creator_workspace_documents"_s};
    if (change.isDelete() || !seededTypes.contains(change.entityType))
        return std::nullopt;
    const auto seed = change.payload.find("package_seed");
    const bool remoteSeeded = seed != change.payload.end() && seed->is_boolean() && seed->get<bool>();
    if (!remoteSeeded && relevant.empty())
        return std::nullopt;
    const bool localDelete = std::any_of(relevant.begin(), relevant.end(), [](const SqlRow &row) {
        return row.value(u"operation"_s) == SqlValue(u"delete"_s);
    });
    // A queued delete stands whatever the dates, so a seed from elsewhere cannot bring the row
    // back. No conflict is recorded.
    if (remoteSeeded && localDelete)
        return LocalConflictDecision::keepLocal;
    // A table name cannot be bound as a parameter; the type was matched with seededTypes above, so
    // it is one of three fixed names.
    const std::vector<SqlRow> local = context.transaction.query(
        u"SELECT package_seed FROM "_s + change.entityType + u" WHERE sync_id = ? LIMIT 1"_s, {change.syncId});
    if (local.empty())
        return std::nullopt;
    const bool localSeeded = local.front().value(u"package_seed"_s) == SqlValue(1);
    // A local row without the seed mark outranks a remote seed of any date, with or without queued
    // edits.
    if (remoteSeeded && !localSeeded) {
        if (!relevant.empty())
            recordConflict(context, change, relevant.front(), u"local_pending"_s);
        return LocalConflictDecision::keepLocal;
    }
    // A local seed yields to either kind of remote version, and its queued edits go even when they
    // are newer.
    if (localSeeded) {
        if (!relevant.empty()) {
            recordConflict(context, change, relevant.front(), u"remote_won"_s);
            dropQueuedLocalChanges(context, change);
        }
        return LocalConflictDecision::applyRemote;
    }
    return std::nullopt;
}

} // namespace

QStringList localIntentColumns()
{
    return {u"id"_s,         u"state"_s,      u"operation"_s,   u"payload_json"_s,
            u"changed_at"_s, u"request_id"_s, u"lease_until"_s, u"claim_token"_s};
}

// The types whose remote delete does not win outright: unless forceFinalDelete is set, it is
// weighed by date against the newest local intent, so a later local edit can keep the link.
bool isReversibleLink(const QString &entityType)
{
    return entityType == u"note_links"_s || entityType == u"creator_collaboration_ideas"_s
        || entityType == u"creator_collaboration_devices"_s;
}

namespace {

LocalConflictDecision decideLocalConflict(SyncApplyContext &context, const SyncChange &change,
                                          const LocalConflictOptions &options)
{
    const bool ownDevice = options.ownDeviceId && !options.ownDeviceId->isEmpty()
        && change.sourceDeviceId == options.ownDeviceId;
    // Every state the outbox's CHECK allows counts as an intent, so no state is asked for: a list
    // of the five states would build a temporary table at each change that has a queued row.
    static const QString intentsOfEntity = u"SELECT "_s + localIntentColumns().join(u", "_s)
        + u" FROM sync_outbox WHERE entity_type = ? AND entity_key = ? ORDER BY changed_at DESC, id DESC"_s;
    std::optional<std::vector<SqlRow>> read =
        context.pageReceipts ? context.pageReceipts->intents(change.entityType, change.entityKey) : std::nullopt;
    const std::vector<SqlRow> intents =
        read ? std::move(*read) : context.transaction.query(intentsOfEntity, {change.entityType, change.entityKey});

    // Comes before the in-flight check, so the echo of a push whose row is still claimed is
    // settled here instead of raising LiveLeaseException.
    if (ownDevice) {
        const bool newer = hasNewerLocalIntent(context, intents, change);
        if (consumeAcknowledgedOwnEcho(context, change, newer))
            return LocalConflictDecision::keepLocalOwn;
        for (const SqlRow &intent : intents)
            if (isOwnEchoOfPendingMutation(context, intent, change))
                return LocalConflictDecision::keepLocalOwn;
    }

    const bool reversible = isReversibleLink(change.entityType);
    // For these, an ignored claim's row is removed and not merely passed over. The DELETE repeats
    // state and token, so a row claimed anew in the meantime survives.
    if (reversible || (change.isDelete() && change.entityType == u"creator_custom_field_values"_s))
        for (const SqlRow &intent : intents)
            if (ignoredClaimHolds(context, intent))
                context.transaction.execute(
                    u"DELETE FROM sync_outbox WHERE id = ? AND state = 'in_flight' AND claim_token = ?"_s,
                    {intent.value(u"id"_s), intent.value(u"claim_token"_s)});

    std::vector<SqlRow> relevant;
    std::copy_if(intents.begin(), intents.end(), std::back_inserter(relevant),
                 [&](const SqlRow &intent) { return !ignoredClaimHolds(context, intent); });
    std::vector<SqlRow> inFlight;
    std::copy_if(relevant.begin(), relevant.end(), std::back_inserter(inFlight),
                 [](const SqlRow &row) { return row.value(u"state"_s) == SqlValue(u"in_flight"_s); });
    // While a live claim holds, the outcome of the push is open, so nothing is decided; the
    // exception carries the latest lease end.
    if (!inFlight.empty())
        throw detail::LiveLeaseException(change.entityType, change.entityKey, latestLease(inFlight));

    if (const auto merged = customFieldDecision(context, change, relevant))
        return *merged;
    if (const auto seeded = packageSeedDecision(context, change, relevant))
        return *seeded;
    if (relevant.empty())
        return LocalConflictDecision::applyRemote;

    const SqlRow &newest = relevant.front();
    // A final delete wins whatever the dates: a local edit of 10:05 gives way to a delete of
    // 10:00, and survives as a conflict record.
    if (change.isDelete() && (!reversible || options.forceFinalDelete)) {
        recordConflict(context, change, newest, u"remote_delete_won"_s);
        dropQueuedLocalChanges(context, change);
        return LocalConflictDecision::applyRemote;
    }
    const std::optional<Instant> local = SyncOutboxEntry::parseOptionalTimestamp(newest.value(u"changed_at"_s));
    if (!local)
        throw SyncApplyException(change.entityType + u'/' + change.entityKey + u" yerel mutation tarihi geçersiz."_s);
    const bool sameInstant = local->isAtSameMomentAs(change.clientChangedAt);
    // A tie goes to the remote delete but to the local side for an upsert: with both at 10:00, a
    // delete is applied and an upsert is not.
    if (local->isBefore(change.clientChangedAt) || (change.isDelete() && sameInstant)) {
        recordConflict(context, change, newest, u"remote_won"_s);
        dropQueuedLocalChanges(context, change);
        return LocalConflictDecision::applyRemote;
    }
    // The intents stay queued, so the local version can still be pushed.
    recordConflict(context, change, newest, u"local_pending"_s);
    return LocalConflictDecision::keepLocal;
}

} // namespace

LocalConflictDecision prepareLocalConflict(SyncApplyContext &context, const SyncChange &change,
                                           const LocalConflictOptions &options)
{
    // Anything but an own echo may write local rows and outbox rows, before or after it returns:
    // what the page read of the local side stops being current from here on.
    try {
        const LocalConflictDecision decision = decideLocalConflict(context, change, options);
        if (decision != LocalConflictDecision::keepLocalOwn && context.pageReceipts)
            context.pageReceipts->forgetLocalState();
        return decision;
    } catch (...) {
        // Some rows may already be written when an exception leaves, so the copies go here as
        // well.
        if (context.pageReceipts)
            context.pageReceipts->forgetLocalState();
        throw;
    }
}

} // namespace orvel
