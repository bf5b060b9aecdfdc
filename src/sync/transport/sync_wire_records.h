#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/sync/sync_change.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvel {

// The sync server's answers, read strictly (sync_wire_reader): a missing or unknown key, a wrong
// type, an empty required text, a negative integer or an instant without a zone is refused with
// a FormatError naming the object and the key. Instants are UTC.

struct SyncTokens {
    QString accountId;
    QString deviceId;
    QString accessToken;
    Instant accessExpiresAt;
    QString refreshToken;
    Instant refreshExpiresAt;

    static SyncTokens fromJson(const Json &json);
    // Same ids, tokens and moments (expiries compared as instants).
    bool operator==(const SyncTokens &other) const;
};

struct SyncRegistration {
    QString registrationId;
    Instant expiresAt;

    static SyncRegistration fromJson(const Json &json);
    bool operator==(const SyncRegistration &) const = default;
};

struct SyncPairingCode {
    QString code;
    Instant expiresAt;

    static SyncPairingCode fromJson(const Json &json);
    bool operator==(const SyncPairingCode &) const = default;
};

struct SyncAccount {
    QString accountId;
    std::optional<QString> email;
    // False for a trial account without e-mail and password.
    bool hasCredentials = false;
    bool emailVerified = false;
    qint64 activeDeviceCount = 0;
    qint64 deviceLimit = 0;

    static SyncAccount fromJson(const Json &json);
    bool operator==(const SyncAccount &) const = default;
};

struct SyncDevice {
    QString deviceId;
    std::optional<QString> deviceName;
    Instant lastSeenAt;
    // Set for a revoked device.
    std::optional<Instant> revokedAt;
    // The device of the calling session.
    bool isCurrent = false;

    static SyncDevice fromJson(const Json &json);
    bool operator==(const SyncDevice &) const = default;
};

struct SyncAccountAuditEvent {
    QString eventType;
    std::optional<QString> actorDeviceId;
    Instant createdAt;

    static SyncAccountAuditEvent fromJson(const Json &json);
    bool operator==(const SyncAccountAuditEvent &) const = default;
};

// One change of the server's event log, read strictly. Its payload is not tied to its operation
// here; the apply store decides what a delete with a payload means. The payload is moved out of
// `json`, not copied.
SyncChange syncChangeFromJson(Json json);

struct SyncPullResult {
    qint64 schemaVersion = 1;
    std::vector<SyncChange> changes;
    bool hasMore = false;
    qint64 nextCursor = 0;

    // Each change's payload is moved out of `json`.
    static SyncPullResult fromJson(Json json);
    bool operator==(const SyncPullResult &) const = default;
};

struct SyncPullAckResult {
    qint64 appliedCursor = 0;

    static SyncPullAckResult fromJson(const Json &json);
    bool operator==(const SyncPullAckResult &) const = default;
};

struct SyncPushResult {
    QStringList acceptedSyncIds;
    QStringList ignoredSyncIds;

    static SyncPushResult fromJson(const Json &json);
    bool operator==(const SyncPushResult &) const = default;
};

struct SyncSnapshotStart {
    qint64 snapshotCursor = 0;
    QString snapshotId;
    Instant expiresAt;

    static SyncSnapshotStart fromJson(const Json &json);
    bool operator==(const SyncSnapshotStart &) const = default;
};

// A snapshot record's payload matches its operation: an object for an upsert, null for a delete.
struct SyncSnapshotRecord {
    QString operation;
    std::optional<Json> payload;
    QString syncId;
    QString entityType;
    QString entityKey;
    Instant clientChangedAt;
    QString sourceDeviceId;
    QString sourceRequestId;

    // The payload is moved out of `json`.
    static SyncSnapshotRecord fromJson(Json json);
    bool operator==(const SyncSnapshotRecord &) const = default;
};

struct SyncSnapshotPage {
    qint64 schemaVersion = 1;
    bool hasMore = false;
    std::vector<SyncSnapshotRecord> records;
    QString snapshotId;
    qint64 snapshotCursor = 0;
    std::optional<QString> nextAfterSyncId;

    // Each record's payload is moved out of `json`.
    static SyncSnapshotPage fromJson(Json json);
    bool operator==(const SyncSnapshotPage &) const = default;
};

// One outbound change. `payloadJson` is the canonical payload text exactly as the outbox holds
// it ("null" for a delete); push sends it byte for byte.
struct SyncMutation {
    QString syncId;
    QString entityType;
    QString entityKey;
    QString operation;
    Instant clientChangedAt;
    std::optional<Json> payload;
    QString payloadJson;

    // The push form in UTF-8, added to `out`: fixed key order, no blanks, the payload text
    // inserted as it is.
    void appendCanonicalJsonUtf8(std::string &out) const;
    Json toJson() const;
    bool operator==(const SyncMutation &) const = default;
};

// An instant as the sync wire writes it: UTC ISO-8601 with milliseconds and "Z".
QString syncWireInstant(const Instant &instant);

} // namespace orvel
