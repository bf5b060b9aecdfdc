#pragma once

#include "domain/models/budget_entry.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace orvel {

class BudgetTileModel;
class FittedListView;

// The month's entries on one card ("budget-entries"): one tile each, newest first, at most 40
// until the user asks for all; without entries an invitation to add the first one.
class BudgetEntryList : public DashboardCard {
public:
    struct Actions {
        std::function<void()> add;
        std::function<void(const BudgetEntry &)> edit;
        std::function<void(const BudgetEntry &)> remove;
    };

    explicit BudgetEntryList(Actions actions, QWidget *parent = nullptr);

    void setEntries(std::vector<BudgetEntry> entries, const std::optional<QString> &highlightKey);
    // Shown anew: back to the first 40.
    void collapse();
    FittedListView *list() const { return _list; }
    // The marked tile's frame in `widget`'s coordinates, while one is shown.
    std::optional<QRect> markedTileRect(const QWidget *widget) const;

private:
    void _show();

    Actions _actions;
    std::vector<BudgetEntry> _entries;
    std::optional<QString> _highlightKey;
    bool _expanded = false;
    QWidget *_empty;
    QWidget *_filled;
    BudgetTileModel *_model;
    FittedListView *_list;
    QWidget *_toggleRow;
    QPushButton *_toggle;
};

} // namespace orvel
