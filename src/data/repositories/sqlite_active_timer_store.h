#pragma once

#include "domain/repositories/active_timer_store.h"

namespace orvel {

class AppDatabase;

// The `active_timer` row on the process's database; every call runs under
// `AppDatabase::exclusive`. Safe to call from any thread.
class SqliteActiveTimerStore final : public ActiveTimerStore {
public:
    explicit SqliteActiveTimerStore(AppDatabase &database) : _database(database) {}

    void insertVisible(const ActiveTimerTargetCheck &validateTarget, const SqlRow &row) override;
    int updateCurrent(const QString &startedAtText, qint64 targetId, const QString &targetTypeText,
                      const SqlRow &values, const ActiveTimerTargetCheck &validateTarget = {}) override;
    int deleteCurrentInTransaction(SqlConnection &transaction, const QString &startedAtText, qint64 targetId,
                                   const QString &targetTypeText) override;
    bool readLocked(const ActiveTimerRowReader &reader) override;
    int deleteRecoveryRowIfUnchanged(const SqlRow &snapshot) override;

private:
    AppDatabase &_database;
};

} // namespace orvel
