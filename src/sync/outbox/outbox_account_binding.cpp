/*
 * Ties the local profile to one sync account and releases it again. The account is kept twice:
 * sync_metadata holds the active one, and a setting remembers the owner after a detach.
 * activateForAccount compares both with the requested id before it changes anything, while
 * detachFromAccount clears the first and keeps the second, so a different account is still refused
 * later. Each method does its reads and writes in one immediate transaction, so the two records
 * change together.
 */
#include "sync/outbox/sqlite_sync_repository.h"

#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/errors/errors.h"
#include "data/settings/app_settings.h"
#include "sync/outbox/outbox_setting_keys.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString requiredAccountId(const QString &accountId)
{
    const QString id = accountId.trimmed();
    // Blank ids are refused here because presentText reads a blank stored account as no account at
    // all.
    if (id.isEmpty())
        throw ArgumentError(u"Hesap kimliği gerekli."_s, u"accountId"_s, accountId);
    return id;
}

// A trimmed text, or nothing for NULL, a missing row or a blank text.
std::optional<QString> presentText(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

void ensureSettingsTable(SqlConnection &db)
{
    db.execute(u"CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"_s);
}

std::optional<QString> boundAccount(SqlConnection &db)
{
    const std::vector<SqlRow> rows = db.query(u"SELECT account_id FROM sync_metadata WHERE id = 1"_s);
    // A missing metadata row is an error, unlike a NULL account_id, which means unbound. Treating
    // both alike would let a database without that row pass for a fresh profile.
    if (rows.empty())
        throw StateError(u"No element"_s);
    return presentText(rows.front().optionalText(u"account_id"_s));
}

} // namespace

void SqliteSyncRepository::activateForAccount(const QString &accountId)
{
    const QString id = requiredAccountId(accountId);
    // A first binding queues every row of the profile in this one transaction.
    _exclusive([&](SqlConnection &db) {
        withLargerPageCache(db, [&] {
            // Immediate mode takes SQLite's write lock at the start, so no other writer can change
            // the binding between the checks and the updates.
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            ensureSettingsTable(db);
            const std::optional<QString> current = boundAccount(db);
            const std::optional<QString> binding = presentText(readAppSetting(db, syncLocalBindingSettingKey()));
            // For account A: an active A only has its setting brought into line; an active B, or
            // no active account with B remembered, is refused; no active account with A remembered
            // is a return. Only when both are empty does the last branch run.
            if (current == id) {
                if (binding != id)
                    writeAppSetting(db, syncLocalBindingSettingKey(), id);
            } else if (current || (binding && binding != id)) {
                throw SyncLocalProfileBindingException();
            } else if (binding == id) {
                // The profile returns to its own account: cursor, outbox and receipts stay.
                db.execute(u"UPDATE sync_metadata SET account_id = ?, updated_at = ? WHERE id = 1"_s,
                           {id, _nowUtc().toIsoString()});
            } else {
                // One timestamp serves the metadata and every queued row, so the whole first
                // binding carries a single time.
                const QString now = _nowUtc().toIsoString();
                CreatorDefinitionDeletionMemory::bindToAccount(db, id);
                db.execute(
                    u"UPDATE sync_metadata SET account_id = ?, server_cursor = NULL, updated_at = ? WHERE id = 1"_s,
                    {id, now});
                writeAppSetting(db, syncLocalBindingSettingKey(), id);
                // Emptied before the loop fills it, since an entry left from earlier would stand
                // beside the new one for the same record.
                db.execute(u"DELETE FROM sync_outbox"_s);
                db.execute(u"DELETE FROM local_sync_ack_receipts"_s);
                // A first binding queues every existing row once, parents first.
                const ReleasedSyncEntities released = _released();
                for (const QString &type : released.tables()) {
                    // A released type may have no table in this database; selecting from it would
                    // fail and abort the whole binding.
                    if (!tableExists(db, type))
                        continue;
                    // The '{}' is a placeholder: the claim builds the real payload when the row is
                    // leased. Rows with a NULL or blank sync_id are left out, as they have no key
                    // to be sent under. A table name cannot be a bound parameter, hence the
                    // concatenation.
                    db.execute(u"INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, "
                               u"changed_at, created_at) SELECT ?, sync_id, 'upsert', '{}', ?, ? FROM "_s
                                   + type + u" WHERE sync_id IS NOT NULL AND TRIM(sync_id) <> '' ORDER BY rowid"_s,
                               {type, now, now});
                }
                _refreshCapabilityStates(db);
            }
            transaction.commit();
        });
    });
}

void SqliteSyncRepository::detachFromAccount(const QString &accountId)
{
    const QString id = requiredAccountId(accountId);
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        ensureSettingsTable(db);
        // An unbound profile fails this test too, so a second detach throws instead of running
        // again.
        if (boundAccount(db) != id)
            throw StateError(u"Yerel veri profili silinen Orvel hesabıyla eşleşmiyor."_s);
        const std::optional<QString> binding = presentText(readAppSetting(db, syncLocalBindingSettingKey()));
        // A missing setting is accepted, because it is written below; only one that names another
        // account stops the detach.
        if (binding && binding != id)
            throw StateError(u"Yerel hesap bağlama bilgisi tutarsız."_s);
        db.execute(u"UPDATE sync_metadata SET account_id = NULL, server_cursor = NULL, updated_at = ? WHERE id = 1"_s,
                   {_nowUtc().toIsoString()});
        writeAppSetting(db, syncLocalBindingSettingKey(), id);
        // Clears the sync bookkeeping only: queue, receipts, and staged inbox and snapshot data.
        // The user's own records are not touched.
        for (const char16_t *table : {u"sync_outbox", u"local_sync_ack_receipts", u"sync_inbox_items",
                                      u"sync_inbox_page", u"sync_snapshot_items", u"sync_snapshot_state"})
            db.execute(u"DELETE FROM "_s + QString::fromUtf16(table));
        // The pattern removes each setting whose key starts with "sync.deferred-delete.", along
        // with the cooldown, so neither carries over to a later binding.
        db.execute(u"DELETE FROM app_settings WHERE key = ? OR key LIKE ?"_s,
                   {syncCooldownSettingKey(), u"sync.deferred-delete.%"_s});
        transaction.commit();
    });
}

} // namespace orvel
