#pragma once

#include "core/utils/instant.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/transport/sync_wire_records.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// The durable copy of one pulled page in sync_inbox_page and sync_inbox_items: staged before
// it is applied, so a failed apply is resumed from the same changes.
namespace inbox_staging {

// What staging a new page found out on its way, handed to the apply that follows at once, so
// that it neither decodes nor digests a payload a second time. Empty for a page staged before.
struct StagedPage {
    // By server event id, the digest of each of this device's own upserts as staged
    // (canonicalJsonSha256 of it, taken from the canonical text the staging wrote anyway).
    QHash<qint64, QString> ownDigests;
    // Each change's decoded payload, in page order; null for a delete or a payload it refused.
    std::vector<std::unique_ptr<const CanonicalInboundPayload>> payloads;
};

// Stages a validated page, or checks that the page already staged is the same one.
StagedPage stagePage(SqlConnection &transaction, const SyncPullResult &page, const Instant &now);
// The staged page, checked against the local cursor, or nothing when none is staged.
std::optional<SyncPullResult> pendingPage(SqlConnection &db);
bool pagesEquivalent(const SyncPullResult &a, const SyncPullResult &b);
// The failed apply's state, its waiting entities and its error text (cut to 2000 characters).
void recordFailure(SqlConnection &db, const QString &state, const QStringList &dependencies, const QString &error,
                   const Instant &now);
void clear(SqlConnection &transaction);

} // namespace inbox_staging

} // namespace orvel
