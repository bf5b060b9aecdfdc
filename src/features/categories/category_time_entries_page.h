#pragma once

#include "domain/models/category.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace orvel {

class ProviderContainer;

// The time booked on one category: the total of the category and its sub-categories, the part
// tracked directly on it, and its direct entries (the newest 200), each of which can be
// deleted. The container must outlive the page.
class CategoryTimeEntriesPage : public QWidget {
public:
    CategoryTimeEntriesPage(const ProviderContainer &container, Category category, QWidget *parent = nullptr);
    ~CategoryTimeEntriesPage() override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

// Opens the category's time entries from `context` under the category's route key (selects the
// page when it is open already); `closed` hears once, when the page has closed.
void openCategoryTimeEntriesPage(QWidget *context, const ProviderContainer &container, const Category &category,
                                 std::function<void()> closed = {});

} // namespace orvel
