/*
 * Fills a dropdown with one entry per sort mode and translates between modes and entry positions
 * through the item data. A pick is passed to the owner without changing the stored mode; setMode
 * is what changes it. The size is worked out from the widest label in the current font, so a font
 * or compactness change asks the layout to measure again.
 */
#include "features/tasks/page/task_sort_mode_dropdown.h"

#include "features/tasks/page/tasks_page_layout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskSortDropdownHeight = 40;

} // namespace

TaskSortModeDropdown::TaskSortModeDropdown(std::function<void(TaskSortMode)> onChanged, QWidget *parent)
    : OutlinedDropdown(Look{.leading = OrvelIcon::sort, .leadingSize = 17, .leadingSlot = 38}, parent),
      _onChanged(std::move(onChanged))
{
    setToolTip(u"Görevleri sırala"_s);
    setAccessibleName(u"Görevleri sırala"_s);
    for (const EnumEntry<TaskSortMode> &entry : EnumTable<TaskSortMode>::entries) {
        // The enum value is stored as the item's data, so setMode and chosen do not depend on the
        // order of the entries.
        addItem(label(entry.value), int(entry.value));
        setItemData(count() - 1, u"task-sort-"_s + toCode(entry.value), keyRole);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showEntry(0);
}

void TaskSortModeDropdown::setMode(TaskSortMode mode)
{
    _mode = mode;
    showEntry(findData(int(mode)));
}

void TaskSortModeDropdown::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    updateGeometry();
}

QSize TaskSortModeDropdown::sizeFor(bool compact) const
{
    double widest = 0;
    for (const EnumEntry<TaskSortMode> &entry : EnumTable<TaskSortMode>::entries)
        widest = std::max(widest, QFontMetricsF(font()).horizontalAdvance(label(entry.value)));
    // Rounded up, since cutting off the fraction could leave the widest label a pixel short.
    return {int(std::ceil(taskSortDropdownWidth(compact, widest))), kTaskSortDropdownHeight};
}

void TaskSortModeDropdown::chosen(int index)
{
    // A negative index has no item data and would read as 0, which could pass for a real mode.
    if (index >= 0 && _onChanged)
        _onChanged(TaskSortMode(itemData(index).toInt()));
}

void TaskSortModeDropdown::changeEvent(QEvent *event)
{
    OutlinedDropdown::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace orvel
