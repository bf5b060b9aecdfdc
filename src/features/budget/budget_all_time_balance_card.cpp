/*
 * Lays out a card with an icon, a title and a busy circle in one row, a status line below them and
 * a large figure at the bottom. The constructor builds these widgets once and ends by calling
 * setState, which from then on is the single place that changes what the card shows. Each call
 * works out the circle, the texts and the colours from its three arguments alone, so callers pass
 * the whole state and never a change to it.
 */
#include "features/budget/budget_all_time_balance_card.h"

#include "domain/models/money.h"
#include "ui/widgets/orvel_icons.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kAllTimeIconSize = 22;
constexpr int kAllTimeBalancePixelSize = 28;

} // namespace

BudgetAllTimeBalanceCard::BudgetAllTimeBalanceCard(QWidget *parent)
    : DashboardCard(parent), _icon(new OrvelIconLabel(OrvelIcon::wallet, ThemeInk::mutedText, kAllTimeIconSize)), _busy(new BusyCircle(16, 2)), _status(new QLabel), _balance(new QLabel)
{
    setObjectName(u"budget-all-time-balance"_s);
    auto *title = new QLabel(u"Nihai bakiye"_s);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    _status->setObjectName(u"budget-all-time-status"_s);
    _status->setFont(smallBodyFont(_status->font()));
    _balance->setObjectName(u"budget-all-time-value"_s);
    _balance->setAlignment(Qt::AlignRight);
    QFont large = _balance->font();
    large.setPixelSize(kAllTimeBalancePixelSize);
    large.setWeight(QFont::ExtraBold);
    _balance->setFont(large);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(_icon);
    first->addWidget(title, 1);
    first->addWidget(_busy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(6);
    column->addLayout(first);
    column->addWidget(_status);
    column->addWidget(_balance);
    setState(std::nullopt, false, true);
}

void BudgetAllTimeBalanceCard::setState(const std::optional<BudgetEntryTotals> &totals, bool failed, bool loading)
{
    // Totals that are already known stay on screen during a reload, so the circle turns only while
    // there is no figure to show.
    _busy->setVisible(loading && !totals);
    // The order decides mixed states: known totals win over a failure, and a failure wins over a
    // running load.
    if (totals)
        _status->setText(u"Tüm zamanlar · Gelir − gider"_s);
    else if (failed)
        _status->setText(u"Nihai bakiye yüklenemedi."_s);
    else if (loading)
        _status->setText(u"Tüm zamanlar hesaplanıyor…"_s);
    else
        _status->setText(u"Nihai bakiye bekleniyor…"_s);
    // The colour depends on `failed` alone, so totals kept after a failed reload still get their
    // usual text, but in the error colour.
    setBudgetTextColor(_status, failed ? budgetErrorColor(palette()) : budgetMutedColor(palette()));
    const QColor color = totals ? budgetBalanceColor(palette(), budgetAllTimeBalance(*totals)) : budgetMutedColor(palette());
    _icon->setIcon(OrvelIcon::wallet, color);
    _balance->setVisible(totals.has_value());
    // Without totals the label keeps its old text, which cannot be seen because the label was
    // hidden just above.
    if (totals) {
        _balance->setText(formatBudgetMinorUnits(budgetAllTimeBalance(*totals)));
        setBudgetTextColor(_balance, color);
    }
}

} // namespace orvel
