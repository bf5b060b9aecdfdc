/*
 * Writes platforms and the tables linking platforms, devices and ideas, with each operation inside
 * one exclusive call on the database. The three replace methods pass a wanted id set to one shared
 * routine that applies only the differences. The two that involve devices then add platform-idea
 * links, so ideas held by a device also appear on its platforms. That propagation only adds:
 * unlinking a device leaves the platform-idea rows it brought in. Steps that change platform-idea
 * links also empty the weekly scope totals before the same transaction commits.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/database_value_equality.h"
#include "data/repositories/sql_row_update.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Reads the new row back before leaving the exclusive call, so the returned platform carries its
// assigned id and the values as the table holds them.
CreatorPlatform SqliteCreatorRepository::createPlatform(const CreatorPlatform &platform)
{
    return _database.exclusive([&](SqlConnection &db) {
        const qint64 id = db.insert(u"creator_platforms"_s, platform.toDatabaseMap());
        return CreatorPlatform::fromDatabaseMap(
            db.query(u"SELECT * FROM creator_platforms WHERE id = ? LIMIT 1"_s, {id}).front());
    });
}

void SqliteCreatorRepository::updatePlatform(const CreatorPlatform &platform)
{
    if (!platform.id())
        return;
    const qint64 id = *platform.id();
    const SqlRow values = platform.toDatabaseMap();
    _database.exclusive([&](SqlConnection &db) {
        const auto rows = db.query(u"SELECT * FROM creator_platforms WHERE id = ? LIMIT 1"_s, {id});
        // A row deleted in the meantime is not recreated, and values equal to the stored ones
        // cause no write.
        if (rows.empty() || databaseValuesEqual(rows.front(), values))
            return;
        updateRow(db, u"creator_platforms"_s, values, u"id = ?"_s, {id});
    });
}

// The two checks and the delete share one transaction, so no time entry or timer can appear for
// the platform between them.
void SqliteCreatorRepository::deletePlatform(qint64 platformId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        if (!db.query(u"SELECT 1 FROM platform_time_entries WHERE platform_id = ? LIMIT 1"_s, {platformId}).empty())
            throw StateError(u"Bu platformda süre kayıtları var. Platformu silmeden önce kayıtları Kronometre "
                             "geçmişinden yönetin."_s);
        // A timer's target is a type and id pair: a timer on some other kind of target that
        // happens to have id 7 does not block deleting platform 7.
        if (!db.query(u"SELECT 1 FROM active_timer WHERE target_type = 'creator_platform' AND target_id = ? LIMIT 1"_s,
                      {platformId})
                 .empty())
            throw StateError(u"Platformu silmeden önce kronometreyi durdurun."_s);
        db.execute(u"DELETE FROM creator_platforms WHERE id = ?"_s, {platformId});
        transaction.commit();
    });
}

void SqliteCreatorRepository::replacePlatformIdeaLinks(qint64 platformId, const std::set<qint64> &ideaIds)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        _replaceLinksInTransaction(db, u"platform_id"_s, platformId, u"idea_id"_s, ideaIds, u"creator_platform_ideas"_s);
        transaction.commit();
    });
}

void SqliteCreatorRepository::replacePlatformDeviceLinks(const std::set<qint64> &deviceIds, qint64 platformId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        _replaceLinksInTransaction(db, u"platform_id"_s, platformId, u"device_id"_s, deviceIds,
                                   u"creator_platform_devices"_s);
        // Runs for every wanted device, not just newly linked ones, so an idea earlier removed
        // from the platform returns if one of these devices still holds it.
        for (qint64 deviceId : deviceIds)
            _linkDeviceIdeasToPlatform(db, deviceId, platformId);
        transaction.commit();
    });
}

void SqliteCreatorRepository::replaceDeviceIdeaLinks(qint64 deviceId, const std::set<qint64> &ideaIds)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        _replaceLinksInTransaction(db, u"device_id"_s, deviceId, u"idea_id"_s, ideaIds, u"creator_device_ideas"_s);
        for (qint64 ideaId : ideaIds)
            _linkIdeaToPlatformsForDevice(db, deviceId, ideaId);
        transaction.commit();
    });
}

// Compares stored and wanted ids instead of deleting everything and reinserting. With 1, 2, 3
// stored and 2, 3, 4 wanted, it deletes 1, inserts 4 and leaves the rows for 2 and 3 untouched. An
// empty wanted set removes all the owner's links. The caller must hold the transaction and commit
// it.
void SqliteCreatorRepository::_replaceLinksInTransaction(SqlConnection &transaction, const QString &ownerColumn,
                                                         qint64 ownerId, const QString &linkedColumn,
                                                         const std::set<qint64> &wantedIds, const QString &table)
{
    // The table and column names are this store's literals, never outside text.
    std::vector<qint64> existing;
    // The alias gives the id one fixed name to read by, whichever column was asked for.
    for (const SqlRow &row : transaction.query(u"SELECT "_s + linkedColumn + u" AS linked FROM "_s + table
                                                   + u" WHERE "_s + ownerColumn + u" = ?"_s,
                                               {ownerId}))
        existing.push_back(row.integer(u"linked"_s));
    const std::set<qint64> stored(existing.begin(), existing.end());
    bool changed = false;
    for (qint64 id : existing) {
        if (wantedIds.count(id))
            continue;
        transaction.execute(u"DELETE FROM "_s + table + u" WHERE "_s + ownerColumn + u" = ? AND "_s + linkedColumn
                                + u" = ?"_s,
                            {ownerId, id});
        changed = true;
    }
    for (qint64 id : wantedIds) {
        if (stored.count(id))
            continue;
        transaction.execute(u"INSERT OR IGNORE INTO "_s + table + u" ("_s + ownerColumn + u", "_s + linkedColumn
                                + u") VALUES (?, ?)"_s,
                            {ownerId, id});
        changed = true;
    }
    // An unchanged set keeps the totals. The device tables need no clearing here, because their
    // callers go on to the propagation methods, which clear the totals themselves.
    if (changed && table == u"creator_platform_ideas"_s)
        _clearWeeklyScopeTotals(transaction);
}

// The select yields one row per platform of the device, so a device on no platform inserts
// nothing, and pairs already present are ignored.
void SqliteCreatorRepository::_linkIdeaToPlatformsForDevice(SqlConnection &transaction, qint64 deviceId, qint64 ideaId)
{
    transaction.execute(u"INSERT OR IGNORE INTO creator_platform_ideas (platform_id, idea_id) "
                        "SELECT platform_id, ? FROM creator_platform_devices WHERE device_id = ?"_s,
                        {ideaId, deviceId});
    _clearWeeklyScopeTotals(transaction);
}

// The mirror case: the platform is fixed and the select yields the device's ideas. It reads the
// device-idea table, so it sees links written earlier in the same transaction.
void SqliteCreatorRepository::_linkDeviceIdeasToPlatform(SqlConnection &transaction, qint64 deviceId, qint64 platformId)
{
    transaction.execute(u"INSERT OR IGNORE INTO creator_platform_ideas (platform_id, idea_id) "
                        "SELECT ?, idea_id FROM creator_device_ideas WHERE device_id = ?"_s,
                        {platformId, deviceId});
    _clearWeeklyScopeTotals(transaction);
}

// Empties the whole table, whichever platform or idea changed, and rolls back with the caller's
// transaction if that fails.
void SqliteCreatorRepository::_clearWeeklyScopeTotals(SqlConnection &transaction)
{
    transaction.execute(u"DELETE FROM focus_weekly_scope_totals"_s);
}

} // namespace orvel
