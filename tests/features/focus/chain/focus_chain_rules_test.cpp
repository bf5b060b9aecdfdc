/*
 * Checks the Turkish texts, the ids and the selection rule of focus chains. A shared helper builds
 * chains of one half-hour task segment, so only start time and task id tell them apart. The first
 * test pins labels and the id format; the second passes an earlier list, a new list and the
 * selected id, and expects the next id with a flag.
 */
#include "features/focus/chain/focus_chain_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace focus_chain_rules_test {

FocusChain chainAt(int hour, int minute, qint64 task)
{
    const Instant start = Instant::local(2026, 12, 15, hour, minute);
    const Instant end = start.addSeconds(1800);
    FocusChainEntryFields segment{.kind = FocusChainTargetKind::task, .targetId = task, .title = u"Görev"_s,
                                  .startedAt = start, .endedAt = end, .durationSeconds = 1800};
    return FocusChain(start, end, 1800, 0, {FocusChainSegment(segment)});
}

TEST(FocusChainRules, TextsOfChainsAndWhatStandsBetweenThem)
{
    // The sign picks the wording: positive is a gap, negative an overlap, exactly zero neither.
    // Part units are dropped, so -90 s reads as 1 dk, and half a second still counts as a gap of 0
    // sn.
    const struct {
        qint64 gapMicroseconds;
        const char *label;
    } connectors[] = {{240'000'000, "4 dk ara"},   {-90'000'000, "1 dk çakışma"}, {0, "hemen"},
                      {500'000, "0 sn ara"},       {-400'000, "0 sn çakışma"},    {7'500'000'000, "2 sa 05 dk ara"}};
    for (const auto &c : connectors)
        EXPECT_EQ(focusChainConnectorLabel(c.gapMicroseconds), QString::fromUtf8(c.label)) << c.gapMicroseconds;

    const struct {
        qint64 seconds;
        const char *text;
    } durations[] = {{-3, "0 sn"}, {45, "45 sn"}, {725, "12 dk"}, {7200, "2 sa"}, {7500, "2 sa 05 dk"}};
    for (const auto &d : durations)
        EXPECT_EQ(focusChainDuration(d.seconds), QString::fromUtf8(d.text)) << d.seconds;

    EXPECT_EQ(focusChainCountText(2), u"2 blok"_s);
    EXPECT_EQ(focusChainClock(Instant::local(2026, 12, 15, 9, 5)), u"09:05"_s);
    const FocusChain chain = chainAt(9, 5, 12);
    // The id holds the start in microseconds, then the target's kind and id.
    EXPECT_EQ(focusChainId(chain), QString::number(chain.start().microsecondsSinceEpoch()) + u":task:12"_s);
    EXPECT_TRUE(focusChainId(FocusChain(chain.start(), chain.end(), 0, 0, {})).endsWith(u":empty"_s));
}

TEST(FocusChainRules, TheNewestChainStaysFollowedAnOlderSelectionStays)
{
    const std::vector<FocusChain> two = {chainAt(9, 0, 1), chainAt(10, 0, 2)};
    // The first two chains are built anew, so a selection carries over by equal id.
    const std::vector<FocusChain> three = {chainAt(9, 0, 1), chainAt(10, 0, 2), chainAt(11, 0, 3)};
    const QString first = focusChainId(two[0]);
    const QString second = focusChainId(two[1]);
    const QString third = focusChainId(three[2]);

    // With nothing selected before, the newest is picked and the flag stays false.
    EXPECT_EQ(nextFocusChainSelection({}, two, std::nullopt), (FocusChainSelection{second, false}));
    EXPECT_EQ(nextFocusChainSelection(two, three, second), (FocusChainSelection{third, true})) << "following";
    EXPECT_EQ(nextFocusChainSelection(two, three, first), (FocusChainSelection{first, false})) << "an older one stays";
    EXPECT_EQ(nextFocusChainSelection(two, two, second), (FocusChainSelection{second, false})) << "a tick changes nothing";
    EXPECT_EQ(nextFocusChainSelection(three, two, third), (FocusChainSelection{second, true})) << "gone";
    EXPECT_EQ(nextFocusChainSelection(two, {}, second), (FocusChainSelection{std::nullopt, true}));
}

} // namespace focus_chain_rules_test
} // namespace orvel
