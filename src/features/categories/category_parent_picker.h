#pragma once

#include "domain/models/category.h"
#include "features/shared/widgets/outlined_dropdown.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The parent of a new category ("category-parent-picker"): "Ana kategori" (none), then every
// listed category by name, flat, in list order. It shows the parent its owner hands it, or
// "Ana kategori" when that category is not listed, and reports a choice.
class CategoryParentPicker : public OutlinedDropdown {
public:
    explicit CategoryParentPicker(std::function<void(std::optional<qint64>)> chosen, QWidget *parent = nullptr);

    void setCategories(const std::vector<Category> &categories);
    void setSelected(std::optional<qint64> parentId);

protected:
    void chosen(int index) override;

private:
    void _show();

    std::function<void(std::optional<qint64>)> _chosen;
    std::vector<std::optional<qint64>> _values; // by entry
    std::optional<qint64> _selected;
};

} // namespace orvel
