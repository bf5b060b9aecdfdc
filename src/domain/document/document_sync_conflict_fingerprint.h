#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace orvel {

// The key and fingerprint of a recorded sync conflict: SHA-256 (lowercase hex) of the
// compact JSON array of the values under "owner_sync_id", "owner_created_at",
// "database_scope", "account_scope", "title", "local_snapshot_json",
// "local_intents_json" and "remote_change_json", in that order; a missing key is null.
QString documentSyncConflictFingerprint(const QMap<QString, std::optional<QString>> &values);

} // namespace orvel
