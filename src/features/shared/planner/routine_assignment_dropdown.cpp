/*
 * Fills a drop-down with the assignment entries and keeps the shown entry in step with the value
 * its owner last set. New choices and new assignments may come in either order, because the wanted
 * value is stored apart from the entries and looked up again after each change. A user's choice
 * travels the other way, from the row index through the item list to the callback, and leaves the
 * stored value untouched.
 */
#include "features/shared/planner/routine_assignment_dropdown.h"

#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kRoutineAssignmentNone = u"none"_s;

} // namespace

RoutineAssignmentDropdown::RoutineAssignmentDropdown(std::function<void(const QString &)> onChanged,
                                                     std::optional<int> height, QWidget *parent)
    : OutlinedDropdown(Look{.leading = OrvelIcon::folder, .leadingSize = 17, .leadingSlot = 36}, parent),
      _onChanged(std::move(onChanged)), _assigned(kRoutineAssignmentNone)
{
    if (height)
        setFixedHeight(*height);
    // Empty lists still yield the "none" entry, so the field has something to show before the
    // owner supplies any choices.
    setChoices({}, {});
}

void RoutineAssignmentDropdown::setChoices(const std::vector<Category> &categories,
                                           const std::vector<CreatorPlatform> &platforms)
{
    // Set ahead of the equality check, so it follows the platform list even when the entries turn
    // out unchanged.
    setPlaceholderText(platforms.empty() ? u"Kategori seç"_s : u"Kategori veya platform"_s);
    std::vector<RoutineAssignmentItem> items = routineAssignmentItems(categories, platforms);
    // Equal entries keep the model as it is, sparing a rebuild when the owner passes the same data
    // again.
    if (items == _items)
        return;
    _items = std::move(items);
    // Clearing and refilling a combo box moves its current index; the blocker keeps this widget's
    // signals for those moves from its listeners until the function returns.
    const QSignalBlocker quiet(this);
    clear();
    auto *entries = static_cast<QStandardItemModel *>(model());
    for (const RoutineAssignmentItem &item : _items) {
        auto *entry = new QStandardItem(item.label);
        entry->setData(item.value, valueRole);
        if (item.header) {
            entry->setFlags(Qt::NoItemFlags);
            QFont bold = font();
            bold.setWeight(QFont::DemiBold);
            entry->setFont(bold);
        } else if (item.platform) {
            entry->setIcon(orvelIcon(OrvelIcon::globe, palette().color(QPalette::PlaceholderText)));
        }
        entries->appendRow(entry);
    }
    _showAssignment();
}

void RoutineAssignmentDropdown::setAssignment(std::optional<qint64> categoryId, const std::vector<qint64> &platformIds)
{
    _assigned = routineAssignmentValue(categoryId, platformIds);
    _showAssignment();
}

QString RoutineAssignmentDropdown::value() const
{
    // Reads the entry on display, not the stored assignment: with "category:5" assigned but not
    // listed, this gives "none".
    return currentIndex() < 0 ? kRoutineAssignmentNone : currentData(valueRole).toString();
}

void RoutineAssignmentDropdown::chosen(int index)
{
    // Rows in the model and positions in the item list match one to one, so the index serves for
    // both. An index of -1, one past the end or a header reports nothing.
    if (index < 0 || index >= int(_items.size()) || _items[std::size_t(index)].header)
        return;
    if (_onChanged)
        _onChanged(_items[std::size_t(index)].value);
}

void RoutineAssignmentDropdown::_showAssignment()
{
    int shown = findData(_assigned, valueRole);
    if (shown < 0)
        shown = findData(kRoutineAssignmentNone, valueRole);
    showEntry(shown);
}

} // namespace orvel
