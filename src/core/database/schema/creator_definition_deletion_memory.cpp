/*
 * Keeps one row per account, entity type and sync id for deleted creator definitions, and resolves
 * which account a row belongs to. Local deletes take the account from profileAccount, while remote
 * deletes bring their own; both end in _record, which also stores the account as a fallback
 * setting. Rows recorded before an account exists carry an empty account id until bindToAccount
 * moves them. backfillCapturedDeletes feeds deferred deletes from app_settings through strict
 * checks into the remote path. No state is held between calls beyond the database.
 */
#include "core/database/schema/creator_definition_deletion_memory.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"

namespace orvel {
namespace {

const QString kProfileAccountKey = QStringLiteral("creator.definition_deletion_profile_account");
const QString kBindingAccountKey = QStringLiteral("orvel_cloud_sync_local_binding_account_id");
const QString kDeferredDeletePrefix = QStringLiteral("sync.deferred-delete.v2.");

// Returns an empty string for no rows, NULL, non-text and blank values alike, so callers need a
// single isEmpty() test for "not set".
QString trimmedText(const std::vector<SqlRow> &rows, const QString &column)
{
    if (rows.empty())
        return {};
    const SqlValue &value = rows.front().value(column);
    return value.isText() ? value.toText().trimmed() : QString();
}

QString appSetting(SqlConnection &executor, const QString &key)
{
    return trimmedText(executor.query(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key}),
                       QStringLiteral("value"));
}

// The column name is joined into the SQL because SQLite cannot bind identifiers, so callers must
// pass fixed names, never outside input.
QString syncMetadataText(SqlConnection &executor, const QString &column)
{
    return trimmedText(executor.query(QStringLiteral("SELECT ") + column
                                      + QStringLiteral(" FROM sync_metadata WHERE id = 1")),
                       column);
}

bool hasTable(SqlConnection &executor, const QString &table)
{
    return !executor.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {table})
                .empty();
}

std::optional<QString> stringMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return jsonText(it->get<std::string>());
}

// The NUL separators keep the parts apart: without them, account "a" with device "bc" and account
// "ab" with device "c" would yield the same key. Base64url then turns the bytes into plain ASCII
// text.
QString deferredDeleteKey(const QString &account, const QString &device, const QString &entityType,
                          const QString &syncId)
{
    const QChar nul(u'\0');
    const QByteArray utf8 = (account + nul + device + nul + entityType + nul + syncId).toUtf8();
    return kDeferredDeletePrefix + QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding));
}

// The deferred delete of `key` when it is a well-formed record of this profile and device.
std::optional<std::pair<QString, QString>> capturedDelete(const QString &key, const SqlValue &value,
                                                          const QString &account, const QString &device)
{
    if (!value.isText())
        return std::nullopt;
    Json record;
    try {
        record = parseJson(value.toText());
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!record.is_object())
        return std::nullopt;
    const auto accountId = stringMember(record, "account_id");
    const auto deviceId = stringMember(record, "device_id");
    const auto entityType = stringMember(record, "entity_type");
    const auto syncId = stringMember(record, "sync_id");
    const auto entityKey = stringMember(record, "entity_key");
    const auto changedAt = stringMember(record, "client_changed_at");
    // An absent optional compares unequal to a plain string, so a missing account_id or device_id
    // fails here as well. The sync id must already be trimmed and equal to entity_key; nothing is
    // normalized on the way in.
    if (accountId != account || deviceId != device || !entityType || !syncId || syncId->isEmpty()
        || *syncId != syncId->trimmed() || entityKey != syncId)
        return std::nullopt;
    if (!CreatorDefinitionDeletionMemory::supports(*entityType, *syncId))
        return std::nullopt;
    // A missing, unparsable or non-UTC change time rejects the record, although the time itself is
    // not passed on; the stored row gets the time of recording.
    const std::optional<Instant> changed = changedAt ? Instant::tryParse(*changedAt) : std::nullopt;
    if (!changed || !changed->isUtc())
        return std::nullopt;
    const auto eventId = record.find("server_event_id");
    if (eventId == record.end() || !eventId->is_number_integer() || eventId->get<qint64>() < 0)
        return std::nullopt;
    // Recomputing the key ties the record to its setting: valid JSON stored under the key of
    // another item is rejected. It also settles what the LIKE search lets through, since LIKE
    // ignores ASCII case.
    if (key != deferredDeleteKey(account, device, *entityType, *syncId))
        return std::nullopt;
    return std::pair{*entityType, *syncId};
}

} // namespace

// Workspace documents count only with the "creator-template:" prefix, so "creator-template:x" is
// supported and "notes:x" is not. The table's CHECK sees just the entity type, so this prefix rule
// is enforced here.
bool CreatorDefinitionDeletionMemory::supports(const QString &entityType, const QString &syncId)
{
    if (entityType == u"creator_device_categories" || entityType == u"creator_production_stages")
        return true;
    return entityType == u"creator_workspace_documents" && syncId.startsWith(QStringLiteral("creator-template:"));
}

