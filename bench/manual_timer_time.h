/*
 * Lets a benchmark drive a focus timer by hand: environment() hands out callbacks that read the
 * two clocks here and keep the timer's tick, and advanceSecond() moves the clocks, then calls it.
 * The callbacks and handles point back to this object, so it must outlive them.
 */
#pragma once

#include "planner_bench_file.h"
#include "providers/focus/focus_timer_providers.h"
#include "core/platform/app_lifecycle.h"
#include "core/utils/instant.h"
#include "services/diagnostics/local_diagnostics.h"

#include <atomic>
#include <functional>
#include <memory>

namespace orvel::bench {

// The wall and the monotonic clock of the timer, moved together by the benchmark, and a ticker
// that ticks when told.
struct ManualTimerTime {
    std::atomic<qint64> wall{Instant::now().microsecondsSinceEpoch()};
    std::atomic<qint64> monotonic{1'000'000'000};
    std::function<void()> tick;
    ManualAppLifecycleSource lifecycle;
    LocalDiagnostics diagnostics{[] { return bench::benchDirectory().path(); }};

    struct Handle final : FocusTimerTickerHandle {
        explicit Handle(ManualTimerTime &time) : time(time) {}
        ~Handle() override { time.tick = {}; }
        void cancel() override { time.tick = {}; }
        ManualTimerTime &time;
    };

    FocusTimerEnvironment environment()
    {
        return {
            .lifecycle = &lifecycle,
            .tickers = [this](std::chrono::milliseconds, std::function<void()> onTick) {
                // The requested interval is ignored, and a newly started ticker replaces the
                // callback held before.
                tick = std::move(onTick);
                return std::make_unique<Handle>(*this);
            },
            .diagnostics = &diagnostics,
            .clock = [this] { return Instant::fromMicrosecondsSinceEpoch(wall.load()); },
            .monotonic = [this] { return std::chrono::microseconds(monotonic.load()); },
        };
    }
    void advanceSecond()
    {
        // Both clocks move before the tick, so its callback reads the new time: monotonic first
        // goes from 1,000 s to 1,001 s.
        wall += 1'000'000;
        monotonic += 1'000'000;
        // Empty until a ticker starts and once its handle is cancelled or destroyed.
        if (tick)
            tick();
    }
};

} // namespace orvel::bench
