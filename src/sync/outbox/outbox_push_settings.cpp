#include "sync/outbox/sqlite_sync_repository.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A push commits once a batch, and each batch rewrites and deletes outbox rows and their index
// pages. With the connection's usual threshold of 1,000 log pages every few commits folded the
// log back into the file, writing the same pages again and syncing the file each time. A push
// holds at most one run's rows, so its log is folded once, at the end of the push, and the
// connection's own threshold comes back after it, whatever happened.
qint64 autocheckpointPages(SqlConnection &db)
{
    return db.query(u"PRAGMA wal_autocheckpoint"_s).front().value(u"wal_autocheckpoint"_s).toInteger();
}

void setAutocheckpointPages(SqlConnection &db, qint64 pages)
{
    db.query(u"PRAGMA wal_autocheckpoint = "_s + QString::number(pages));
}

} // namespace

void SqliteSyncRepository::runPush(const std::function<void()> &push)
{
    const qint64 usual = _exclusive([&](SqlConnection &db) {
        const qint64 own = autocheckpointPages(db);
        setAutocheckpointPages(db, 0);
        return own;
    });
    // Put back on whatever connection is current: one a restore opened meanwhile has its own
    // threshold already, and setting it again changes nothing. A passive fold waits for no
    // reader; what a reader still holds is folded by a later commit. Its failure is logged
    // and leaves the push's own outcome, which decides the run's cooldowns, as it was.
    const auto restore = [&] {
        try {
            _database.exclusive([&](SqlConnection &db) {
                setAutocheckpointPages(db, usual);
                db.query(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
            });
        } catch (...) {
            if (_reportFault)
                _reportFault(u"sync.outbox.checkpoint"_s, describeError(std::current_exception()));
        }
    };
    try {
        push();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace orvel
