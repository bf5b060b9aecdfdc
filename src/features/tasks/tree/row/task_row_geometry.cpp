/*
 * Computes the rectangles of a task row's parts from the cell, the facts and the text measures,
 * and finds the part under a point. The layout runs from top to bottom: the title between the left
 * controls and the right buttons, then a wrapping second line, then the optional bars below the
 * frame. Each step starts where the one before ended, and the last position gives the row height.
 * Parts a row lacks keep a null rectangle, which contains no point, so hit-testing passes over
 * them.
 */
#include "features/tasks/tree/row/task_row_geometry.h"

#include "features/shared/planner/overtime_warning.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr int kTaskRowHandleWidth = 24;
constexpr int kTaskRowControlHeight = 32; // checkbox, handle box and the title's least height
// Handle plus checkbox, 24 + 32, so the second line starts under the title wherever the handle's
// column is kept.
constexpr int kTaskRowSecondLineIndent = 56;
constexpr int kTaskRowSecondLineRightInset = 2;
constexpr int kTaskRowSecondLineSpacing = 6;
constexpr int kTaskRowChipHeight = 24;
// The chip's insets and gaps are added up in `taskRowGeometry` and taken apart again in
// `taskRowChipParts`. A change to the terms in one place needs the same change in the other, or
// the label no longer gets its measured width.
constexpr int kTaskRowChipInset = 7;
constexpr int kTaskRowChipIconGap = 5;
constexpr int kTaskRowChipArrowGap = 3;
constexpr int kTaskRowBadgeLeft = 6;
constexpr int kTaskRowBadgeRight = 8;
constexpr int kTaskRowBadgeVertical = 3;
constexpr int kTaskRowBadgeGap = 4;
constexpr int kTaskRowBelowInset = 6;  // left of the inline bar and the progress bar, past the indent
constexpr int kTaskRowBelowRight = 8;
constexpr int kTaskRowBarHeight = 32;
constexpr int kTaskRowBarBottom = 6;
constexpr int kTaskRowProgressHeight = 3;
constexpr int kTaskRowProgressBottom = 2;

// Rounding up keeps a text from getting less room than it measured.
int taskRowCeil(qreal value) { return int(std::ceil(value)); }

// One run after another of items placed left to right, each run as high as its tallest item,
// the items centred in it.
class TaskRowSecondLineFlow {
public:
    TaskRowSecondLineFlow(int left, int top, int width, int runSpacing)
        : _left(left), _top(top), _width(width), _runSpacing(runSpacing), _x(left)
    {
    }

    // Only the horizontal place is known here; the vertical one depends on the tallest item of the
    // run. `target` is therefore written later, by `_flush`, and must stay valid until `finish`
    // has run.
    void add(QRect &target, QSize size)
    {
        // An item that opens a run is not wrapped, however wide, so no run stays empty. With a
        // width of 200, items of 90 and 110 need 90 + 6 + 110 = 206 and the second one wraps.
        if (!_run.empty() && _x + size.width() > _left + _width) {
            _flush();
            _top += _runHeight + _runSpacing;
            _runHeight = 0;
            _x = _left;
        }
        _run.push_back({&target, QRect(QPoint(_x, 0), size)});
        _x += size.width() + kTaskRowSecondLineSpacing;
        _runHeight = std::max(_runHeight, size.height());
    }

    // The bottom edge of the last run.
    int finish()
    {
        // The last run is written only here, so the targets are incomplete before this call. With
        // no items the result is the top edge itself.
        _flush();
        return _top + _runHeight;
    }

private:
    void _flush()
    {
        // Beside a chip 24 high, a text 15 high moves down by (24 - 15) / 2 = 4.
        for (auto &[target, placed] : _run)
            *target = QRect(placed.left(), _top + (_runHeight - placed.height()) / 2, placed.width(), placed.height());
        _run.clear();
    }

    int _left, _top, _width, _runSpacing, _x;
    int _runHeight = 0;
    std::vector<std::pair<QRect *, QRect>> _run;
};

} // namespace

