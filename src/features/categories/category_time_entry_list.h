#pragma once

#include "domain/models/category_time_entry.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <functional>
#include <vector>

namespace orvel {

// A category's direct time entries as rows: the start day over the start and end times, the
// duration and a delete button (button 0), each row keyed "category-time-entry-" and the id.
class CategoryTimeEntryModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<CategoryTimeEntry> entries);
    const CategoryTimeEntry &entry(int row) const { return _entries[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<CategoryTimeEntry> _entries;
};

// "23:40–00:20": the local start and end times of an entry.
QString categoryTimeEntrySpan(const CategoryTimeEntry &entry);

// The list of a category's entries; `remove` hears the delete button of a row.
FittedListView *createCategoryTimeEntryList(CategoryTimeEntryModel *model,
                                            std::function<void(const CategoryTimeEntry &)> remove);

} // namespace orvel
