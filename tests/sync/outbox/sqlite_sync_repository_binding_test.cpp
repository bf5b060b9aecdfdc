/*
 * Checks how a local profile is tied to one account and what survives when that tie is cut, along
 * with the store's cooldown, its refusal to work after a restore, and the writer's page cache. The
 * account lives in sync_metadata while bound; after a detach, a key in app_settings keeps the
 * profile reserved for it. The long first test depends on its order: bind, bind again, detach,
 * then bind once more, each step starting from the state the one before left behind.
 */
#include "outbox_store_fixture.h"

#include "core/database/restore/database_restore_observation.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QDir>
#include <QFileInfo>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Expected in two situations: while the profile is bound to another account, and after a detach,
// when it is merely reserved for one.
const QString kBindingMessage = u"Bu cihazdaki Orvel verileri başka bir hesaba bağlı. Verileri korumak için önce o "
                                u"hesapla giriş yapın veya güvenli bir profil aktarımı kullanın."_s;

} // namespace

// A first activation replaces whatever is in the outbox with one upsert for each row that has a
// usable sync id. Three categories and two tasks give five rows; the blank category and the stale
// task row from 2020 must not appear among them.
TEST(SqliteSyncRepositoryBinding, FirstBindingQueuesEveryRowOnceAndTheProfileStaysWithItsAccount)
{
    OutboxStoreFixture f;
    for (const QString &name : {u"İş"_s, u"Ev"_s, u"Spor"_s})
        f.db.insertCategory(name);
    f.db.insertTaskRow(u"Plan"_s);
    f.db.insertTaskRow(u"Rapor"_s);
    // A row with a blank sync id is no entity that could be sent.
    const qint64 blank = f.db.insertCategory(u"Boş"_s);
    f.db.execute(u"UPDATE categories SET sync_id = '  ' WHERE id = ?"_s, {blank});
    f.db.execute(u"INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at) "
                 u"VALUES ('tasks', 'stale', 'upsert', '2020-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z')"_s);

    // The spaces around the id are dropped: the metadata later holds plain acc, and activating
    // with acc counts as the same account.
    f.store.activateForAccount(u" acc "_s);
    // Activation leaves the payload at {}; it is filled in when a row is claimed.
    const QStringList five(5, u"upsert|{}|pending"_s);
    EXPECT_EQ(f.outbox(u"categories"_s) + f.outbox(u"tasks"_s), five);
    EXPECT_EQ(f.db.value(u"SELECT group_concat(entity_type) FROM (SELECT entity_type FROM sync_outbox ORDER BY id)"_s),
              SqlValue(u"categories,categories,categories,tasks,tasks"_s));
    // The queued rows take the time of the binding from the fixture's clock, not the creation time
    // of the local rows.
    EXPECT_EQ(f.db.value(u"SELECT DISTINCT changed_at FROM sync_outbox"_s), SqlValue(u"2024-05-01T12:00:00.000Z"_s));
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"acc"_s));

    // Activating the account already bound must write nothing at all, not even the same values
    // again.
    const qint64 written = f.db.rowsWrittenBy([&] { f.store.activateForAccount(u"acc"_s); });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(errorMessageOf<SyncLocalProfileBindingException>([&] { f.store.activateForAccount(u"other"_s); }),
              kBindingMessage);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { f.store.activateForAccount(u"  "_s); }), u"Hesap kimliği gerekli."_s);

    // Gives the detach something to clear: a cursor, a deferred delete and a cooldown. The theme
    // is there as a setting that has to survive.
    f.db.execute(u"UPDATE sync_metadata SET server_cursor = '41'"_s);
    f.db.execute(u"INSERT INTO app_settings (key, value) VALUES ('sync.deferred-delete.v2.x', '1'), "
                 u"('orvel_cloud_sync_cooldown_until', '2024-05-01T13:00:00.000Z'), ('theme', 'dark')"_s);
    // Detaching names the account it expects. A wrong one is a StateError, unlike the binding
    // exception an activation raises.
    EXPECT_EQ(errorMessageOf<StateError>([&] { f.store.detachFromAccount(u"other"_s); }),
              u"Yerel veri profili silinen Orvel hesabıyla eşleşmiyor."_s);
    f.store.detachFromAccount(u"acc"_s);
    for (const char16_t *table : {u"sync_outbox", u"local_sync_ack_receipts", u"sync_inbox_items", u"sync_inbox_page",
                                  u"sync_snapshot_items", u"sync_snapshot_state"})
        EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM "_s + QString::fromUtf16(table)), 0) << QString::fromUtf16(table).toStdString();
    // The metadata row itself stays; its account and cursor become null.
    EXPECT_EQ(f.db.query(u"SELECT account_id, server_cursor FROM sync_metadata"_s).front(),
              (SqlRow{{u"account_id"_s, SqlValue()}, {u"server_cursor"_s, SqlValue()}}));
    // The key that reserves the profile matches neither pattern, so it may remain, as checked
    // below.
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM app_settings WHERE key LIKE 'sync.%' OR key LIKE '%cooldown%'"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT value FROM app_settings WHERE key = 'theme'"_s), SqlValue(u"dark"_s));
    EXPECT_EQ(f.db.value(u"SELECT value FROM app_settings WHERE key = 'orvel_cloud_sync_local_binding_account_id'"_s),
              SqlValue(u"acc"_s));
    // The stored cooldown ended at 13:00 and the clock stands at 12:00, so it is gone because of
    // the detach and not because its time has passed.
    EXPECT_EQ(f.store.syncCooldownUntil(), std::nullopt);

    // Reserved for its account: another is refused, its own returns without queuing again.
    EXPECT_EQ(errorMessageOf<SyncLocalProfileBindingException>([&] { f.store.activateForAccount(u"other"_s); }),
              kBindingMessage);
    // The five rows still exist locally, yet none is queued: coming back to the same account is
    // not a first binding.
    f.store.activateForAccount(u"acc"_s);
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"acc"_s));
}

