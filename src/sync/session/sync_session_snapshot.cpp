/*
 * Hashes a snapshot by mixing its token fields into the seed one after another, with times as
 * microseconds, and then the refresh request id; without tokens only the id is mixed in.
 */
#include "sync/session/sync_session_snapshot.h"

#include <QHashFunctions>

namespace orvel {

std::size_t qHash(const SyncSessionSnapshot &snapshot, std::size_t seed)
{
    QtPrivate::QHashCombine combine;
    if (snapshot.tokens) {
        const SyncTokens &t = *snapshot.tokens;
        seed = combine(seed, t.accountId);
        seed = combine(seed, t.deviceId);
        seed = combine(seed, t.accessToken);
        seed = combine(seed, t.accessExpiresAt.microsecondsSinceEpoch());
        seed = combine(seed, t.refreshToken);
        seed = combine(seed, t.refreshExpiresAt.microsecondsSinceEpoch());
    }
    return combine(seed, snapshot.refreshRequestId.value_or(QString()));
}

} // namespace orvel