TaskRowGeometry taskRowGeometry(const QRect &cell, const TaskRowFacts &facts, const TaskRowMeasures &measures)
{
    TaskRowGeometry g;
    const bool dense = facts.dense;
    // Depth starts at 1, so a top-level row is already indented by 22.
    const int indent = kTaskRowIndentPerDepth * facts.depth;
    const int frameLeft = cell.left() + indent;
    const int frameWidth = std::max(0, cell.width() - indent);
    const int padding = dense ? 2 : 4;
    const int innerTop = cell.top() + padding;
    const int innerLeft = frameLeft + 6;
    // One past the last usable pixel: a part of width w that starts at `innerRight - w` ends
    // flush.
    const int innerRight = frameLeft + frameWidth - 7;

    // The first line: handle, checkbox, title, then the buttons from the right edge inwards.
    int x = innerLeft;
    if (facts.reorderable)
        g.handle = QRect(x, innerTop, kTaskRowHandleWidth, kTaskRowControlHeight);
    // Dense rows keep the handle's column even without a handle, so their checkboxes line up;
    // other rows close the gap.
    if (facts.reorderable || dense)
        x += kTaskRowHandleWidth;
    g.checkbox = QRect(x, innerTop, kTaskRowControlHeight, kTaskRowControlHeight);
    x += kTaskRowControlHeight;
    const int button = dense ? 30 : 32;
    int right = innerRight;
    // Each call takes one button off the right edge, so the order of the calls is the order on
    // screen from right to left. What is left of `right` then bounds the title: six buttons of 32
    // take 192, the three of a routine row take 96.
    const auto place = [&](QRect &target) {
        right -= button;
        target = QRect(right, innerTop, button, button);
    };
    const bool routine = facts.isRoutine();
    place(g.remove);
    place(g.timer);
    if (!routine) {
        place(g.defer);
        place(g.subtask);
    }
    place(g.edit);
    if (!routine)
        place(g.prioritize);
    const int titleWidth = std::max(0, right - x);
    const QString &title = facts.task->title();
    if (dense)
        g.titleLines = {{0, title.size()}};
    else
        g.titleLines = measures.body.wrap(title, titleWidth);
    const int titleHeight =
        std::max(kTaskRowControlHeight, int(g.titleLines.size()) * taskRowCeil(measures.body.lineHeight()));
    g.title = QRect(x, innerTop, titleWidth, titleHeight);
    const int firstLine = std::max(kTaskRowControlHeight, titleHeight);

    // The second line: dates, the warning and the assignment, wrapping under one another.
    const int secondLeft = innerLeft + kTaskRowSecondLineIndent;
    const int secondTop = innerTop + firstLine + (dense ? 0 : 2);
    TaskRowSecondLineFlow flow(secondLeft, secondTop, std::max(0, innerRight - kTaskRowSecondLineRightInset - secondLeft),
                        dense ? 2 : 3);
    const int smallLine = taskRowCeil(measures.small.lineHeight());
    // A missing date adds nothing, so the items after it move up. The order of the `add` calls is
    // the reading order.
    const auto day = [&](QRect &target, TaskRowDay kind, const std::optional<Instant> &instant) {
        if (instant)
            flow.add(target, QSize(taskRowCeil(measures.dayWidth(kind, *instant)), smallLine));
    };
    const Task &task = *facts.task;
    day(g.created, TaskRowDay::created, task.createdAt());
    day(g.routineDay, TaskRowDay::routine, task.routineDate());
    day(g.planned, TaskRowDay::planned, task.plannedDate());
    if (facts.warns()) {
        const int width = kTaskRowBadgeLeft + kTaskRowBadgeIconSize + kTaskRowBadgeGap +
                          taskRowCeil(measures.badge.width(overtime::badgeText(facts.overtime.score(), true))) +
                          kTaskRowBadgeRight;
        const int height = std::max(kTaskRowBadgeIconSize, taskRowCeil(measures.badge.lineHeight())) + 2 * kTaskRowBadgeVertical;
        flow.add(g.overtime, QSize(width, height));
    }
    if (facts.chip) {
        // The fixed parts come to 50, one spare pixel included, so a label wider than 130 reaches
        // the cap of 180 and gets less room than it measured.
        const int width = 2 * kTaskRowChipInset + kTaskRowChipIconSize + kTaskRowChipIconGap +
                          taskRowCeil((facts.chip->assigned ? measures.labelStrong : measures.label).width(facts.chip->label)) + 1 + kTaskRowChipArrowGap + kTaskRowChipArrowSize;
        flow.add(g.chip, QSize(std::min(kTaskRowChipMaxWidth, width), kTaskRowChipHeight));
    } else if (!facts.assignmentName.isEmpty()) {
        flow.add(g.assignmentName, QSize(taskRowCeil(measures.small.width(facts.assignmentName)), smallLine));
    }
    // This must follow every `add`: it places the last run and gives the bottom edge that the
    // frame and the bars build on.
    const int frameBottom = flow.finish() + padding;
    g.frame = QRect(frameLeft, cell.top(), frameWidth, frameBottom - cell.top());

    // Below the box: its margin, the inline subtask bar, the progress of the subtasks.
    int y = frameBottom + (dense ? 3 : 4);
    const int belowLeft = cell.left() + indent + kTaskRowBelowInset;
    // `QRect::right()` is the last pixel inside, hence the + 1 to get the edge.
    const int belowWidth = std::max(0, cell.right() + 1 - kTaskRowBelowRight - belowLeft);
    if (facts.inlineBar) {
        g.inlineBar = QRect(belowLeft, y, belowWidth, kTaskRowBarHeight);
        y += kTaskRowBarHeight + kTaskRowBarBottom;
    }
    if (facts.progress) {
        g.progress = QRect(belowLeft, y, belowWidth, kTaskRowProgressHeight);
        y += kTaskRowProgressHeight + kTaskRowProgressBottom;
    }
    // Everything placed so far is included: the margin below the frame, 38 more for an inline bar
    // and 5 more for a progress bar.
    g.height = y - cell.top();
    g.cell = QRect(cell.left(), cell.top(), cell.width(), g.height);
    return g;
}

