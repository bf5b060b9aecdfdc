#pragma once

#include "core/utils/clock.h"
#include "core/utils/monotonic_clock.h"
#include "services/focus_timer/focus_timer_projection_invalidator.h"
#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvel::testing {

// Wall clock and monotonic clock moved together by hand; readable from any thread.
class FakeClocks {
public:
    explicit FakeClocks(Instant start) : _wall(start.microsecondsSinceEpoch()) {}

    void advance(std::chrono::microseconds by)
    {
        _wall += by.count();
        _monotonic += by.count();
    }
    // Only the wall clock moves (the user or the system changed it).
    void moveWallClock(std::chrono::microseconds by) { _wall += by.count(); }

    Clock clock()
    {
        return [this] { return Instant::fromMicrosecondsSinceEpoch(_wall.load()); };
    }
    MonotonicClock monotonic()
    {
        return [this] { return std::chrono::microseconds(_monotonic.load()); };
    }

private:
    std::atomic<qint64> _wall;
    std::atomic<qint64> _monotonic{1'000'000'000};
};

// Tickers that tick only when the test says so.
class FakeTickers {
public:
    FocusTimerTickerFactory factory()
    {
        return [this](std::chrono::milliseconds, std::function<void()> onTick) {
            auto handle = std::make_unique<Handle>(std::move(onTick));
            const std::lock_guard lock(_mutex);
            _handles.push_back(handle.get());
            return handle;
        };
    }
    // Ticks every live ticker once; whether one was live.
    bool tick()
    {
        std::vector<std::function<void()>> live;
        {
            const std::lock_guard lock(_mutex);
            std::erase_if(_handles, [](Handle *handle) { return handle->cancelled; });
            for (Handle *handle : _handles)
                live.push_back(handle->onTick);
        }
        for (const auto &onTick : live)
            onTick();
        return !live.empty();
    }

private:
    struct Handle final : FocusTimerTickerHandle {
        explicit Handle(std::function<void()> tick) : onTick(std::move(tick)) {}
        void cancel() override { cancelled = true; }
        std::function<void()> onTick;
        bool cancelled = false;
    };
    std::mutex _mutex;
    std::vector<Handle *> _handles;
};

class RecordingInvalidator final : public FocusTimerProjectionInvalidator {
public:
    void afterTimerStopped(std::optional<qint64> creatorIdeaId, const QString &targetTypeText) override
    {
        calls.emplace_back(creatorIdeaId, targetTypeText);
    }
    std::vector<std::pair<std::optional<qint64>, QString>> calls;
};

} // namespace orvel::testing
