#pragma once

#include "core/utils/instant.h"
#include "sync/outbox/outbox_payload_materializer.h"

#include <QHash>
#include <QString>

namespace orvel {

class PageReceipts;
class SqlConnection;

// What every step of one apply transaction shares: the open transaction, the moment of the
// apply, this device and the bound account as read before the triggers were suspended, and
// the outbox's own payload builder for conflict records and echo checks.
struct SyncApplyContext {
    SqlConnection &transaction;
    Instant now;
    QString deviceId;
    QString accountId;
    OutboxPayloadMaterializer materializer{ReleasedSyncEntities()};
    // Push claims whose ids the server ignored: outbox id to claim token (snapshot finalize only).
    QHash<qint64, QString> ignoredClaims{};
    // The receipts a pulled page's own echoes may consume, read for the whole page (page apply only).
    PageReceipts *pageReceipts = nullptr;
};

// Sets sync_metadata.account_id to NULL, so the outbox triggers queue nothing of what the
// transaction applies; the caller writes the account back before it commits.
void suspendOutboxTriggers(SqlConnection &transaction, const Instant &now);

// A savepoint of the apply transaction: what ran inside it is undone unless it is released.
class ApplySavepoint {
public:
    explicit ApplySavepoint(SqlConnection &transaction);
    ~ApplySavepoint();
    ApplySavepoint(const ApplySavepoint &) = delete;
    ApplySavepoint &operator=(const ApplySavepoint &) = delete;

    void release();
    void rollback();

private:
    SqlConnection &_transaction;
    bool _open = true;
};

} // namespace orvel
