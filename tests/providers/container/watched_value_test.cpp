#include "providers/container/watched_value.h"

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "providers/container/state_provider.h"
#include "providers/provider_test_support.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel::watched_value_test {

using testing::settle;
using testing::waitUntil;

// What the next build of a watched number gives: the number, or a failure when it is negative.
const StateProvider<int> outcomeProvider("test:watchedOutcomeProvider", [](ProviderRef &) { return 1; });
// Member `key` gives key × 100 plus the outcome, off the thread.
const ProviderFamily<FutureProvider<int>, int> numberProvider(
    "test:watchedNumberProvider", [](ProviderRef &ref, const int &key) -> FutureWork<int> {
        const int outcome = ref.watch(outcomeProvider);
        return [key, outcome]() -> int {
            if (outcome < 0)
                throw StateError(u"Sayı okunamadı."_s);
            return key * 100 + outcome;
        };
    });

bool settled(const WatchedValue<int> &watched) { return !watched.isLoading() && !watched.isRefreshing(); }

TEST(WatchedValue, LoadsBeforeTheFirstValueAndMovesWhileWatching)
{
    ProviderContainer container;
    int changes = 0;
    WatchedValue<int> watched;
    watched.watch(container, numberProvider(1), [&] { ++changes; });
    EXPECT_TRUE(watched.isLoading());
    EXPECT_FALSE(watched.isRefreshing()) << "nothing was there to keep";
    EXPECT_FALSE(watched.hasValue());
    EXPECT_EQ(watched.value(), nullptr);
    EXPECT_EQ(watched.shared(), nullptr);
    const int fallback = -7;
    EXPECT_EQ(&watched.valueOr(fallback), &fallback);
    EXPECT_EQ(watched.generation(), 0u);

    // The listener keeps no pointer to the handle, so the value reaches the handle it moved to.
    const WatchedValue<int> moved = std::move(watched);
    ASSERT_TRUE(waitUntil([&] { return moved.hasValue(); }));
    EXPECT_EQ(*moved.value(), 101);
    EXPECT_TRUE(settled(moved));
    EXPECT_FALSE(moved.error());
    EXPECT_EQ(moved.generation(), 1u);
    EXPECT_GE(changes, 1);
}

// What a screen finds when it hears of a change.
struct Seen {
    bool loading;
    bool refreshing;
    std::optional<int> value;
    bool failed;
    quint64 generation;
    bool operator==(const Seen &) const = default;
};
Seen seen(const WatchedValue<int> &watched)
{
    return {watched.isLoading(), watched.isRefreshing(),
            watched.value() ? std::optional(*watched.value()) : std::nullopt, bool(watched.error()),
            watched.generation()};
}

// One watched provider through failing and succeeding refreshes: during each refresh and after
// a failed one the last value stays, and an error stays until a value follows it.
TEST(WatchedValue, KeepsTheLastValueThroughRefreshesAndBesideTheirErrors)
{
    struct Step {
        const char *name;
        int outcome;
        Seen refreshing; // while the step's build runs
        Seen settled;    // once it settled
    };
    const Step steps[] = {
        {"a value follows a first failure", 2, {false, true, std::nullopt, true, 0}, {false, false, 102, false, 1}},
        {"a refresh fails", -2, {false, true, 102, false, 1}, {false, false, 102, true, 1}},
        {"the next value clears the error", 3, {false, true, 102, true, 1}, {false, false, 103, false, 2}},
    };
    ProviderContainer container;
    container.setState(outcomeProvider, -1);
    std::vector<Seen> heard;
    WatchedValue<int> watched;
    watched.watch(container, numberProvider(1), [&] { heard.push_back(seen(watched)); });
    ASSERT_TRUE(waitUntil([&] { return !watched.isLoading(); }));
    EXPECT_EQ(seen(watched), (Seen{false, false, std::nullopt, true, 0})) << "a first failure is kept as the error";
    EXPECT_EQ(describeError(watched.error()), u"Bad state: Sayı okunamadı."_s);

    std::shared_ptr<const int> shown;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        heard.clear();
        container.setState(outcomeProvider, step.outcome);
        ASSERT_TRUE(waitUntil([&] { return !heard.empty() && !heard.back().refreshing; }));
        EXPECT_EQ(heard.front(), step.refreshing);
        EXPECT_EQ(heard.back(), step.settled);
        // The value handed out is the one kept, not a copy, until a new one arrives.
        const std::shared_ptr<const int> now = watched.shared();
        EXPECT_EQ(now.get(), watched.value());
        if (shown && step.settled.generation == step.refreshing.generation) {
            EXPECT_EQ(now.get(), shown.get());
        }
        shown = now;
    }
}

TEST(WatchedValue, SwitchingProvidersKeepsTheValueAndHearsOnlyTheNewOne)
{
    ProviderContainer container;
    std::vector<int> heard;
    WatchedValue<int> watched;
    const auto changed = [&] {
        if (watched.value())
            heard.push_back(*watched.value());
    };
    watched.watch(container, numberProvider(1), changed);
    ASSERT_TRUE(waitUntil([&] { return watched.hasValue(); }));
    // The first member stays built, so it would still reach a listener left open.
    const ProviderSubscription keepFirst = container.listen(numberProvider(1), [](const AsyncValue<int> &) {});

    watched.watch(container, numberProvider(2), changed);
    EXPECT_TRUE(watched.isRefreshing());
    EXPECT_EQ(*watched.value(), 101) << "the last value stays until the new provider has one";
    ASSERT_TRUE(waitUntil([&] { return settled(watched); }));
    EXPECT_EQ(*watched.value(), 201);
    EXPECT_EQ(watched.generation(), 2u);

    heard.clear();
    container.setState(outcomeProvider, 5);
    ASSERT_TRUE(waitUntil([&] { return std::ranges::find(heard, 205) != heard.end(); }));
    settle();
    EXPECT_EQ(std::ranges::count(heard, 105), 0) << ::testing::PrintToString(heard);
    EXPECT_EQ(*watched.value(), 205);
}

} // namespace orvel::watched_value_test
