/*
 * Builds snapshot sessions for tests by turning the changes of a pull page into snapshot records,
 * sorting them into pages and feeding those to the apply store. stage() begins the session
 * described by start and then stages the pages in order. snapshotPage() copies the id and cursor
 * from the same start, so its pages match the session only while start stays unaltered between the
 * two. The other helpers build category payloads, insert device category rows directly and read
 * them back as one comparable string.
 */
#pragma once

#include "apply_store_fixture.h"

#include <algorithm>
#include "sync/transport/orvel_sync_transport.h"

namespace orvel::testing {

inline const QString kSnapshotId = QStringLiteral("snap-1");

// Snapshot sessions on the apply store fixture: records made from the same changes a page
// carries, pages that name their last record as the next key.
struct SnapshotFixture : ApplyStoreFixture {
    SyncSnapshotStart start{42, kSnapshotId, Instant::utc(2024, 5, 2, 12)};

    // A delete carries no payload, and an absent source device or request becomes an empty string.
    // The change's server event id is not carried over.
    static SyncSnapshotRecord record(const SyncChange &change)
    {
        return {change.operation,
                change.isDelete() ? std::nullopt : std::optional(change.payload),
                change.syncId,
                change.entityType,
                change.entityKey,
                change.clientChangedAt,
                change.sourceDeviceId.value_or(QString()),
                change.sourceRequestId.value_or(QString())};
    }
    // Repeated sync ids and empty input pass through unchecked, so a test can build pages the
    // store has to refuse.
    SyncSnapshotPage snapshotPage(const std::vector<SyncChange> &changes, bool hasMore = false) const
    {
        SyncSnapshotPage page{1, hasMore, {}, start.snapshotId, start.snapshotCursor, std::nullopt};
        for (const SyncChange &change : changes)
            page.records.push_back(record(change));
        // The server serves a snapshot in sync id order.
        std::stable_sort(page.records.begin(), page.records.end(),
                         [](const SyncSnapshotRecord &a, const SyncSnapshotRecord &b) { return a.syncId < b.syncId; });
        // The last page gets a next key too if it has records; an empty page keeps it null.
        if (!page.records.empty())
            page.nextAfterSyncId = page.records.back().syncId;
        return page;
    }
    // Begins the session and stages one page per list; the last one completes it.
    void stage(const std::vector<std::vector<SyncChange>> &pages)
    {
        apply.beginSnapshot(start);
        // Two lists give hasMore true, then false. An empty outer list begins the session but
        // stages nothing, so it stays incomplete.
        for (std::size_t i = 0; i < pages.size(); ++i)
            apply.stageSnapshotPage(snapshotPage(pages[i], i + 1 < pages.size()));
    }

    // The 77 in parent_id and the 77 paired with parentSyncId are the same local id, so change
    // both together.
    static Json childCategoryPayload(const QString &syncId, const QString &parentSyncId)
    {
        return encode(QStringLiteral("categories"),
                      {{QStringLiteral("id"), 1},
                       {QStringLiteral("sync_id"), syncId},
                       {QStringLiteral("name"), QStringLiteral("Alt")},
                       {QStringLiteral("parent_id"), 77},
                       {QStringLiteral("created_at"), kChangedAt},
                       {QStringLiteral("sort_order"), 1.0},
                       {QStringLiteral("priority"), 0},
                       {QStringLiteral("is_deleted"), 0}},
                      {{{QStringLiteral("categories"), 77}, parentSyncId}});
    }
    static Json deviceCategoryPayload(const QString &syncId, const QString &name)
    {
        return encode(QStringLiteral("creator_device_categories"),
                      {{QStringLiteral("package_seed"), 0},
                       {QStringLiteral("id"), 40},
                       {QStringLiteral("sync_id"), syncId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("created_at"), kChangedAt},
                       {QStringLiteral("sort_order"), 1}});
    }
    void localDeviceCategory(const std::optional<QString> &syncId, const QString &name)
    {
        db.execute(QStringLiteral("INSERT INTO creator_device_categories (sync_id, name, sort_order, created_at) "
                                  "VALUES (?, ?, 1, ?)"),
                   {syncId ? SqlValue(*syncId) : SqlValue(), name, kChangedAt});
        clearOutbox();
    }
    // SQLite's group_concat skips NULLs, so a row without a sync id is left out; rows a=X and b=Y
    // read as "a=X,b=Y".
    QString deviceCategoryNames()
    {
        return db.value(QStringLiteral("SELECT group_concat(sync_id || '=' || name, ',') FROM "
                                       "(SELECT * FROM creator_device_categories ORDER BY sync_id)"))
            .toText();
    }
};

} // namespace orvel::testing
