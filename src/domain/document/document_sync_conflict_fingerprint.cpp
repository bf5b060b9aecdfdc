/*
 * Turns the recorded values of a sync conflict into one stable digest by hashing them as a JSON
 * array in a fixed order.
 */
#include "domain/document/document_sync_conflict_fingerprint.h"

#include "core/utils/json.h"

namespace orvel {

QString documentSyncConflictFingerprint(const QMap<QString, std::optional<QString>> &values)
{
    // The position in the array identifies a value, so reordering or adding a key changes every
    // fingerprint.
    static const char *const keys[] = {"owner_sync_id",       "owner_created_at",   "database_scope",
                                       "account_scope",       "title",              "local_snapshot_json",
                                       "local_intents_json",  "remote_change_json"};
    Json list = Json::array();
    for (const char *key : keys) {
        // A missing key yields an empty optional, so it hashes exactly like a key stored without a
        // value.
        const std::optional<QString> value = values.value(QString::fromLatin1(key));
        list.push_back(value ? Json(jsonString(*value)) : Json(nullptr));
    }
    return sha256Hex(QByteArray::fromStdString(writeJsonUtf8(list)));
}

} // namespace orvel
