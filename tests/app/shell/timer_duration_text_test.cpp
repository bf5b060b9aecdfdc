/*
 * Checks a table of durations against the text formatTimerDuration gives, around the minute and
 * hour borders and far beyond a day.
 */
#include "app/shell/timer_duration_text.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvel {
namespace {

struct DurationCase {
    std::chrono::microseconds duration;
    const char *text;
};
// Hours do not roll over into days: 100 h and 1 min stay 100:01:00.
const DurationCase kDurationCases[] = {
    {0us, "00:00"},
    {999'999us, "00:00"}, // parts of a second are cut, not rounded
    {309s, "05:09"},
    {3599s + 999ms, "59:59"},
    {3600s, "1:00:00"},
    {3909s, "1:05:09"},
    {12h, "12:00:00"},
    {100h + 1min, "100:01:00"},
};

TEST(FormatTimerDuration, ShowsHoursOnlyFromOneHourOn)
{
    for (const DurationCase &c : kDurationCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTimerDuration(c.duration), QString::fromLatin1(c.text));
    }
}

} // namespace
} // namespace orvel
