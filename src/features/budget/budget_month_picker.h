#pragma once

#include "features/shared/widgets/dashboard_card.h"

#include <QDate>
#include <functional>

namespace orvel {

class ElidedLabel;

// The month of the budget page on a card: "Önceki ay", the month's name, "Bugün" and
// "Sonraki ay", all always enabled.
class BudgetMonthPicker : public DashboardCard {
public:
    BudgetMonthPicker(std::function<void(int delta)> changeMonth, std::function<void()> today, QWidget *parent = nullptr);

    void setMonth(QDate selected);

private:
    ElidedLabel *_label;
};

} // namespace orvel
