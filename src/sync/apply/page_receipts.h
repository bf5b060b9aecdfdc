#pragma once

#include "core/database/sqlite/sql_value.h"
#include "domain/sync/sync_change.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;
struct SyncApplyContext;

// The acknowledgement receipts that the own echoes of one pulled page may consume, read in one
// query per slice of the page instead of one per change, and the digests of the current local
// payloads of their upserts, built in one materialiser batch. The digests hold only while the page
// has written no local row: the first decision that is not an own echo forgets them. Consumed
// receipts are deleted together when the page is done; everything here lives for one page, as
// do the digests of the page's own payloads, each taken once however often it is compared.
class PageReceipts {
public:
    // The receipt row, or none when there is none; nullopt when this page cannot tell.
    using Lookup = std::optional<std::optional<SqlRow>>;

    // `stagedDigests`: the digests of the page's own upsert payloads its staging took, by server event id.
    static PageReceipts read(SyncApplyContext &context, const std::vector<SyncChange> &changes,
                             QHash<qint64, QString> stagedDigests = {});

    // canonicalJsonSha256 of the change's payload, as its staging took it where it did.
    QString payloadDigest(const SyncChange &change) const;

    Lookup receipt(const QString &requestId, const QString &entityType, const QString &entityKey) const;
    // The digest of the upsert's local payload as a conflict record would capture it: nullopt
    // when it was not built or is no longer current; a refusal is an empty inner value.
    std::optional<std::optional<QString>> localPayloadDigest(const QString &entityType,
                                                             const QString &entityKey) const;

    // The receipt was consumed by an own echo: it goes with the others at the end of the page.
    // False when this page did not read it, so the caller deletes it.
    bool consume(const QString &requestId, const QString &entityType, const QString &entityKey);
    // The receipt was deleted (or kept) outside this page's bookkeeping: it is read again if asked.
    void forget(const QString &requestId, const QString &entityType, const QString &entityKey);
    // A local row may have changed: the built payloads are no longer the local state.
    void forgetLocalPayloads() { _payloads.clear(); }

    void deleteConsumed(SqlConnection &transaction);

private:
    struct Receipt {
        qint64 rowid = 0;
        SqlRow row;
    };
    // Every key asked for maps to its receipt or to none.
    QHash<QString, std::optional<Receipt>> _receipts;
    QHash<QString, std::optional<QString>> _payloads;
    QHash<qint64, QString> _stagedDigests;
    std::vector<qint64> _consumed;
};

} // namespace orvel