// A store takes the database's restore generation when it is made. Restoring even an identical
// backup changes that, and the old store then refuses reads such as diagnostics and deviceId as
// well as writes.
TEST(SqliteSyncRepositoryBinding, AStoreMadeBeforeARestoreRefusesWork)
{
    OutboxStoreFixture f;
    f.store.activateForAccount(u"acc"_s);
    const QString backup = QFileInfo(f.db.database().databaseFilePath()).dir().filePath(u"backup.sqlite"_s);
    f.db.database().createConsistentBackup(backup);
    f.db.database().restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());

    const QString changed = u"Yerel kurulum değişti; eski Sync oturumu kullanılamaz."_s;
    EXPECT_EQ(errorMessageOf<StateError>([&] { f.store.claim(100, std::chrono::seconds(300)); }), changed);
    EXPECT_EQ(errorMessageOf<StateError>([&] { f.store.diagnostics(); }), changed);
    EXPECT_EQ(errorMessageOf<StateError>([&] { f.store.deviceId(); }), changed);
    EXPECT_EQ(errorMessageOf<StateError>([&] { f.store.releaseRetryBackoff(); }), changed);
    // A store made on the restored file works.
    EXPECT_EQ(f.makeStore().deviceId(), f.db.value(u"SELECT device_id FROM sync_metadata"_s).toText());
}

TEST(SqliteSyncRepositoryBinding, CooldownOnlyGrowsUntilCleared)
{
    OutboxStoreFixture f;
    const Instant later = Instant::utc(2024, 5, 1, 12, 10);
    // Saved as local time but stored as UTC text, which the check of the raw setting below pins.
    f.store.saveSyncCooldown(later.toLocal());
    // 12:05 is earlier than the saved 12:10, so this call must not shorten the wait.
    f.store.saveSyncCooldown(Instant::utc(2024, 5, 1, 12, 5));
    EXPECT_EQ(f.store.syncCooldownUntil(), later);
    EXPECT_EQ(f.db.value(u"SELECT value FROM app_settings WHERE key = 'orvel_cloud_sync_cooldown_until'"_s),
              SqlValue(u"2024-05-01T12:10:00.000Z"_s));
    EXPECT_EQ(f.store.diagnostics().cooldownUntil, later);
    f.store.clearSyncCooldown();
    EXPECT_EQ(f.store.syncCooldownUntil(), std::nullopt);
}

// A first binding queues every row in one transaction with the larger page cache; the writer
// has its own size back afterwards, after a refused binding too.
TEST(SqliteSyncRepositoryBinding, TheWriterGetsItsOwnPageCacheBackAfterABindingOrARefusal)
{
    OutboxStoreFixture f;
    f.db.insertTaskRow(u"Plan"_s);
    const auto cache = [&] { return f.db.count(u"PRAGMA cache_size"_s); };
    // SQLite reads a negative cache_size as KiB, so this is 8000 KiB. It is asserted first because
    // the later comparisons mean nothing from another starting size.
    ASSERT_EQ(cache(), -8000);
    f.store.activateForAccount(u"acc"_s);
    // Shows that the binding did queue the task, so the size is checked after real work.
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 1);
    EXPECT_EQ(cache(), -8000);
    // The refusal leaves by an exception, so the size has to be restored on that path too.
    EXPECT_THROW(f.store.activateForAccount(u"other"_s), SyncLocalProfileBindingException);
    EXPECT_EQ(cache(), -8000);
}
