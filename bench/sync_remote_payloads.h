/*
 * Builds canonical payloads for categories, tasks and time records without needing those rows in
 * any database. The row builders lay out a row by column name with local numeric ids and hand it
 * to the codec. When that codec was constructed with RemoteIds, parent, category and task
 * references become the same strings that remoteId gives the referenced rows, so separate payloads
 * link up by number alone. remoteRowsFloorSeconds times matching plain rows as a baseline; its
 * values repeat those of the builders, so a change to one side belongs in the other too.
 */
#pragma once

// Payloads of another device for the sync benchmarks, the codec's own: every reference names
// the sync id "r:<table>:<local id>".
#include "bare_sqlite_floor.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_payload_codec.h"
#include "sync/codec/local_sync_id_resolver.h"

namespace orvel::bench {

// Also parsed as an Instant by the apply benchmark and written into its local tasks, so it must
// stay a valid ISO timestamp. The time records end at a fixed 09:25, so moving this start means
// changing their end or duration as well.
inline const QString kRemoteAt = QStringLiteral("2024-03-01T09:00:00.000Z");

// Table and number together make the id unique: task 7 is "r:tasks:7", category 7 is
// "r:categories:7". The apply benchmark's local tasks use the prefix "doomed:", so the two sets
// cannot collide.
inline QString remoteId(const QString &table, qint64 id)
{
    return QStringLiteral("r:") + table + u':' + QString::number(id);
}

// Holds no state and looks nothing up, so a reference resolves even when its target comes later in
// the page or is absent.
class RemoteIds final : public LocalSyncIdResolver {
public:
    std::optional<QString> resolve(const QString &table, qint64 localId) override { return remoteId(table, localId); }
};

// Leaving out the parent makes a root category; otherwise it is the parent's local number, not its
// sync id.
inline Json remoteCategory(const CanonicalPayloadCodec &codec, qint64 id, const SqlValue &parent = {})
{
    return codec.encode(QStringLiteral("categories"),
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("sync_id"), remoteId(QStringLiteral("categories"), id)},
                         {QStringLiteral("name"), QStringLiteral("Kategori %1").arg(id)},
                         {QStringLiteral("parent_id"), parent},
                         {QStringLiteral("created_at"), kRemoteAt},
                         {QStringLiteral("sort_order"), double(id)},
                         {QStringLiteral("priority"), 0},
                         {QStringLiteral("is_deleted"), 0}});
}

// Both references are local numbers or null. They have no defaults, so each caller decides whether
// the task is a root and whether it has a category.
inline Json remoteTask(const CanonicalPayloadCodec &codec, qint64 id, const SqlValue &parent, const SqlValue &category)
{
    return codec.encode(QStringLiteral("tasks"),
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("sync_id"), remoteId(QStringLiteral("tasks"), id)},
                         {QStringLiteral("title"), QStringLiteral("Görev %1").arg(id)},
                         {QStringLiteral("description"), QString()},
                         {QStringLiteral("status"), QStringLiteral("active")},
                         {QStringLiteral("priority"), 1},
                         {QStringLiteral("estimated_minutes"), 25},
                         {QStringLiteral("created_at"), kRemoteAt},
                         {QStringLiteral("updated_at"), kRemoteAt},
                         {QStringLiteral("completed_at"), nullptr},
                         {QStringLiteral("planned_date"), QStringLiteral("2024-03-04")},
                         {QStringLiteral("is_meaningful"), 0},
                         {QStringLiteral("is_current_focus"), 0},
                         {QStringLiteral("is_prioritized"), 0},
                         {QStringLiteral("sort_order"), double(id)},
                         {QStringLiteral("parent_id"), parent},
                         {QStringLiteral("category_id"), category},
                         {QStringLiteral("platform_id"), nullptr},
                         {QStringLiteral("routine_id"), nullptr},
                         {QStringLiteral("routine_date"), nullptr},
                         {QStringLiteral("status_before_archive"), nullptr}});
}

// The task is a plain number rather than a nullable value, so every record built here belongs to a
// task. The duration agrees with the two timestamps: 25 minutes is 1500 seconds.
inline Json remoteTimeEntry(const CanonicalPayloadCodec &codec, qint64 id, qint64 task)
{
    return codec.encode(QStringLiteral("time_entries"),
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("sync_id"), remoteId(QStringLiteral("time_entries"), id)},
                         {QStringLiteral("task_id"), task},
                         {QStringLiteral("started_at"), kRemoteAt},
                         {QStringLiteral("ended_at"), QStringLiteral("2024-03-01T09:25:00.000Z")},
                         {QStringLiteral("duration_seconds"), 1500},
                         {QStringLiteral("category_id"), nullptr},
                         {QStringLiteral("platform_id"), nullptr},
                         {QStringLiteral("note"), QString()},
                         {QStringLiteral("source"), QStringLiteral("timer")}});
}

// The floor of a remote account's rows: `categories` categories, `tasks` tasks and `entries`
// task time records with the values the payloads above carry, inserted bare in one transaction.
inline double remoteRowsFloorSeconds(qint64 categories, qint64 tasks, qint64 entries)
{
    // Each table entry gives its name, columns, row count and a row function. Values are matched
    // to columns by position, so both lists must change together. Parent links are not among the
    // columns.
    return bareInsertSeconds(
        {{QStringLiteral("categories"),
          {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("created_at"), QStringLiteral("sort_order"),
           QStringLiteral("sync_id")},
          categories,
          [](qint64 i) {
              // The row index starts at 0 while ids start at 1, hence i + 1 throughout.
              return std::vector<SqlValue>{i + 1, QStringLiteral("Kategori %1").arg(i + 1), kRemoteAt, double(i + 1),
                                           remoteId(QStringLiteral("categories"), i + 1)};
          }},
         {QStringLiteral("tasks"),
          {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status"), QStringLiteral("estimated_minutes"),
           QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("planned_date"),
           QStringLiteral("sort_order"), QStringLiteral("category_id"), QStringLiteral("sync_id")},
          tasks,
          [categories](qint64 i) {
              // Spreads tasks over the categories as the apply benchmark does: with 10 categories,
              // task 1 gets category 2, task 9 gets 10 and task 10 wraps to 1. With no categories
              // the value is null, which also avoids a modulo by zero.
              return std::vector<SqlValue>{i + 1, QStringLiteral("Görev %1").arg(i + 1), QStringLiteral("active"), 25,
                                           kRemoteAt, kRemoteAt, QStringLiteral("2024-03-04"), double(i + 1),
                                           categories ? SqlValue(1 + (i + 1) % categories) : SqlValue(),
                                           remoteId(QStringLiteral("tasks"), i + 1)};
          }},
         {QStringLiteral("time_entries"),
          {QStringLiteral("id"), QStringLiteral("task_id"), QStringLiteral("started_at"), QStringLiteral("ended_at"),
           QStringLiteral("duration_seconds"), QStringLiteral("source"), QStringLiteral("sync_id")},
          entries,
          [tasks](qint64 i) {
              // The same wrap over tasks, but unguarded: tasks must be above zero whenever entries
              // is.
              return std::vector<SqlValue>{i + 1, 1 + (i + 1) % tasks, kRemoteAt,
                                           QStringLiteral("2024-03-01T09:25:00.000Z"), 1500, QStringLiteral("timer"),
                                           remoteId(QStringLiteral("time_entries"), i + 1)};
          }}});
}

} // namespace orvel::bench
