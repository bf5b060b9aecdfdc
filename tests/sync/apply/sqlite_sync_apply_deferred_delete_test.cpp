/*
 * Follows remote deletes that cannot be carried out while a timer runs on their target.
 * applyPage() saves such a delete as an app_settings record and still advances the cursor, and
 * applyDeferredDeletes() retries the saved records later. A record that contradicts itself or has
 * an old key format is moved to quarantine, and a marker then requests a snapshot repair until it
 * is acknowledged. The last test covers acknowledged capability lists, which are likewise bound to
 * the current account and device.
 */
#include "apply_store_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Rebuilds the encoded part of a settings key. The NUL between parts keeps their borders distinct,
// so "a","bc" and "ab","c" give different keys; the Base64 padding is kept.
QString b64(const QStringList &parts)
{
    return QString::fromLatin1(parts.join(QChar(u'\0')).toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

TEST(SqliteSyncApplyDeferredDelete, ATimerTargetWaitsWithItsQueuedEditAndIsDeletedOnceTheTimerStops)
{
    ApplyStoreFixture f;
    const QString syncId = f.localTask(u"Odak"_s, true);
    f.db.startTimerOn(u"task"_s, f.taskId(syncId));
    // The +02:00 offset checks that the time is normalised: 10:00 here must be saved as 08:00Z in
    // the deferred record.
    const SyncChange removal = ApplyStoreFixture::removal(u"tasks"_s, syncId, 4, u"2024-05-01T10:00:00.000+02:00"_s);

    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({removal}));
    EXPECT_EQ(result.appliedCount, 0);
    EXPECT_TRUE(result.touchedEntityTypes.isEmpty());
    // The cursor passes event 4 although the task still exists, so the saved record is what
    // carries the delete from here on.
    EXPECT_EQ(f.apply.currentCursor(), 4);
    EXPECT_EQ(f.rows(u"tasks"_s), 1);
    // The local edit the delete would have dropped stays queued, and no conflict is recorded.
    EXPECT_EQ(f.db.outboxRows(), 1);
    EXPECT_EQ(f.rows(u"sync_conflicts"_s), 0);

    // The key holds account, device, type and sync id, so a record is tied to one entity under one
    // account and device.
    const QString key = u"sync.deferred-delete.v2."_s + b64({u"account-1"_s, f.deviceId(), u"tasks"_s, syncId});
    const QStringList deferred = f.settings(u"sync.deferred-delete.v2."_s);
    ASSERT_EQ(deferred.size(), 1);
    EXPECT_EQ(deferred.front(),
              key + u'|'
                  + writeJson(Json{{"account_id", "account-1"},
                                   {"device_id", jsonString(f.deviceId())},
                                   {"entity_type", "tasks"},
                                   {"sync_id", jsonString(syncId)},
                                   {"entity_key", jsonString(syncId)},
                                   {"client_changed_at", "2024-05-01T08:00:00.000Z"},
                                   {"server_event_id", 4},
                                   {"source_device_id", "remote-device"},
                                   {"source_request_id", "remote-req-4"}}));

    // Still running: the retry leaves it where it is.
    EXPECT_EQ(f.apply.applyDeferredDeletes(), SyncDeferredDeleteResult{});
    // A retry that finds the timer still running must keep both the record and the queued edit, or
    // the delete or the edit would be lost.
    EXPECT_EQ(f.settings(u"sync.deferred-delete.v2."_s).size(), 1);
    EXPECT_EQ(f.db.outboxRows(), 1);

    // Removing the timer row is the only change between the two retries, so it alone accounts for
    // the delete going through.
    f.db.execute(u"DELETE FROM active_timer"_s);
    const SyncDeferredDeleteResult retried = f.apply.applyDeferredDeletes();
    EXPECT_EQ(retried.appliedCount, 1);
    EXPECT_EQ(retried.touchedEntityTypes, QSet<QString>{u"tasks"_s});
    EXPECT_FALSE(retried.snapshotRepairRequired);
    // The record goes away together with the task, so a later retry has nothing left to repeat.
    EXPECT_TRUE(f.settings(u"sync.deferred-delete.v2."_s).isEmpty());
    EXPECT_EQ(f.rows(u"tasks"_s), 0);
    // The remote delete won over the queued edit, which is gone with its conflict recorded.
    EXPECT_EQ(f.db.outboxRows(), 0);
    EXPECT_EQ(f.db.value(u"SELECT resolution FROM sync_conflicts"_s), SqlValue(u"remote_delete_won"_s));
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));
}

