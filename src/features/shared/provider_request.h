#pragma once

#include "providers/container/provider_container.h"
#include "providers/container/provider_subscription.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// Reads a future provider once: `done` gets its first settled state (a value or an error), on
// the UI thread, and the watching ends with it.
template <class P>
void requestProviderValue(const ProviderContainer &container, const P &provider,
                          std::function<void(const std::decay_t<decltype(container.read(provider))> &)> done)
{
    using Value = std::decay_t<decltype(container.read(provider))>;
    struct Request {
        std::optional<ProviderSubscription> watching;
        std::function<void(const Value &)> done;
    };
    const auto request = std::make_shared<Request>();
    request->done = std::move(done);
    const auto settle = [request](const Value &value) {
        if (value.isLoading() || !request->done)
            return;
        const auto finish = std::exchange(request->done, {});
        // Closed after the container's delivery is over, not from inside it.
        QTimer::singleShot(0, [request] { request->watching.reset(); });
        finish(value);
    };
    request->watching.emplace(container.listen(provider, settle));
    settle(container.read(provider));
}

} // namespace orvel
