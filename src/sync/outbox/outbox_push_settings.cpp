#include "sync/outbox/sqlite_sync_repository.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A push commits once a batch, and each batch rewrites and deletes outbox rows and their index
// pages. With the connection's usual threshold every few commits folded the log back into the
// file, writing the same pages again and syncing the file each time, so a push turns automatic
// folds off. Through a backlog, one run after another, a fold at the end of every push still
// wrote most of the outbox's index pages once a run: there the log is folded once it holds
// kFoldPages (32 MB with 4 KiB pages), always by the sync thread at the end of a push.
constexpr qint64 kFoldPages = 8000;
// Between the runs of a backlog. Only a log that kept growing to twice the fold mark, the sync
// having stopped before its next run, is folded by whichever write crosses it.
constexpr qint64 kBetweenRunsPages = 2 * kFoldPages;

void setAutocheckpointPages(SqlConnection &db, qint64 pages)
{
    db.query(u"PRAGMA wal_autocheckpoint = "_s + QString::number(pages));
}

} // namespace

void SqliteSyncRepository::runPush(const std::function<bool()> &push)
{
    _exclusive([&](SqlConnection &db) { setAutocheckpointPages(db, 0); });
    // Settled on whatever connection is current: one a restore opened meanwhile has the usual
    // threshold already, and setting it again changes nothing. A passive fold waits for no
    // reader; what a reader still holds is folded by a later commit. Its failure is logged
    // and leaves the push's own outcome, which decides the run's cooldowns, as it was.
    const auto settle = [&](bool runsFollow) {
        try {
            _database.exclusive([&](SqlConnection &db) {
                _logPagesSinceFold += db.takeLogPagesWritten();
                if (runsFollow && _logPagesSinceFold < kFoldPages) {
                    setAutocheckpointPages(db, kBetweenRunsPages);
                    return;
                }
                setAutocheckpointPages(db, AppDatabase::kAutocheckpointPages);
                db.query(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
                _logPagesSinceFold = 0;
            });
        } catch (...) {
            if (_reportFault)
                _reportFault(u"sync.outbox.checkpoint"_s, describeError(std::current_exception()));
        }
    };
    bool runsFollow = false;
    try {
        runsFollow = push();
    } catch (...) {
        settle(false);
        throw;
    }
    settle(runsFollow);
}

} // namespace orvel
