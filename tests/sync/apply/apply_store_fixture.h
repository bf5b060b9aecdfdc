/*
 * Puts an apply repository on the outbox fixture's database and builds the server's side of a
 * sync: payloads, changes and pull pages. A row or a golden case becomes a payload, `upsert` or
 * `removal` wraps it as a change with an event id, and `page` gathers changes for `applyPage`. The
 * other helpers read back or prepare the local state through the same database. The builders are
 * static and touch no database, so a test can make its changes before or between applies.
 */
#pragma once

#include "../codec/golden_payloads.h"
#include "../codec/memory_sync_id_resolver.h"
#include "../outbox/outbox_store_fixture.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/codec/canonical_payload_codec.h"
#include "sync/failures/sync_store_exceptions.h"

namespace orvel::testing {

inline const QString kRemoteDevice = QStringLiteral("remote-device");
// The default time of a remote change, also written as the creation time in the row payloads.
// Conflict tests place their local edits against it: 09:00 is older, 10:00 is equal.
inline const QString kChangedAt = QStringLiteral("2024-05-01T10:00:00.000Z");

// The outbox fixture's real schema-91 file, bound to "account-1", with an apply store on it.
// Remote payloads are what the codec writes for rows of another device.
struct ApplyStoreFixture : OutboxStoreFixture {
    // The clock is a lambda that reads `now` at the moment of the call, so a test that moves `now`
    // later is seen by the store without building it again.
    SqliteSyncApplyRepository apply{db.database(), db.database().restoreGeneration(), [this] { return now; }};

    ApplyStoreFixture() { db.bindAccount(); }

    // The codec's payload of a remote row whose references are the given sync ids.
    static Json encode(const QString &entityType, const SqlRow &row,
                       const std::map<MemorySyncIdResolver::Key, QString> &references = {})
    {
        // The codec turns local row ids into sync ids through this resolver, so a reference column
        // of `row` needs an entry with the same table and id in `references`.
        MemorySyncIdResolver resolver(references);
        return CanonicalPayloadCodec(resolver).encode(entityType, row);
    }
    // A root category: `parent_id` is null, so no reference has to be resolved. The default name
    // holds non-ASCII letters, which takes Turkish text through the codec as well.
    static Json categoryPayload(const QString &syncId, const QString &name = QStringLiteral("İş"))
    {
        return encode(QStringLiteral("categories"), {{QStringLiteral("id"), 1},
                                                     {QStringLiteral("sync_id"), syncId},
                                                     {QStringLiteral("name"), name},
                                                     {QStringLiteral("parent_id"), nullptr},
                                                     {QStringLiteral("created_at"), kChangedAt},
                                                     {QStringLiteral("sort_order"), 1.0},
                                                     {QStringLiteral("priority"), 0},
                                                     {QStringLiteral("is_deleted"), 0}});
    }
    // References are given as sync ids, but the codec starts from local ids. The numbers 901 and
    // 902 link the two: with a parent "t-1" the row holds parent_id 901 and the map sends
    // ("tasks", 901) to "t-1". Without a parent both the map entry and the column value are left
    // out, so the reference is encoded from a null.
    static Json taskPayload(const QString &syncId, const QString &title,
                            const std::optional<QString> &parentSyncId = {},
                            const std::optional<QString> &categorySyncId = {})
    {
        std::map<MemorySyncIdResolver::Key, QString> references;
        if (parentSyncId)
            references[{QStringLiteral("tasks"), 901}] = *parentSyncId;
        if (categorySyncId)
            references[{QStringLiteral("categories"), 902}] = *categorySyncId;
        return encode(QStringLiteral("tasks"),
                      {{QStringLiteral("id"), 1},
                       {QStringLiteral("sync_id"), syncId},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("priority"), 1},
                       {QStringLiteral("estimated_minutes"), nullptr},
                       {QStringLiteral("created_at"), kChangedAt},
                       {QStringLiteral("updated_at"), kChangedAt},
                       {QStringLiteral("completed_at"), nullptr},
                       {QStringLiteral("planned_date"), nullptr},
                       {QStringLiteral("is_meaningful"), 0},
                       {QStringLiteral("is_current_focus"), 0},
                       {QStringLiteral("is_prioritized"), 0},
                       {QStringLiteral("sort_order"), 1.0},
                       {QStringLiteral("parent_id"), parentSyncId ? SqlValue(901) : SqlValue()},
                       {QStringLiteral("category_id"), categorySyncId ? SqlValue(902) : SqlValue()},
                       {QStringLiteral("platform_id"), nullptr},
                       {QStringLiteral("routine_id"), nullptr},
                       {QStringLiteral("routine_date"), nullptr},
                       {QStringLiteral("status_before_archive"), nullptr}},
                      references);
    }
    // The end time and the duration are not derived from `startedAt`. The default 1500 seconds
    // fits a start at 09:00:00, as the end is fixed at 09:25:00; another start leaves both
    // unchanged, so a test can vary one field alone.
    static Json timeEntryPayload(const QString &syncId, const QString &taskSyncId, const QString &startedAt,
                                 qint64 seconds = 1500)
    {
        return encode(QStringLiteral("time_entries"),
                      {{QStringLiteral("id"), 1},
                       {QStringLiteral("sync_id"), syncId},
                       {QStringLiteral("task_id"), 903},
                       {QStringLiteral("started_at"), startedAt},
                       {QStringLiteral("ended_at"), QStringLiteral("2024-03-04T09:25:00.000Z")},
                       {QStringLiteral("duration_seconds"), seconds},
                       {QStringLiteral("category_id"), nullptr},
                       {QStringLiteral("platform_id"), nullptr},
                       {QStringLiteral("note"), QStringLiteral("Odak")},
                       {QStringLiteral("source"), QStringLiteral("manual")}},
                      {{{QStringLiteral("tasks"), 903}, taskSyncId}});
    }

