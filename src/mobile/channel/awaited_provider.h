#pragma once

#include "providers/container/provider_container.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

namespace orvel {

// The settled value of a future provider (or family member), waited for by turning the event
// loop that delivers it; rethrows the error its body ended with. Held by a watcher while it
// loads, so an auto-disposed member is not dropped before it settles.
template <class P>
auto awaitProvider(const ProviderContainer &container, const P &provider)
{
    const ProviderSubscription watching = container.listen(provider, [](const auto &) {});
    auto value = container.read(provider);
    while (value.isLoading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        value = container.read(provider);
    }
    return value.shared();
}

} // namespace orvel
