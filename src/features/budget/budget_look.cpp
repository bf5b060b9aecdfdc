/*
 * Supplies the colors, buttons and divider that give the budget widgets a common look. Colors that
 * depend on the theme are looked up from the palette passed in, and the builders return new
 * widgets without a parent, which the caller's layout takes over.
 */
#include "features/budget/budget_look.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/meaning_text_color.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kBudgetButtonHeight = 40;

} // namespace

QColor budgetMutedColor(const QPalette &palette) { return OrvelTheme::of(palette).colors().mutedText; }

QColor budgetErrorColor(const QPalette &palette) { return OrvelTheme::of(palette).error(); }

QColor budgetBalanceColor(const QPalette &palette, qint64 balance)
{
    // A balance of exactly 0 counts as good and is green; -1 already gets the error color.
    return balance < 0 ? budgetErrorColor(palette) : kBudgetGreen;
}

QPushButton *budgetOutlinedButton(OrvelIcon icon, const QString &text, const QString &key)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setIcon(orvelIcon(icon, OrvelTheme::primary()));
    button->setMinimumHeight(kBudgetButtonHeight);
    button->setStyleSheet(u"QPushButton { border: 1px solid palette(mid); border-radius: 8px; padding: 0 14px; }"_s);
    return button;
}

QPushButton *budgetFilledButton(OrvelIcon icon, const QString &text, const QString &key)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setIcon(orvelIcon(icon, OrvelTheme::onPrimary()));
    button->setMinimumHeight(kBudgetButtonHeight + 8);
    // The extra rule is appended so that its radius and padding win over equally specific ones in
    // the shared sheet.
    button->setStyleSheet(filledDialogButtonStyleSheet() + u" QPushButton { border-radius: 10px; padding: 0 18px; }"_s);
    return button;
}

// `text` may be empty for a button whose label changes later, as with the entry list's toggle.
QPushButton *budgetTextButton(const QString &text, const QString &key)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    styleTextDialogAction(*button);
    return button;
}

QWidget *budgetDivider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget does not paint its background role unless this is on; the line would be
    // invisible.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

void setBudgetTextColor(QLabel *label, const QColor &color) { setMeaningTextColor(*label, color); }

} // namespace orvel
