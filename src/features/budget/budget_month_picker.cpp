/*
 * Lays out the month row and turns its clicks into the two callbacks it was given. It keeps no
 * date of its own: a click changes nothing here, and the label follows only when the owner calls
 * setMonth.
 */
#include "features/budget/budget_month_picker.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {

BudgetMonthPicker::BudgetMonthPicker(std::function<void(int)> changeMonth, std::function<void()> today, QWidget *parent)
    : DashboardCard(parent), _label(new ElidedLabel)
{
    setObjectName(u"budget-month-picker"_s);
    setFixedHeight(48);
    auto *previous = new OrvelIconButton(OrvelIcon::back, u"Önceki ay"_s);
    previous->setObjectName(u"budget-month-previous"_s);
    auto *next = new OrvelIconButton(OrvelIcon::forward, u"Sonraki ay"_s);
    next->setObjectName(u"budget-month-next"_s);
    QPushButton *now = budgetTextButton(u"Bugün"_s, u"budget-month-today"_s);
    _label->setObjectName(u"budget-month-label"_s);
    _label->setAlignment(Qt::AlignCenter);
    _label->setFont(smallTitleFont(_label->font()));
    // Both arrows need the callback, so each lambda holds its own copy, while the single user of
    // today can take it by move.
    connect(previous, &QToolButton::clicked, this, [changeMonth] { changeMonth(-1); });
    connect(next, &QToolButton::clicked, this, [changeMonth] { changeMonth(1); });
    connect(now, &QPushButton::clicked, this, [today = std::move(today)] { today(); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(previous);
    // The label is the only part with a stretch, so it takes the spare width and the buttons stay
    // at the edges.
    row->addWidget(_label, 1);
    row->addWidget(now);
    row->addWidget(next);
}

void BudgetMonthPicker::setMonth(QDate selected) { _label->setText(formatBudgetMonth(selected)); }

} // namespace orvel
