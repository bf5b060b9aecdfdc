#pragma once

#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace orvel {

// The stored session as one value: its tokens (or none) and the id of a refresh in progress (or
// none). Its text form never shows a token.
struct SyncSessionSnapshot {
    std::optional<SyncTokens> tokens;
    std::optional<QString> refreshRequestId;

    bool operator==(const SyncSessionSnapshot &other) const = default;
    QString toString() const { return QStringLiteral("SyncSessionSnapshot(redacted)"); }
};

std::size_t qHash(const SyncSessionSnapshot &snapshot, std::size_t seed = 0);

} // namespace orvel
