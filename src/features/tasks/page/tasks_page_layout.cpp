/*
 * Maps the available width, and for the body the height too, to layout choices through fixed
 * breakpoints, without state or widgets. Each breakpoint belongs to the wider form, so exactly 760
 * px already gives the one-row composer.
 */
#include "features/tasks/page/tasks_page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

TaskComposerLayout taskComposerLayoutFor(double width)
{
    if (width >= 760)
        return TaskComposerLayout::oneRow;
    return width >= 380 ? TaskComposerLayout::twoLines : TaskComposerLayout::stacked;
}

TaskToolbarLayout taskToolbarLayoutFor(double width)
{
    TaskToolbarLayout layout;
    if (width < 380)
        layout.arrangement = TaskToolbarArrangement::stacked;
    else if (width < 520)
        layout.arrangement = TaskToolbarArrangement::countBesideSearch;
    // In one row, 900 px gives the count 150 and the search 136, while 600 px gives 120 to both.
    if (layout.arrangement == TaskToolbarArrangement::oneRow) {
        layout.countWidth = width < 840 ? 120 : 150;
        layout.searchWidth = width >= 1800 ? 224 : width >= 1500 ? 180 : width >= 840 ? 136 : 120;
    } else {
        layout.countWidth = 120;
        layout.searchWidth = 320;
    }
    layout.trashLabelled = width >= 1500;
    layout.groupingLabelled = width >= 1500;
    layout.completedLabelled = width >= 1040;
    layout.sortCompact = width < 1500;
    return layout;
}

bool usesTwoColumnTaskLayout(double width, double height)
{
    if (width < 1080)
        return false;
    const double ratio = height > 0 ? width / height : std::numeric_limits<double>::infinity();
    // 1080 by 800 is exactly 1.35 and qualifies; 1080 by 900 is 1.2 and does not.
    return ratio >= 1.35;
}

double taskSortDropdownWidth(bool compact, double widestLabel)
{
    // A label 120.3 px wide gives 121 + 80 = 201, above both minimums.
    return std::max(compact ? 180.0 : 188.0, std::ceil(widestLabel) + 80);
}

} // namespace orvel
