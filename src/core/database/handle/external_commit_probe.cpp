/*
 * Reads SQLite's data_version through the handle's exclusive call and compares it with the
 * previous reading.
 */
#include "core/database/handle/external_commit_probe.h"

#include "core/database/handle/app_database.h"

using namespace Qt::StringLiterals;

namespace orvel {

ExternalCommitProbe::ExternalCommitProbe(AppDatabase &database) : _database(database) {}

bool ExternalCommitProbe::changedSinceLastLook()
{
    const Seen now = _database.exclusive([](SqlConnection &db) {
        return Seen{&db, db.query(u"PRAGMA data_version"_s).front().integer(u"data_version"_s)};
    });
    // Connection and version are compared together, because data_version values are comparable
    // only within one connection.
    const bool changed = _seen && *_seen != now;
    _seen = now;
    return changed;
}

} // namespace orvel
