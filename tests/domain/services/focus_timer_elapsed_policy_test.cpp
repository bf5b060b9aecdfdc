/*
 * Checks the rules that turn clock readings into focus time, with fixed instants so that no result
 * depends on the real clock. A wall-clock gap is added to the measured time or dropped whole,
 * observations and end times are kept from running backwards, stored values are brought into
 * range, and an edited start replaces the measured time.
 */
#include "domain/services/focus_timer_elapsed_policy.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Policy = FocusTimerElapsedPolicy;

const Instant kNoon = Instant::utc(2026, 3, 28, 12);

TEST(FocusTimerElapsedPolicy, CountsAWallClockGapOnlyWithinOneDay)
{
    struct Case {
        const char *name;
        std::chrono::microseconds gap;
        std::chrono::microseconds added;
    };
    const Case cases[] = {
        {"two hours", 2h, 2h},
        {"exactly one day", 24h, 24h},
        {"a microsecond more than a day", 24h + 1us, 0us},
        {"twenty-five hours", 25h, 0us},
        {"the clock moved back", -1h, 0us},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Instant to = kNoon.addMicroseconds(c.gap.count());
        // The 10 minutes stand for time already measured. A 25 h gap leaves 10 min and not 24 h 10
        // min, because a gap beyond the limit is dropped, not cut to a day.
        EXPECT_EQ(Policy::reconcileBackgroundElapsed(kNoon, 10min, to), 10min + c.added);
        EXPECT_EQ(Policy::recoverElapsed(kNoon, 10min, to), 10min + c.added);
    }
}

TEST(FocusTimerElapsedPolicy, ObservationsNeverMoveBackAndTheEndCoversTheMeasuredWork)
{
    EXPECT_EQ(Policy::nonDecreasingObservation(kNoon, std::nullopt), kNoon);
    EXPECT_EQ(Policy::nonDecreasingObservation(kNoon.addSeconds(-3600), kNoon), kNoon);
    EXPECT_EQ(Policy::nonDecreasingObservation(kNoon.addSeconds(5), kNoon), kNoon.addSeconds(5));

    const Instant start = kNoon.addSeconds(-100);
    // start + 125 s is 25 s after noon, so the end moves forward to it. In the next case start +
    // 50 s is before noon, and noon stays.
    EXPECT_EQ(Policy::canonicalEndedAt(125s, kNoon, start), start.addSeconds(125)); // work beyond the wall clock
    EXPECT_EQ(Policy::canonicalEndedAt(50s, kNoon, start), kNoon);
    EXPECT_EQ(Policy::canonicalEndedAt(-5s, start.addSeconds(-1), start), start);
}

TEST(FocusTimerElapsedPolicy, NormalisesStoredElapsedToWholeSecondsInRange)
{
    EXPECT_EQ(Policy::normalizeStoredElapsed(std::nullopt), 0us);
    EXPECT_EQ(Policy::normalizeStoredElapsed(600.9), 600s);
    EXPECT_EQ(Policy::normalizeStoredElapsed(-4.0), 0s);
    EXPECT_EQ(Policy::normalizeStoredElapsed(4e10), 31536000s);
    EXPECT_EQ(Policy::normalizeStoredElapsed(std::numeric_limits<double>::quiet_NaN()), 0s);
}

TEST(FocusTimerElapsedPolicy, AnEditedStartMeasuresFromTheNewStartUnlessItStayed)
{
    const Instant oldStart = kNoon.addSeconds(-600);
    // Noon minus the new start is 600 + 1800 = 2400 s, and the 590 s measured before the edit no
    // longer count.
    EXPECT_EQ(Policy::elapsedAfterEdit(590s, oldStart, kNoon, oldStart.addSeconds(-1800)), 2400s);
    // The same moment in another zone is no move.
    EXPECT_EQ(Policy::elapsedAfterEdit(590s, oldStart, kNoon, oldStart.toLocal()), 590s);

    EXPECT_FALSE(Policy::exceedsEditableStartAge(kNoon, kNoon.addSeconds(-31536000)));
    EXPECT_TRUE(Policy::exceedsEditableStartAge(kNoon, kNoon.addSeconds(-31536001)));
}

} // namespace
} // namespace orvel
