#pragma once

namespace orvel {

// How the tasks page arranges its composer, toolbar and body for the space it has: pure, so
// the breakpoints can be tested as a table.

enum class TaskComposerLayout {
    oneRow,   // 760 px and wider: field, date field, assignment side by side
    twoLines, // 380 px up to 760: the field, then date, assignment and an add button
    stacked,  // below 380: everything under one another
};
TaskComposerLayout taskComposerLayoutFor(double width);

enum class TaskToolbarArrangement {
    oneRow,     // 520 px and wider
    countBesideSearch, // 380 up to 520: count and search, the controls wrapped below
    stacked,    // below 380
};

struct TaskToolbarLayout {
    TaskToolbarArrangement arrangement = TaskToolbarArrangement::oneRow;
    double countWidth = 150;
    double searchWidth = 120;
    bool trashLabelled = false;
    bool completedLabelled = false;
    bool groupingLabelled = false;
    bool sortCompact = true;
    bool operator==(const TaskToolbarLayout &) const = default;
};
TaskToolbarLayout taskToolbarLayoutFor(double width);

// The two-column tree: at least 1,080 px wide and a width-to-height ratio of at least 1.35
// (no height bound counts as an infinite ratio).
bool usesTwoColumnTaskLayout(double width, double height);

// The sort drop-down: at least 180 (compact) or 188 px, and wide enough for its longest label
// plus 80.
double taskSortDropdownWidth(bool compact, double widestLabel);

} // namespace orvel
