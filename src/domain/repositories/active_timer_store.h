#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <functional>

namespace orvel {

class SqlConnection;

// A check run inside the store's transaction, on its connection; it throws to abort.
using ActiveTimerTargetCheck = std::function<void(SqlConnection &transaction)>;
// Reads the stored row while the write lock is still held, through the same connection.
using ActiveTimerRowReader = std::function<void(SqlConnection &executor, const SqlRow &row)>;

// The only writer of the single `active_timer` row (id 1), the durable copy of the running
// focus session. Updates and deletes name the row's whole identity (target type text, target
// id and the `started_at` text, compared as text) and return how many rows they changed; the
// caller treats anything but 1 as a conflict.
class ActiveTimerStore {
public:
    virtual ~ActiveTimerStore() = default;

    // Inserts `row` (all twelve columns) unless any row exists, after `validateTarget` passed,
    // in one transaction. A present row: StateError "Başka bir aktif kronometre kaydı zaten
    // mevcut. Yeni kronometre bu kaydın üzerine yazılmadı."
    virtual void insertVisible(const ActiveTimerTargetCheck &validateTarget, const SqlRow &row) = 0;
    // Sets `values` on the row of that identity; with a check, check and update are one
    // transaction. Never throws for a missing or different row: it returns 0.
    virtual int updateCurrent(const QString &startedAtText, qint64 targetId, const QString &targetTypeText,
                              const SqlRow &values, const ActiveTimerTargetCheck &validateTarget = {}) = 0;
    // Deletes the row of that identity on a transaction the caller holds.
    virtual int deleteCurrentInTransaction(SqlConnection &transaction, const QString &startedAtText, qint64 targetId,
                                           const QString &targetTypeText) = 0;
    // Calls `reader` with the row (every column) when there is one, under the write lock;
    // returns whether there was a row.
    virtual bool readLocked(const ActiveTimerRowReader &reader) = 0;
    // Deletes the row only when it is still exactly `snapshot` (same columns, equal values);
    // returns the rows deleted, 0 when it changed or is gone.
    virtual int deleteRecoveryRowIfUnchanged(const SqlRow &snapshot) = 0;
};

} // namespace orvel
