/*
 * Pins the widths and heights at which the tasks page changes its arrangement, by calling the
 * layout functions with plain numbers and no widgets. Most cases come in neighbouring pairs, such
 * as 760 and 759, so a limit moved by one pixel fails.
 */
#include "features/tasks/page/tasks_page_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace tasks_page_layout_test {

TEST(TasksPageLayout, ComposerAndBodyBreakpoints)
{
    // The lower limit belongs to the wider layout: 760 is still one row and 380 still two lines.
    const struct {
        double width;
        TaskComposerLayout layout;
    } composer[] = {{1200, TaskComposerLayout::oneRow},  {760, TaskComposerLayout::oneRow},
                    {759, TaskComposerLayout::twoLines}, {380, TaskComposerLayout::twoLines},
                    {379, TaskComposerLayout::stacked},  {200, TaskComposerLayout::stacked}};
    for (const auto &c : composer)
        EXPECT_EQ(taskComposerLayoutFor(c.width), c.layout) << c.width;

    // Two columns need both a width of at least 1080 and a height of at most 800, so 1500 by 1200
    // fails on height alone.
    const struct {
        double width, height;
        bool twoColumns;
    } body[] = {{1080, 800, true}, {1079, 800, false}, {1080, 801, false},
                {2000, 0, true},   {1500, 1200, false}};
    for (const auto &c : body)
        EXPECT_EQ(usesTwoColumnTaskLayout(c.width, c.height), c.twoColumns) << c.width << "x" << c.height;

    // A label of 60 plus 80 gives 140, so the minimum of 180 applies; 120.2 rounds up to 121 and
    // gives 201.
    EXPECT_EQ(taskSortDropdownWidth(true, 60), 180);
    EXPECT_EQ(taskSortDropdownWidth(false, 60), 188);
    EXPECT_EQ(taskSortDropdownWidth(true, 120.2), 201) << "the widest label rounded up, plus 80";
}

TEST(TasksPageLayout, ToolbarBreakpoints)
{
    using A = TaskToolbarArrangement;
    // Limits lie at 1500, 1040, 840, 520 and 380, each belonging to the wider side. The third
    // value shrinks from 224 to 120 while the toolbar is one row, then rises to 320 at 519, where
    // the arrangement changes.
    const struct {
        double width;
        TaskToolbarLayout layout;
    } cases[] = {
        {1800, {A::oneRow, 150, 224, true, true, true, false}},
        {1500, {A::oneRow, 150, 180, true, true, true, false}},
        {1499, {A::oneRow, 150, 136, false, true, false, true}},
        {1040, {A::oneRow, 150, 136, false, true, false, true}},
        {1039, {A::oneRow, 150, 136, false, false, false, true}},
        {840, {A::oneRow, 150, 136, false, false, false, true}},
        {839, {A::oneRow, 120, 120, false, false, false, true}},
        {520, {A::oneRow, 120, 120, false, false, false, true}},
        {519, {A::countBesideSearch, 120, 320, false, false, false, true}},
        {380, {A::countBesideSearch, 120, 320, false, false, false, true}},
        {379, {A::stacked, 120, 320, false, false, false, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taskToolbarLayoutFor(c.width), c.layout) << c.width;
}

} // namespace tasks_page_layout_test
} // namespace orvel
