#pragma once

#include "editor/preparation/editor_preparation_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvel::testing {

// A preparation scheduler whose frames run only when the test runs them, on a clock that
// moves only when the test (or a job's step) moves it; every finished frame run is recorded.
struct FakePreparationFrames {
    qint64 now = 0;
    std::vector<std::function<void()>> requested;
    std::vector<int> stepsPerFrame;
    std::vector<qint64> microsecondsPerFrame;
    EditorPreparationScheduler scheduler{[this](std::function<void()> frame) { requested.push_back(std::move(frame)); },
                                         [this] { return now; },
                                         [this](qint64 elapsed, int steps) {
                                             microsecondsPerFrame.push_back(elapsed);
                                             stepsPerFrame.push_back(steps);
                                         }};

    // Runs the one requested frame; false when none was requested.
    bool runFrame()
    {
        if (requested.empty())
            return false;
        EXPECT_EQ(requested.size(), 1u) << "one frame request at a time";
        std::function<void()> frame = std::move(requested.front());
        requested.erase(requested.begin());
        frame();
        return true;
    }

    // Runs frames until the scheduler asks for none.
    void runOut()
    {
        while (runFrame()) {
        }
    }
};

} // namespace orvel::testing
