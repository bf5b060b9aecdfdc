/*
 * Checks that a calendar occurrence is identified by its series id and the key of its day, joined
 * by a colon, while the title and the projected flag stay out of it.
 */
#include "domain/recurrence/recurrence_calendar_occurrence.h"

#include "domain/recurrence/recurrence_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(RecurrenceCalendarOccurrence, IdentityIsSeriesAndDayKey)
{
    const RecurrenceCalendarOccurrence occurrence{.seriesSyncId = QStringLiteral("s1"),
                                                  .date = orvel::testing::utcDay("2025-03-07"),
                                                  .title = QStringLiteral("Yoga"),
                                                  .isProjected = true};
    EXPECT_EQ(occurrence.identity(), QStringLiteral("s1:2025-03-07"));
}
