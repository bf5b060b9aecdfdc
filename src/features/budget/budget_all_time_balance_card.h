#pragma once

#include "domain/models/budget_entry_totals.h"
#include "features/shared/widgets/dashboard_card.h"

#include <optional>

class QLabel;

namespace orvel {

class BusyCircle;
class OrvelIconLabel;

// "Nihai bakiye" ("budget-all-time-balance"): the balance of all entries ever, or what keeps it
// from showing (loading, a failed load).
class BudgetAllTimeBalanceCard : public DashboardCard {
public:
    explicit BudgetAllTimeBalanceCard(QWidget *parent = nullptr);

    // The totals when there are any; `failed` when the last load failed; `loading` while one runs.
    void setState(const std::optional<BudgetEntryTotals> &totals, bool failed, bool loading);

private:
    OrvelIconLabel *_icon;
    BusyCircle *_busy;
    QLabel *_status;
    QLabel *_balance;
};

} // namespace orvel
