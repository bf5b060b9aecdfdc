/*
 * Lays out the header row of a task section in two steps: the section becomes a set of facts, and
 * the facts become rectangles. The facts have to come first, since they decide whether handle and
 * defer button exist. The same rectangles then answer which part lies under a point.
 */
#include "features/tasks/tree/row/task_section_header_geometry.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr int kTaskSectionHeaderHeight = 36;
constexpr int kTaskSectionHeaderHandle = 27; // the 17 px indicator with 5 px around it
constexpr int kTaskSectionHeaderFolderGap = 7;
constexpr int kTaskSectionHeaderButton = 32;
constexpr int kTaskSectionHeaderIndent = 22;

} // namespace

TaskSectionHeaderFacts taskSectionHeaderFacts(const TaskTreeBuild &build, int sectionIndex, bool groupByCategory,
                                              bool dense)
{
    // The index is not checked, so it must name an existing section of the build.
    const TaskCategorySection &section = build.sections[sectionIndex].section;
    TaskSectionHeaderFacts facts;
    facts.sectionIndex = sectionIndex;
    facts.depth = int(section.depth);
    facts.dense = dense;
    facts.label = taskSectionLabel(section);
    facts.hasCategory = section.category.has_value();
    facts.reorder = taskSectionReorder(build, sectionIndex);
    // Whether the button is there and whether it works are separate questions: with manual
    // ordering off it still keeps its place.
    facts.showDefer = groupByCategory && facts.hasCategory;
    facts.deferEnabled = build.manualOrderingAllowed;
    return facts;
}

TaskSectionHeaderGeometry taskSectionHeaderGeometry(const QRect &row, const TaskSectionHeaderFacts &facts)
{
    TaskSectionHeaderGeometry g;
    const int indent = kTaskSectionHeaderIndent * facts.depth;
    // At depth 2 in a 300 px row the box starts 44 px in and is 256 px wide. Deep nesting in a
    // narrow row stops at width 0.
    g.box = QRect(row.left() + indent, row.top(), std::max(0, row.width() - indent), kTaskSectionHeaderHeight);
    const int middle = g.box.top() + g.box.height() / 2;
    int x = g.box.left();
    if (facts.reorder.canMove)
        g.handle = QRect(x, middle - kTaskSectionHeaderHandle / 2, kTaskSectionHeaderHandle, kTaskSectionHeaderHandle);
    // The handle's space is kept for any section with a category, even when it can't move, so
    // folder icons at one depth line up.
    if (facts.hasCategory)
        x += kTaskSectionHeaderHandle;
    g.folder = QRect(x, middle - kTaskSectionHeaderIconSize / 2, kTaskSectionHeaderIconSize, kTaskSectionHeaderIconSize);
    x += kTaskSectionHeaderIconSize + kTaskSectionHeaderFolderGap;
    // One past the last pixel, because QRect::right() is still inside; widths can then be found by
    // plain subtraction.
    int right = g.box.right() + 1;
    if (facts.showDefer) {
        right -= kTaskSectionHeaderButton;
        g.defer = QRect(right, middle - kTaskSectionHeaderButton / 2, kTaskSectionHeaderButton, kTaskSectionHeaderButton);
    }
    // The label takes what is left between the folder and the defer button or the box edge, down
    // to nothing.
    g.label = QRect(x, g.box.top(), std::max(0, right - x), g.box.height());
    g.height = kTaskSectionHeaderHeight + (facts.dense ? 4 : 6);
    return g;
}

TaskSectionHeaderControl TaskSectionHeaderGeometry::controlAt(QPoint point) const
{
    // Handle and defer button lie over the box, so they are asked first. An absent one is an empty
    // rectangle and contains no point.
    if (handle.contains(point))
        return TaskSectionHeaderControl::handle;
    if (defer.contains(point))
        return TaskSectionHeaderControl::defer;
    return box.contains(point) ? TaskSectionHeaderControl::box : TaskSectionHeaderControl::none;
}

} // namespace orvel
