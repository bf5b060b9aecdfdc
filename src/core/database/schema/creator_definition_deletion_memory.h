#pragma once

#include <QString>

namespace orvel {

class SqlConnection;

// Remembers, per sync account, which package-provided creator definitions (device
// categories, production stages, templates) were deleted here or on another device.
// Stateless: every operation runs on the executor it is given, inside its transaction.
class CreatorDefinitionDeletionMemory {
public:
    static bool supports(const QString &entityType, const QString &syncId);
    static void recordLocal(SqlConnection &executor, const QString &entityType, const QString &syncId);
    static void recordRemote(SqlConnection &executor, const QString &accountId, const QString &entityType,
                             const QString &syncId);
    // The account the local profile belongs to, possibly empty.
    static QString profileAccount(SqlConnection &executor);
    static void preserveProfileAccount(SqlConnection &executor);
    static void bindToAccount(SqlConnection &transaction, const QString &accountId);
    // Records the remote deletes that the apply store deferred in app settings.
    static void backfillCapturedDeletes(SqlConnection &database);

private:
    static void _record(SqlConnection &executor, const QString &accountId, const QString &entityType,
                        const QString &syncId, const QString &origin);
    static void _rememberProfileAccount(SqlConnection &executor, const QString &accountId);
};

} // namespace orvel
