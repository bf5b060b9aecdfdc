#pragma once

#include "providers/container/provider_container.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace orvel::testing {

// Providers that only tests define are named "test:…", so the checks over every provider of
// the program can leave them out.
inline bool isTestProvider(const ProviderBase &provider) { return provider.name().starts_with("test:"); }

// Runs the event loop until `done` holds or five seconds passed; false on the time-out.
template <class Done>
bool waitUntil(Done &&done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the container run what it has queued (rebuilds, notifications, disposals).
inline void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// The settled value of a future provider, watched while it loads.
template <class P>
auto loaded(const ProviderContainer &container, const P &provider)
{
    const ProviderSubscription watching = container.listen(provider, [](const auto &) {});
    EXPECT_TRUE(waitUntil([&] { return !container.read(provider).isLoading(); }));
    return container.read(provider);
}

} // namespace orvel::testing
