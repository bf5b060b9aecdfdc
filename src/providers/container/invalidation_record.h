#pragma once

#include "providers/container/provider_key.h"

#include <QString>
#include <functional>
#include <optional>

namespace orvel {

enum class InvalidationAction {
    invalidate, // the value is discarded (a whole family, or one member when `member` is set)
    bump,       // an integer state rises by one
    patch,      // a settled future value is replaced by a patched copy, or discarded when it has none
};

// One invalidation asked of a container, whether or not the provider has a value there.
struct InvalidationRecord {
    InvalidationAction action = InvalidationAction::invalidate;
    QString provider;
    std::optional<ProviderKey> member{};

    bool operator==(const InvalidationRecord &other) const = default;
};

// Sees every invalidation a container is asked for, in order; for tests and diagnostics.
using InvalidationRecorder = std::function<void(const InvalidationRecord &)>;

} // namespace orvel
