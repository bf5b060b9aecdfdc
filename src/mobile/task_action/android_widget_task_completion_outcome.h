#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// How the host settled one widget action. `handled`: understood and settled (applied, stale or
// unnecessary, or refused for good); `changed`: the database changed; `retryable`: the failure
// may pass, so the same request may be sent again.
struct AndroidWidgetTaskCompletionOutcome {
    bool handled = false;
    bool changed = false;
    bool retryable = false;
    std::optional<QString> message{};

    // {"handled", "changed", "retryable"} in that order, then "message" when there is one.
    Json toMap() const;

    bool operator==(const AndroidWidgetTaskCompletionOutcome &) const = default;
};

} // namespace orvel
