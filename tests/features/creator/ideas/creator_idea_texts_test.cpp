/*
 * Pins the short texts shown for an idea and the width limits of the page layout, comparing exact
 * strings and values. The duration and width tests walk tables of inputs chosen on both sides of
 * each limit, while the detail line is checked with and without a date and a stage name.
 */
#include "features/creator/creation/content_creation_layout.h"
#include "features/creator/ideas/creator_idea_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct DurationCase {
    qint64 seconds;
    const char16_t *text;
};
// Hours appear from 3600 seconds on and never roll over into days: 90061 is 25 hours, 1 minute and
// 1 second, so "25s 1dk". A negative duration reads as zero.
const DurationCase kDurations[] = {
    {0, u"0dk"},       {59, u"0dk"},        {3599, u"59dk"},      {3600, u"1s 0dk"},
    {86399, u"23s 59dk"}, {90061, u"25s 1dk"}, {360000, u"100s 0dk"}, {-5, u"0dk"},
};

// Whole minutes only: a started minute never counts.
TEST(CreatorIdeaTexts, DurationsCountWholeHoursAndMinutes)
{
    for (const DurationCase &c : kDurations) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatCreatorSeconds(c.seconds), QString::fromUtf16(c.text));
    }
}

TEST(CreatorIdeaTexts, DetailLineNamesDateStageLinksAndTime)
{
    const CreatorContentIdea dated({.title = u"Kurgu"_s,
                                    .status = CreatorContentStatus::production,
                                    .plannedDate = Instant::local(2026, 3, 5),
                                    .createdAt = Instant::now()});
    // 4800 seconds are 3600 + 1200, hence "1s 20dk" at the end of the line.
    const CreatorIdeaStats stats{.platformCount = 2, .deviceCount = 1, .trackedSeconds = 4800};
    EXPECT_EQ(creatorIdeaDetailLine(dated, stats), u"05.03.2026 · Üretimde · 2 platform · 1 kayıt · 1s 20dk"_s);
    const CreatorContentIdea staged = dated.copyWith({.productionStageName = u"Ses kaydı"_s});
    EXPECT_EQ(creatorIdeaDetailLine(staged, {}), u"05.03.2026 · Ses kaydı · 0 platform · 0 kayıt · 0dk"_s)
        << "a stage's name stands for the status";
    // Without a date the line starts at the status. "Fikir" here is the status text, not the
    // title, which the line leaves out.
    const CreatorContentIdea undated({.title = u"Fikir"_s, .createdAt = Instant::now()});
    EXPECT_EQ(creatorIdeaDetailLine(undated, {}), u"Fikir · 0 platform · 0 kayıt · 0dk"_s);
}

TEST(CreatorIdeaTexts, TodoShareRoundsToTheNearestPercent)
{
    EXPECT_EQ(creatorTodoPercent({.completedTodos = 1, .todoCount = 3}), u"33%"_s);
    // Two of three is 66.7 percent, so cutting off the fraction would give 66 and fail.
    EXPECT_EQ(creatorTodoPercent({.completedTodos = 2, .todoCount = 3}), u"67%"_s);
    EXPECT_EQ(creatorTodoPercent({.completedTodos = 0, .todoCount = 4}), u"0%"_s);
    EXPECT_EQ(creatorTodoPercent({.completedTodos = 0, .todoCount = 0}), QString()) << "no to-dos, no share";
}

TEST(ContentCreationLayout, WidthClassesBreakAt720And1050)
{
    // The limits belong to the wider class: 719 is still compact, 720 already medium.
    const std::pair<int, CreatorWidthClass> cases[] = {
        {0, CreatorWidthClass::compact},    {719, CreatorWidthClass::compact}, {720, CreatorWidthClass::medium},
        {1049, CreatorWidthClass::medium}, {1050, CreatorWidthClass::wide},   {2400, CreatorWidthClass::wide},
    };
    for (const auto &[width, expected] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(creatorWidthClassFor(width), expected);
    }
    EXPECT_EQ(creatorDeviceCardsPerRow(CreatorWidthClass::compact), 1);
    EXPECT_EQ(creatorDeviceCardsPerRow(CreatorWidthClass::medium), 2);
    EXPECT_EQ(creatorDeviceCardsPerRow(CreatorWidthClass::wide), 4);
}

} // namespace
} // namespace orvel
