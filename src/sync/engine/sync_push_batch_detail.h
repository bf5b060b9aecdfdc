#pragma once

#include "core/utils/json.h"
#include "domain/models/sync_outbox_entry.h"
#include "sync/transport/sync_wire_records.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace orvel::detail {

// How many of `entries`, from the front, fit one request of at most `maxRequestBytes`
// (estimated); the first always does.
std::size_t requestSizedPrefixLength(const std::vector<SyncOutboxEntry> &entries, qint64 maxRequestBytes);

// The entry's persistent request id, trimmed; SyncEngineException when it has none.
QString requiredRequestId(const SyncOutboxEntry &entry);

// The payload as the mutation carries it: none for a delete and for a canonical upsert (whose
// text goes on the wire as it is), else the decoded object. SyncEngineException when the
// stored text does not fit the operation.
std::optional<Json> decodeOutboxPayload(const SyncOutboxEntry &entry);

// One request id for the whole batch: the entry's own for one entry, otherwise a UUID-shaped
// digest of the ids in order, so a batch sent again after a lost answer carries the same id.
QString batchRequestId(const QStringList &requestIds);

struct PushBatchDisposition {
    QSet<QString> accepted;
    QSet<QString> ignored;
};
// The server must answer for exactly the sync ids sent, each once.
PushBatchDisposition validatePushBatchResult(const SyncPushResult &answer, const QStringList &sentKeys);

} // namespace orvel::detail
