#pragma once

#include "core/utils/instant.h"
#include "sync/transport/sync_wire_records.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace orvel {

class SqlConnection;

// The durable copy of one pulled page in sync_inbox_page and sync_inbox_items: staged before
// it is applied, so a failed apply is resumed from the same changes.
namespace inbox_staging {

// Stages a validated page, or checks that the page already staged is the same one. Returns, by
// server event id, the digest of each of this device's own upserts as staged (canonicalJsonSha256
// of it, taken from the canonical text the staging wrote anyway); nothing for a page staged before.
QHash<qint64, QString> stagePage(SqlConnection &transaction, const SyncPullResult &page, const Instant &now);
// The staged page, checked against the local cursor, or nothing when none is staged.
std::optional<SyncPullResult> pendingPage(SqlConnection &db);
bool pagesEquivalent(const SyncPullResult &a, const SyncPullResult &b);
// The failed apply's state, its waiting entities and its error text (cut to 2000 characters).
void recordFailure(SqlConnection &db, const QString &state, const QStringList &dependencies, const QString &error,
                   const Instant &now);
void clear(SqlConnection &transaction);

} // namespace inbox_staging

} // namespace orvel
