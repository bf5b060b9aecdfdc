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

// Tickers that tick only when the test says so. A ticker ends when its handle is cancelled or
// dropped, as the event loop's do.
class FakeTickers {
public:
    FocusTimerTickerFactory factory()
    {
        return [this](std::chrono::milliseconds, std::function<void()> onTick) {
            auto handle = std::make_unique<Handle>(std::make_shared<Ticker>(std::move(onTick)));
            const std::lock_guard lock(_mutex);
            _tickers.push_back(handle->ticker);
            return handle;
        };
    }
    // Ticks every live ticker once; whether one was live.
    bool tick()
    {
        std::vector<std::shared_ptr<Ticker>> live;
        {
            const std::lock_guard lock(_mutex);
            std::erase_if(_tickers, [](const std::weak_ptr<Ticker> &ticker) {
                const auto alive = ticker.lock();
                return !alive || alive->cancelled;
            });
            for (const auto &ticker : _tickers)
                live.push_back(ticker.lock());
        }
        for (const auto &ticker : live) {
            if (ticker && !ticker->cancelled)
                ticker->onTick();
        }
        return !live.empty();
    }

private:
    struct Ticker {
        explicit Ticker(std::function<void()> tick) : onTick(std::move(tick)) {}
        std::function<void()> onTick;
        std::atomic<bool> cancelled{false};
    };
    struct Handle final : FocusTimerTickerHandle {
        explicit Handle(std::shared_ptr<Ticker> t) : ticker(std::move(t)) {}
        void cancel() override { ticker->cancelled = true; }
        std::shared_ptr<Ticker> ticker;
    };
    std::mutex _mutex;
    std::vector<std::weak_ptr<Ticker>> _tickers;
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