TEST(SqliteSyncApplyDeferredDelete, RecordsThatCannotBeReliedOnAreQuarantinedAndAskForARepair)
{
    ApplyStoreFixture f;
    const QString task = f.localTask(u"Kalır"_s);
    const QString v2 = u"sync.deferred-delete.v2."_s + b64({u"account-1"_s, f.deviceId(), u"tasks"_s, task});
    // The first record has a v1 key. The second has a proper v2 key for the task, but its body
    // gives entity_key as "another" while sync_id names the task, so it cannot be trusted to say
    // what to delete.
    const QStringList records = {
        u"sync.deferred-delete.v1.x|{}"_s,
        v2 + u"|"_s
            + writeJson(Json{{"account_id", "account-1"}, {"device_id", jsonString(f.deviceId())}, {"entity_type", "tasks"},
                             {"sync_id", jsonString(task)}, {"entity_key", "another"}}),
    };
    // Splits at the first bar only: the part before it is the key, and everything after it is the
    // value, even if that contains further bars.
    for (const QString &record : records)
        f.db.execute(u"INSERT INTO app_settings (key, value) VALUES (?, ?)"_s,
                     {record.section(u'|', 0, 0), record.section(u'|', 1)});

    const SyncDeferredDeleteResult result = f.apply.applyDeferredDeletes();
    EXPECT_EQ(result.appliedCount, 0);
    EXPECT_TRUE(result.snapshotRepairRequired);
    // The task survives even though the second record's key and sync_id both point at it.
    EXPECT_EQ(f.rows(u"tasks"_s), 1);
    EXPECT_TRUE(f.settings(u"sync.deferred-delete.v1."_s).isEmpty());
    EXPECT_TRUE(f.settings(u"sync.deferred-delete.v2."_s).isEmpty());
    // The quarantine key encodes the whole original key and the value is kept unchanged, so the
    // rejected record can still be traced.
    EXPECT_EQ(f.settings(u"sync.deferred-delete.quarantine."_s),
              (QStringList{u"sync.deferred-delete.quarantine."_s + b64({u"sync.deferred-delete.v1.x"_s}) + u"|{}"_s,
                           u"sync.deferred-delete.quarantine."_s + b64({v2}) + u'|' + records[1].section(u'|', 1)}));
    // The marker's key and value name both account and device, so the repair request belongs to
    // that pair.
    const QString marker = u"sync.deferred-delete.snapshot-repair-required.v1."_s + b64({u"account-1"_s, f.deviceId()});
    EXPECT_EQ(f.settings(u"sync.deferred-delete.snapshot-repair-required.v1."_s),
              QStringList{marker + u'|' + writeJson(Json{{"account_id", "account-1"}, {"device_id", jsonString(f.deviceId())}})});

    // The marker keeps asking until a snapshot repair is acknowledged.
    EXPECT_TRUE(f.apply.applyDeferredDeletes().snapshotRepairRequired);
    f.apply.acknowledgeDeferredDeleteSnapshotRepair();
    // Equality with a default result covers everything at once: nothing applied, no types touched
    // and no repair requested. The quarantined records do not raise the request again.
    EXPECT_EQ(f.apply.applyDeferredDeletes(), SyncDeferredDeleteResult{});
}

TEST(SqliteSyncApplyCapabilities, AnAcknowledgedListCoversOnlyThisAccountAndDevice)
{
    ApplyStoreFixture f;
    EXPECT_TRUE(f.apply.needsCapabilitySnapshot(u"notes"_s));
    f.apply.acknowledgeCapabilities(u" notes , recurrence,notes"_s);
    // The list is stored exactly as given, with its spaces and its repeated "notes"; tidying
    // happens when it is compared.
    EXPECT_EQ(f.db.value(u"SELECT value FROM app_settings WHERE key = 'sync.capabilities.v1'"_s).toText(),
              writeJson(Json{{"account_id", "account-1"}, {"device_id", jsonString(f.deviceId())},
                             {"capabilities", " notes , recurrence,notes"}}));
    // Names are compared as a set: order, spaces and repeats do not matter, and a subset is
    // covered. "notes,creator" needs a snapshot because creator was never acknowledged.
    struct Case {
        QString required;
        bool needs;
    } cases[] = {{u"recurrence,notes"_s, false}, {u"notes"_s, false}, {u"notes,creator"_s, true}};
    for (const Case &c : cases)
        EXPECT_EQ(f.apply.needsCapabilitySnapshot(c.required), c.needs) << c.required.toStdString();

    // The stored list still names the old device, so even "notes", covered a moment ago, needs a
    // snapshot again.
    f.db.execute(u"UPDATE sync_metadata SET device_id = 'another-device'"_s);
    EXPECT_TRUE(f.apply.needsCapabilitySnapshot(u"notes"_s));
    // Without an account there is nothing to bind a list to, so acknowledging one is refused.
    f.db.execute(u"UPDATE sync_metadata SET account_id = NULL"_s);
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.acknowledgeCapabilities(u"notes"_s); }),
              u"SyncApplyException: Sync hesabı etkin değil."_s);
}
