/*
 * Keeps a list of parent ids parallel to the dropdown's entries, so an index turns into an id and
 * back. A choice is only reported; `_selected` changes when the owner calls setSelected().
 */
#include "features/categories/category_parent_picker.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kParentPickerHeight = 46;

} // namespace

CategoryParentPicker::CategoryParentPicker(std::function<void(std::optional<qint64>)> chosen, QWidget *parent)
    : OutlinedDropdown(Look{.leading = OrvelIcon::accountTree}, parent), _chosen(std::move(chosen))
{
    setObjectName(u"category-parent-picker"_s);
    setFixedHeight(kParentPickerHeight);
    setCategories({});
}

void CategoryParentPicker::setCategories(const std::vector<Category> &categories)
{
    std::vector<std::optional<qint64>> values{std::nullopt};
    QStringList names{u"Ana kategori"_s};
    for (const Category &category : categories) {
        values.push_back(category.id());
        names.push_back(category.name());
    }
    // Refilling the entries must not emit signals that look like a choice.
    const QSignalBlocker quiet(this);
    clear();
    addItems(names);
    _values = std::move(values);
    _show();
}

void CategoryParentPicker::setSelected(std::optional<qint64> parentId)
{
    _selected = parentId;
    _show();
}

void CategoryParentPicker::chosen(int index)
{
    if (index >= 0 && index < int(_values.size()))
        _chosen(_values[std::size_t(index)]);
}

void CategoryParentPicker::_show()
{
    // An unlisted parent falls back to entry 0, but `_selected` keeps its id, so a later
    // setCategories() that lists it shows it again.
    const auto found = std::ranges::find(_values, _selected);
    showEntry(found == _values.end() ? 0 : int(found - _values.begin()));
}

} // namespace orvel