QRect TaskRowGeometry::rectOf(TaskRowControl control) const
{
    switch (control) {
    case TaskRowControl::none: return {};
    case TaskRowControl::frame: return frame;
    case TaskRowControl::handle: return handle;
    case TaskRowControl::checkbox: return checkbox;
    case TaskRowControl::title: return title;
    case TaskRowControl::prioritize: return prioritize;
    case TaskRowControl::edit: return edit;
    case TaskRowControl::subtask: return subtask;
    case TaskRowControl::defer: return defer;
    case TaskRowControl::timer: return timer;
    case TaskRowControl::remove: return remove;
    case TaskRowControl::created: return created;
    case TaskRowControl::routineDay: return routineDay;
    case TaskRowControl::planned: return planned;
    case TaskRowControl::overtime: return overtime;
    case TaskRowControl::chip: return chip;
    case TaskRowControl::assignmentName: return assignmentName;
    case TaskRowControl::inlineBar: return inlineBar;
    case TaskRowControl::progress: return progress;
    }
    // The switch has no default, so the compiler can warn when a new control gets no rectangle.
    return {};
}

TaskRowControl TaskRowGeometry::controlAt(QPoint point) const
{
    using C = TaskRowControl;
    // The first hit wins. The frame encloses the controls and must come after them, or it would
    // hide them all; the bars lie below it and cannot clash.
    for (const C control : {C::handle, C::checkbox, C::prioritize, C::edit, C::subtask, C::defer, C::timer, C::remove,
                            C::chip, C::overtime, C::created, C::routineDay, C::planned, C::assignmentName, C::title,
                            C::frame, C::inlineBar, C::progress})
        if (rectOf(control).contains(point))
            return control;
    return C::none;
}

// For a chip 24 high the middle is 12, so the icon starts 6 below the top and the arrow 5. The
// label takes what remains between them, down to zero on a very narrow chip.
TaskRowChipParts taskRowChipParts(const QRect &chip)
{
    const int middle = chip.top() + chip.height() / 2;
    TaskRowChipParts parts;
    parts.icon = QRect(chip.left() + kTaskRowChipInset, middle - kTaskRowChipIconSize / 2, kTaskRowChipIconSize,
                       kTaskRowChipIconSize);
    parts.arrow = QRect(chip.right() + 1 - kTaskRowChipInset - kTaskRowChipArrowSize, middle - kTaskRowChipArrowSize / 2,
                        kTaskRowChipArrowSize, kTaskRowChipArrowSize);
    const int labelLeft = parts.icon.right() + 1 + kTaskRowChipIconGap;
    parts.label = QRect(labelLeft, chip.top(), std::max(0, parts.arrow.left() - kTaskRowChipArrowGap - labelLeft),
                        chip.height());
    return parts;
}

} // namespace orvel