void CreatorDefinitionDeletionMemory::recordLocal(SqlConnection &executor, const QString &entityType,
                                                  const QString &syncId)
{
    // The account may still be empty here. The row is then stored under '' and waits for
    // bindToAccount.
    if (supports(entityType, syncId))
        _record(executor, profileAccount(executor), entityType, syncId, QStringLiteral("local"));
}

void CreatorDefinitionDeletionMemory::recordRemote(SqlConnection &executor, const QString &accountId,
                                                   const QString &entityType, const QString &syncId)
{
    // Unsupported types return before the account is checked, so a blank account raises an error
    // for supported definitions only.
    if (!supports(entityType, syncId))
        return;
    const QString account = accountId.trimmed();
    if (account.isEmpty())
        throw StateError(QStringLiteral("Uzak silme için hesap kapsamı gerekli."));
    _record(executor, account, entityType, syncId, QStringLiteral("remote"));
}

// Takes the first non-empty source: the sync metadata, then the local binding setting, then the
// copy this class saved itself. The copy comes last so that a live account wins over a remembered
// one.
QString CreatorDefinitionDeletionMemory::profileAccount(SqlConnection &executor)
{
    QString account = syncMetadataText(executor, QStringLiteral("account_id"));
    if (account.isEmpty())
        account = appSetting(executor, kBindingAccountKey);
    if (account.isEmpty())
        account = appSetting(executor, kProfileAccountKey);
    return account;
}

// Copies the resolved account into the fallback setting, so later calls can still find it when the
// other two sources are empty.
void CreatorDefinitionDeletionMemory::preserveProfileAccount(SqlConnection &executor)
{
    _rememberProfileAccount(executor, profileAccount(executor));
}

void CreatorDefinitionDeletionMemory::bindToAccount(SqlConnection &transaction, const QString &accountId)
{
    if (!hasTable(transaction, QStringLiteral("creator_definition_deletions")))
        return;
    const QString account = accountId.trimmed();
    if (account.isEmpty())
        throw StateError(QStringLiteral("Hesap kimliği gerekli."));
    // This test must run before _rememberProfileAccount below, which would make the profile look
    // owned and leave the '' rows behind. When the profile already has an account, those rows are
    // not moved.
    if (profileAccount(transaction).isEmpty()) {
        // A profile that never had an account owns what it recorded without one.
        transaction.execute(QStringLiteral("INSERT OR IGNORE INTO creator_definition_deletions "
                                           "SELECT ?,entity_type,sync_id,origin,observed_at "
                                           "FROM creator_definition_deletions WHERE account_id=''"),
                            {account});
        // Removes the originals after the copy, including those the INSERT ignored because the
        // account already had a row for the same item.
        transaction.execute(QStringLiteral("DELETE FROM creator_definition_deletions WHERE account_id=''"));
    }
    _rememberProfileAccount(transaction, account);
}

void CreatorDefinitionDeletionMemory::backfillCapturedDeletes(SqlConnection &database)
{
    const QString account = profileAccount(database);
    if (account.isEmpty())
        return;
    const QString device = syncMetadataText(database, QStringLiteral("device_id"));
    if (device.isEmpty())
        return;
    // The prefix contains neither '%' nor '_', so it needs no LIKE escaping.
    const auto rows = database.query(QStringLiteral("SELECT key, value FROM app_settings WHERE key LIKE ?"),
                                     {kDeferredDeletePrefix + QLatin1Char('%')});
    for (const SqlRow &row : rows) {
        const SqlValue &key = row.value(QStringLiteral("key"));
        if (!key.isText())
            continue;
        // Malformed or foreign records are skipped without an error. Running this again is
        // harmless because _record leaves existing remote rows unchanged.
        if (const auto captured = capturedDelete(key.toText(), row.value(QStringLiteral("value")), account, device))
            recordRemote(database, account, captured->first, captured->second);
    }
}

void CreatorDefinitionDeletionMemory::_record(SqlConnection &executor, const QString &accountId,
                                              const QString &entityType, const QString &syncId, const QString &origin)
{
    if (syncId.trimmed().isEmpty())
        throw StateError(QStringLiteral("Silinen kayıt kimliği gerekli."));
    _rememberProfileAccount(executor, accountId);
    // On a conflict the origin can only move from 'local' to 'remote'. A later local delete
    // changes nothing, and observed_at keeps the time of the first record even when the origin is
    // raised.
    executor.execute(
        QStringLiteral("INSERT INTO creator_definition_deletions(account_id,entity_type,sync_id,origin,observed_at) "
                       "VALUES(?,?,?,?,?) ON CONFLICT(account_id,entity_type,sync_id) DO UPDATE SET origin='remote' "
                       "WHERE excluded.origin='remote' AND origin!='remote'"),
        {accountId, entityType, syncId, origin, Instant::now().toUtc().toIsoString()});
}

// An empty account never erases a remembered one, and the WHERE clause avoids a write when the
// value is the same.
void CreatorDefinitionDeletionMemory::_rememberProfileAccount(SqlConnection &executor, const QString &accountId)
{
    if (accountId.isEmpty())
        return;
    executor.execute(QStringLiteral("INSERT INTO app_settings(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET "
                                    "value=excluded.value WHERE value!=excluded.value"),
                     {kProfileAccountKey, accountId});
}

} // namespace orvel
