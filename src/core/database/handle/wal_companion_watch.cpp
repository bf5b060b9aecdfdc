/*
 * Remembers which -wal and -shm files were first found for a writer and reports when the path no
 * longer leads to them. Both public methods hold the mutex while _look fills empty slots and
 * compares filled ones; a different writer clears the slots first.
 */
#include "core/database/handle/wal_companion_watch.h"

#include "core/platform/directory_change_watch.h"

namespace orvel {
namespace {

const std::array<QString, 2> kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm")};

} // namespace

void WalCompanionWatch::watch(const std::shared_ptr<SqlConnection> &writer, const QString &databasePath)
{
    std::lock_guard lock(_mutex);
    _writer = writer;
    _files = {};
    _checkedAt.reset();
    _look(databasePath);
}

bool WalCompanionWatch::haveLeft(const std::shared_ptr<SqlConnection> &writer, const QString &databasePath,
                                 const std::optional<quint64> &stamp)
{
    std::lock_guard lock(_mutex);
    // Compared by ownership, not address: a new writer may live where an old one did.
    if (_writer.owner_before(writer) || writer.owner_before(_writer)) {
        _writer = writer;
        _files = {};
        _checkedAt.reset();
    }
    if (unchangedSince(_checkedAt, stamp))
        return false;
    const bool left = _look(databasePath);
    // A loss clears the stamp, so the next call looks again rather than returning early.
    _checkedAt = left ? std::nullopt : stamp;
    return left;
}

bool WalCompanionWatch::_look(const QString &databasePath)
{
    bool left = false;
    for (std::size_t i = 0; i < _files.size(); ++i) {
        // A taken file that has since gone missing yields an empty value here, which also counts
        // as left.
        const std::optional<FileIdentity> now = fileIdentity(databasePath + kCompanionSuffixes[i]);
        if (!_files[i])
            _files[i] = now;
        else if (now != _files[i])
            left = true;
    }
    return left;
}

} // namespace orvel
