#pragma once

#include "core/database/handle/app_database_state.h"

#include <exception>
#include <functional>
#include <memory>

namespace orvel {

class DatabaseRestoreObservation;
class RestoreIntent;

// The restores of one handle: the swap of a verified backup into place with its
// rollback, the recovery of a restore that ended uncertain, and the start-up recovery
// of one a crash interrupted. It keeps nothing of its own; what a restore leaves
// pending lives in the handle's state.
class DatabaseRestorer {
public:
    using ConnectionPtr = AppDatabaseState::ConnectionPtr;

    explicit DatabaseRestorer(AppDatabaseState &state) : _state(state) {}

    void restoreFromBackup(const QString &backupPath,
                           const std::shared_ptr<DatabaseRestoreObservation> &observation);
    bool recoverFailedRestore(const std::shared_ptr<DatabaseRestoreObservation> &observation);
    // Called by the opening before anything else opens the file: a connection on the
    // recovered database, or none when there was nothing to recover.
    ConnectionPtr recoverInterruptedRestore(const QString &databasePath);

private:
    // The restore (database_restore.cpp).
    void restoreUnderLocks(const QString &backupPath,
                           const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void swapInBackup(const QString &backupPath, const QString &databasePath,
                      const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void rollBackExchange(const QString &backupPath, const QString &databasePath,
                          const QString &displacedPath, bool previousMoved, bool liveTouched,
                          const std::exception_ptr &error);
    void createIncomingRestoreSnapshot(const QString &backupPath, const QString &incomingPath);
    // Refuses a snapshot whose tables, indexes, triggers or views are not the program's own
    // (database_restore_schema.cpp).
    void requireProgramSchema(const QString &incomingPath);
    static void rebindRestoredInstallation(SqlConnection &connection);
    void publishRestoreIntent(const RestoreIntent &intent);
    void retireRestoreIntent(const RestoreIntent &intent, const std::function<void()> &check);
    void verifyRestoreDatabaseBeforeOpen(const QString &path);
    static void verifyOpenDatabase(SqlConnection &connection);

    // The recoveries (database_recovery.cpp).
    bool recoverUnderLocks(const std::shared_ptr<DatabaseRestoreObservation> &observation);
    void closeForRecovery(const PendingRestoreRecovery &pending);
    ConnectionPtr restoreVerifiedSafetyCopy(const RestoreIntent &intent);
    // The safety copy's digest and before-open check.
    void verifySafetyCopy(const RestoreIntent &intent);
    ConnectionPtr putSafetyCopyInPlace(const RestoreIntent &intent);
    // Puts the database that the interrupted restore replaced back at its path, when it
    // passes the before-open check; otherwise throws `safetyCopyError`.
    ConnectionPtr restorePreviousDatabase(const RestoreIntent &intent,
                                          const std::exception_ptr &safetyCopyError);
    // Checks the file now at `database`, opens it as the recovery connection and checks it open.
    ConnectionPtr openRecoveredDatabase(const QString &database);
    void recoverLeftoverDisplacedFile(const QString &databasePath);

    AppDatabaseState &_state;
};

} // namespace orvel
