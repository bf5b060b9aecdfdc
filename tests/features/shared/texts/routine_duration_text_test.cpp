/*
 * Checks how a routine's duration is written: bare seconds below a minute, whole minutes below an
 * hour, then hours with two-digit minutes.
 */
#include "features/shared/texts/routine_duration_text.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(RoutineDurationText, WritesSecondsMinutesAndHours)
{
    // Leftover seconds are cut, so 725 gives 12 dk; negative values stay in seconds.
    const struct {
        std::int64_t seconds;
        const char *text;
    } cases[] = {
        {0, "0 sn"},       {45, "45 sn"},       {59, "59 sn"},          {60, "1 dk"},
        {725, "12 dk"},    {3599, "59 dk"},     {3600, "1 sa 00 dk"},   {3900, "1 sa 05 dk"},
        {-5, "-5 sn"},     {-125, "-125 sn"},   {90000, "25 sa 00 dk"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatRoutineDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

} // namespace
} // namespace orvel
