#include "core/utils/change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvel {
namespace {

class Notifier : public ChangeNotifier {
public:
    using ChangeNotifier::notifyListeners;
};

// A widget that goes away when the first listener runs takes its own listener with it: calling
// that one would reach a destroyed object.
TEST(ChangeNotifier, ListenersRemovedDuringARoundAreNotCalled)
{
    Notifier notifier;
    std::vector<int> calls;
    int second = 0;
    notifier.addListener([&] {
        calls.push_back(1);
        notifier.removeListener(second);
    });
    second = notifier.addListener([&] { calls.push_back(2); });
    int added = 0;
    notifier.addListener([&] {
        calls.push_back(3);
        if (!added)
            added = notifier.addListener([&] { calls.push_back(4); });
    });
    notifier.notifyListeners();
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "the removed one is skipped, one added meanwhile waits";
    calls.clear();
    notifier.notifyListeners();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
}

} // namespace
} // namespace orvel
