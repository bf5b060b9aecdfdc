#pragma once

#include "core/utils/change_notifier.h"

#include <memory>

namespace orvel {

// A token that expires once `notifier` is disposed or destroyed, whichever comes first: both
// drop its listeners, and the token lives in one of them. Lets work that runs later, or a
// cache keyed by the notifier's address, tell a live notifier from a gone one.
inline std::weak_ptr<void> notifierLifetime(ChangeNotifier &notifier)
{
    auto token = std::make_shared<int>(0);
    notifier.addListener([token] {});
    return token;
}

} // namespace orvel
