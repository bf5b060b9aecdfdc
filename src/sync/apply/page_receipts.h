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

// What the own echoes of one pulled page are decided against, read in one query per slice of
// the page instead of a few per change: the acknowledgement receipts they may consume, their
// entities' queued local changes, and the digests of the current local payloads of their
// upserts, built in one materialiser batch. The local side holds only while the page has
// written no local row nor outbox row: the first decision that is not an own echo forgets it.
// Consumed receipts are deleted together when the page is done; everything here lives for one
// page, as do the digests of the page's own payloads, each taken once however often compared.
class PageReceipts {
public:
    // The receipt row, or none (nullptr) when there is none; nullopt when this page cannot
    // tell. The row stays valid until the receipt is consumed or forgotten.
    using Lookup = std::optional<const SqlRow *>;

    // `stagedDigests`: the digests of the page's own upsert payloads its staging took, by server event id.
    static PageReceipts read(SyncApplyContext &context, const std::vector<SyncChange> &changes,
                             QHash<qint64, QString> stagedDigests = {});

    // canonicalJsonSha256 of the change's payload, as its staging took it where it did.
    QString payloadDigest(const SyncChange &change) const;

    Lookup receipt(const QString &requestId, const QString &entityType, const QString &entityKey) const;
    // The entity's queued local changes as the conflict rules read them, newest first; nullopt
    // when they were not read or may have changed since.
    std::optional<std::vector<SqlRow>> intents(const QString &entityType, const QString &entityKey) const;
    // The digest of the upsert's local payload as a conflict record would capture it: nullopt
    // when it was not built or is no longer current; a refusal is an empty inner value.
    std::optional<std::optional<QString>> localPayloadDigest(const QString &entityType,
                                                             const QString &entityKey) const;

    // The receipt was consumed by an own echo: it goes with the others at the end of the page.
    // False when this page did not read it, so the caller deletes it.
    bool consume(const QString &requestId, const QString &entityType, const QString &entityKey);
    // The receipt was deleted (or kept) outside this page's bookkeeping: it is read again if asked.
    void forget(const QString &requestId, const QString &entityType, const QString &entityKey);
    // A local row or outbox row may have changed: what was read of the local side no longer holds.
    void forgetLocalState()
    {
        _payloads.clear();
        _intents.clear();
    }

    void deleteConsumed(SqlConnection &transaction);

    struct Entity {
        QString type;
        QString key;
        bool operator==(const Entity &) const = default;
    };
    struct ReceiptKey {
        QString requestId;
        Entity entity;
        bool operator==(const ReceiptKey &) const = default;
    };

private:
    struct Receipt {
        qint64 rowid = 0;
        SqlRow row;
    };
    // Every key asked for maps to its receipt or to none.
    QHash<ReceiptKey, std::optional<Receipt>> _receipts;
    QHash<Entity, std::vector<SqlRow>> _intents;
    QHash<Entity, std::optional<QString>> _payloads;
    QHash<qint64, QString> _stagedDigests;
    std::vector<qint64> _consumed;
};

size_t qHash(const PageReceipts::Entity &entity, size_t seed = 0);
size_t qHash(const PageReceipts::ReceiptKey &key, size_t seed = 0);

} // namespace orvel