    // The golden payload of that name, with the given keys replaced.
    static Json golden(const char *name, const Json &changes = Json::object())
    {
        Json payload = parseJson(QString::fromUtf8(goldenPayload(name).payload));
        // A change can replace or add a key but cannot remove one: a null value stays in the
        // payload as null. Tests that need a key to be absent erase it from the returned copy.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            payload[it.key()] = it.value();
        return payload;
    }
    // The change of the golden payload, its entity type from the golden case.
    static SyncChange goldenUpsert(const char *name, qint64 eventId, const Json &changes = Json::object(),
                                   const QString &changedAt = kChangedAt)
    {
        return upsert(goldenPayload(name).entityType, golden(name, changes), eventId, changedAt);
    }

    static SyncChange upsert(const QString &entityType, const Json &payload, qint64 eventId,
                             const QString &changedAt = kChangedAt)
    {
        // The payload must hold a text `sync_id`, or `at` and `get` throw. That one id is used for
        // both id fields of the change, so the change and its payload cannot name different rows.
        const QString syncId = jsonText(payload.at("sync_id").get<std::string>());
        // The request id is derived from the event id, so event 4 gives "remote-req-4" and changes
        // with different event ids never share one.
        return {syncId, entityType, syncId, QStringLiteral("upsert"), Instant::parse(changedAt), payload, eventId,
                kRemoteDevice, QStringLiteral("remote-req-%1").arg(eventId)};
    }
    // A removal carries a null payload, so the row to delete is named by the entity type and sync
    // id alone.
    static SyncChange removal(const QString &entityType, const QString &syncId, qint64 eventId,
                              const QString &changedAt = kChangedAt)
    {
        return {syncId, entityType, syncId, QStringLiteral("delete"), Instant::parse(changedAt), nullptr, eventId,
                kRemoteDevice, QStringLiteral("remote-req-%1").arg(eventId)};
    }
    // A page that ends at its last change (or at `next` when it is empty).
    static SyncPullResult page(std::vector<SyncChange> changes, qint64 next = 0)
    {
        // The cursor is read before `changes` is moved from in the return below. It is the event
        // id of the last element, not the highest one, so changes should be listed in event order:
        // events 2, 3, 4 give cursor 4.
        const qint64 cursor = changes.empty() ? next : changes.back().serverEventId;
        return {1, std::move(changes), false, cursor};
    }

    // The text of the apply store's refusal, or "" when `call` went through.
    template <class Call>
    static QString refusal(Call &&call)
    {
        // Only SyncApplyException becomes text. An exception of an unrelated type passes through
        // to the test, so it is not mistaken for a refusal.
        try {
            call();
        } catch (const SyncApplyException &error) {
            return error.text();
        }
        return {};
    }

    QString deviceId() { return db.value(QStringLiteral("SELECT device_id FROM sync_metadata WHERE id = 1")).toText(); }
    SqlValue serverCursor() { return db.value(QStringLiteral("SELECT server_cursor FROM sync_metadata WHERE id = 1")); }
    // A table name cannot be bound as an SQL parameter, so it is put into the statement text. Pass
    // plain table names.
    qint64 rows(const QString &table) { return db.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
    void clearOutbox() { db.execute(QStringLiteral("DELETE FROM sync_outbox")); }
    // A local task with its sync id; its outbox row is cleared unless `keepQueued`.
    QString localTask(const QString &title, bool keepQueued = false)
    {
        const qint64 id = db.insertTaskRow(title);
        // This empties the whole outbox, not just the new task's row. To keep one task queued
        // beside others, create it last with `keepQueued`.
        if (!keepQueued)
            clearOutbox();
        return syncIdOf(QStringLiteral("tasks"), id);
    }
    qint64 taskId(const QString &syncId)
    {
        return db.value(QStringLiteral("SELECT id FROM tasks WHERE sync_id = ?"), {syncId}).toInteger();
    }
    // "key|value" of the app settings whose key begins with `prefix`.
    QStringList settings(const QString &prefix)
    {
        // `prefix` becomes a LIKE pattern, so an underscore or percent sign in it acts as a
        // wildcard. The order by key keeps the list stable for comparison.
        QStringList found;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT key, value FROM app_settings WHERE key LIKE ? ORDER BY key"),
                                          {prefix + u'%'}))
            found << row.text(QStringLiteral("key")) + u'|' + row.text(QStringLiteral("value"));
        return found;
    }
};

} // namespace orvel::testing
