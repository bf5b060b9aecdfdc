/*
 * Inserts, updates, reads and deletes the one active timer row, which has id 1. Updates and the
 * normal deletion match the row by target and start text, so a caller that holds an outdated timer
 * changes nothing and gets 0 back. The recovery deletion is stricter and compares the whole row
 * with a snapshot.
 */
#include "data/repositories/sqlite_active_timer_store.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/sql_row_update.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The row's whole identity; `started_at` is compared as the exact text that was written.
const QString kIdentity = u"id = 1 AND target_type = ? AND target_id = ? AND started_at = ?"_s;

// The order must follow the question marks in kIdentity: type, id, start.
std::vector<SqlValue> identityArguments(const QString &targetTypeText, qint64 targetId, const QString &startedAtText)
{
    return {targetTypeText, targetId, startedAtText};
}

// The stored row still is the kept snapshot: the same columns, each with an equal value.
bool sameRow(const SqlRow &row, const SqlRow &snapshot)
{
    // With equal sizes, finding each column of one row in the other is enough to prove that both
    // have the same columns.
    if (row.size() != snapshot.size())
        return false;
    for (const auto &[column, value] : row.entries())
        if (!snapshot.contains(column) || snapshot.value(column) != value)
            return false;
    return true;
}

} // namespace

void SqliteActiveTimerStore::insertVisible(const ActiveTimerTargetCheck &validateTarget, const SqlRow &row)
{
    _database.exclusive([&](SqlConnection &db) {
        // The check for an existing row, the target check and the insert share one transaction, so
        // a throw from one of them skips the commit.
        SqlTransaction transaction(db);
        if (!db.query(u"SELECT id FROM active_timer WHERE id = 1 LIMIT 1"_s).empty())
            throw StateError(u"Başka bir aktif kronometre kaydı zaten mevcut. Yeni kronometre bu kaydın üzerine "
                             "yazılmadı."_s);
        validateTarget(db);
        db.insert(u"active_timer"_s, row);
        transaction.commit();
    });
}

int SqliteActiveTimerStore::updateCurrent(const QString &startedAtText, qint64 targetId, const QString &targetTypeText,
                                          const SqlRow &values, const ActiveTimerTargetCheck &validateTarget)
{
    const std::vector<SqlValue> identity = identityArguments(targetTypeText, targetId, startedAtText);
    return _database.exclusive([&](SqlConnection &db) {
        // Without a target check there is only one statement, which SQLite already runs
        // atomically.
        if (!validateTarget) {
            updateRow(db, u"active_timer"_s, values, kIdentity, identity);
            return db.changes();
        }
        SqlTransaction transaction(db);
        validateTarget(db);
        updateRow(db, u"active_timer"_s, values, kIdentity, identity);
        // Taken right after the UPDATE, before another statement could replace the count; 0 means
        // the identity no longer matched.
        const int changed = db.changes();
        transaction.commit();
        return changed;
    });
}

// Runs on the caller's connection and neither takes the database itself nor commits, so the
// deletion stands or falls with the caller's transaction.
int SqliteActiveTimerStore::deleteCurrentInTransaction(SqlConnection &transaction, const QString &startedAtText,
                                                       qint64 targetId, const QString &targetTypeText)
{
    transaction.execute(u"DELETE FROM active_timer WHERE "_s + kIdentity,
                        identityArguments(targetTypeText, targetId, startedAtText));
    return transaction.changes();
}

bool SqliteActiveTimerStore::readLocked(const ActiveTimerRowReader &reader)
{
    return _database.exclusive([&](SqlConnection &db) {
        const std::vector<SqlRow> rows = db.query(u"SELECT * FROM active_timer LIMIT 1"_s);
        if (rows.empty())
            return false;
        // The reader runs while exclusive access is still held, so it can act on the row through
        // `db` before another exclusive call gets in.
        reader(db, rows.front());
        return true;
    });
}

int SqliteActiveTimerStore::deleteRecoveryRowIfUnchanged(const SqlRow &snapshot)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const std::vector<SqlRow> rows = db.query(u"SELECT * FROM active_timer WHERE id = 1 LIMIT 1"_s);
        // Comparing every column also catches a change that leaves the timer's identity as it was.
        // The early return skips the commit.
        if (rows.empty() || !sameRow(rows.front(), snapshot))
            return 0;
        db.execute(u"DELETE FROM active_timer WHERE id = 1"_s);
        const int deleted = db.changes();
        transaction.commit();
        return deleted;
    });
}

} // namespace orvel
