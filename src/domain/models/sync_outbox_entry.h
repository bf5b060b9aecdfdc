#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/sync_operation.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct SyncOutboxEntryFields {
    qint64 id = 0;
    QString entityType{};
    QString entityKey{}; // the entity's sync id
    SyncOperation operation = SyncOperation::upsert;
    QString payloadJson = QStringLiteral("{}");
    Instant changedAt{}; // UTC; sent as the change's client time
    std::optional<QString> requestId{};
    bool payloadIsCanonical = false; // materialised in this claim
    // canonicalJsonSha256 of the payload, taken from the value it was materialised from in this claim.
    std::optional<QString> payloadSha256{};
    bool operator==(const SyncOutboxEntryFields &other) const = default;
};

// One claimed row of sync_outbox as the sync engine pushes it.
class SyncOutboxEntry {
public:
    explicit SyncOutboxEntry(SyncOutboxEntryFields fields) : _f(std::move(fields)) {}

    // Every column of the row checked for its type (TypeError otherwise); an operation other
    // than "upsert" or "delete" is an ArgumentError. An unreadable changed_at reads as the epoch.
    static SyncOutboxEntry fromDatabaseMap(const SqlRow &row);
    // A stored instant in UTC, or nothing for a value that is not text, is blank or does not
    // parse; a text without a zone designator is UTC.
    static std::optional<Instant> parseOptionalTimestamp(const SqlValue &value);
    // The same, the epoch when nothing can be read.
    static Instant parseTimestamp(const SqlValue &value);

    qint64 id() const { return _f.id; }
    const QString &entityType() const { return _f.entityType; }
    const QString &entityKey() const { return _f.entityKey; }
    SyncOperation operation() const { return _f.operation; }
    const QString &payloadJson() const { return _f.payloadJson; }
    const Instant &changedAt() const { return _f.changedAt; }
    const std::optional<QString> &requestId() const { return _f.requestId; }
    bool payloadIsCanonical() const { return _f.payloadIsCanonical; }
    const std::optional<QString> &payloadSha256() const { return _f.payloadSha256; }

    bool operator==(const SyncOutboxEntry &other) const = default;

private:
    SyncOutboxEntryFields _f;
};

// What one claim leased: its token and the claimed rows in outbox order.
struct SyncOutboxClaim {
    QString claimToken;
    std::vector<SyncOutboxEntry> entries;
    bool operator==(const SyncOutboxClaim &other) const = default;
};

} // namespace orvel
