#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace orvel {

// The colours with a meaning on the budget page: income and a balance of zero or more, the
// accent of an active subscription, and the muted tone of what is not there or not active.
inline const QColor kBudgetGreen{0x4C, 0xAF, 0x50};
inline const QColor kBudgetPurple{0x7B, 0x1F, 0xA2};
QColor budgetMutedColor(const QPalette &palette);
QColor budgetErrorColor(const QPalette &palette);
// Green for zero or more, the error colour below zero.
QColor budgetBalanceColor(const QPalette &palette, qint64 balance);

QPushButton *budgetOutlinedButton(OrvelIcon icon, const QString &text, const QString &key);
QPushButton *budgetFilledButton(OrvelIcon icon, const QString &text, const QString &key);
QPushButton *budgetTextButton(const QString &text, const QString &key);
// A thin line across its parent.
QWidget *budgetDivider();
// A label drawn in `color`.
void setBudgetTextColor(QLabel *label, const QColor &color);

} // namespace orvel
