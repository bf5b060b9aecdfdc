/*
 * Holds the iconOf overloads of four enums against each other: each table row lists the icons that
 * different enums give one kind of record, and the loop compares each with the single icon
 * expected.
 */
#include "ui/widgets/kind_icons.h"

#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/focus_chain_entry.h"
#include "domain/models/focus/today_focus_group.h"
#include "domain/models/focus/today_focus_time.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvel {
namespace {

// A kind of record looks the same on every screen that lists it, whichever list it comes from.
TEST(KindIcons, AKindOfRecordHasOneIconOnEveryScreen)
{
    // The enums name the same kind differently: creatorTask counts as a task, and creator as a
    // content idea. A new enumerator is covered only once it is added to its row here.
    const struct {
        const char *kind;
        std::vector<OrvelIcon> icons;
        OrvelIcon expected;
    } cases[] = {
        {"task",
         {iconOf(FocusCandidateKind::task), iconOf(FocusChainTargetKind::task),
          iconOf(FocusChainTargetKind::creatorTask), iconOf(TodayFocusTimeKind::task)},
         OrvelIcon::checkBox},
        {"routine",
         {iconOf(FocusCandidateKind::routine), iconOf(FocusChainTargetKind::routine),
          iconOf(TodayFocusTimeKind::routine)},
         OrvelIcon::flame},
        {"category",
         {iconOf(FocusChainTargetKind::category), iconOf(TodayFocusGroupKind::category),
          iconOf(TodayFocusTimeKind::category)},
         OrvelIcon::folder},
        {"content idea",
         {iconOf(FocusCandidateKind::contentIdea), iconOf(FocusChainTargetKind::contentIdea),
          iconOf(TodayFocusTimeKind::creator)},
         OrvelIcon::lightBulb},
        {"platform", {iconOf(TodayFocusGroupKind::platform), iconOf(TodayFocusTimeKind::platform)}, OrvelIcon::globe},
        {"no group", {iconOf(TodayFocusGroupKind::unassigned)}, OrvelIcon::inventory},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // EXPECT lets the loop go on, so one run reports every differing icon of a kind.
        for (const OrvelIcon icon : c.icons)
            EXPECT_EQ(icon, c.expected);
    }
}

} // namespace
} // namespace orvel
