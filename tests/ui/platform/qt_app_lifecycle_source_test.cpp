/*
 * Checks how Qt's application states translate into AppLifecycleState, then closes a window twice
 * on one source and compares what its observer heard with the state the source keeps.
 */
#include "ui/platform/qt_app_lifecycle_source.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvel {
namespace {

TEST(QtAppLifecycleSource, MapsTheApplicationStatesAndTellsEachChangeOnce)
{
    EXPECT_EQ(appLifecycleStateOf(Qt::ApplicationActive), AppLifecycleState::resumed);
    EXPECT_EQ(appLifecycleStateOf(Qt::ApplicationInactive), AppLifecycleState::inactive);
    EXPECT_EQ(appLifecycleStateOf(Qt::ApplicationHidden), AppLifecycleState::hidden);
    EXPECT_EQ(appLifecycleStateOf(Qt::ApplicationSuspended), AppLifecycleState::paused);

    QtAppLifecycleSource source;
    std::vector<AppLifecycleState> heard;
    const int observer = source.addObserver([&](AppLifecycleState state) { heard.push_back(state); });
    // The repeated call has to stay silent: heard must hold a single detached, so telling an
    // unchanged state again would break the comparison below.
    source.windowClosing();
    source.windowClosing();
    EXPECT_EQ(heard, std::vector<AppLifecycleState>{AppLifecycleState::detached});
    EXPECT_EQ(source.currentState(), AppLifecycleState::detached);
    source.removeObserver(observer);
    EXPECT_EQ(source.observerCount(), 0u);
}

} // namespace
} // namespace orvel
