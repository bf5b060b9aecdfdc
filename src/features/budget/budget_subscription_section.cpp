/*
 * Builds the subscriptions column of the budget page and refills it when new data arrives. The
 * constructor creates the widgets once and ends by showing an empty list. After that,
 * setSubscriptions is the single place that changes the figures, the tiles and the error line.
 * Each subscription is turned into a display-only tile, and the tile at row n belongs to
 * _subscriptions[n], which is how a click finds its subscription again. Clicks change nothing
 * here: they are passed to the callbacks in Actions, and the column changes when setSubscriptions
 * is called again.
 */
#include "features/budget/budget_subscription_section.h"

#include "ui/theme/orvel_theme.h"
#include "domain/models/money.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/budget/budget_tile_list.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Flattens a subscription into the texts and colours the tile delegate draws. The subtitle grows
// with what is known: a yearly, inactive one with a category reads "Yıllık · Sonraki ödeme: … ·
// category · Pasif", while a monthly active one without a category stops after the date.
BudgetTile subscriptionTile(const BudgetSubscription &subscription, bool marked, const QPalette &palette)
{
    const bool yearly = subscription.billingCycle() == SubscriptionBillingCycle::yearly;
    QStringList subtitle{yearly ? u"Yıllık"_s : u"Aylık"_s,
                         u"Sonraki ödeme: "_s + formatBudgetDate(subscription.nextBillingDate())};
    if (!subscription.category().isEmpty())
        subtitle.push_back(subscription.category());
    if (!subscription.isActive())
        subtitle.push_back(u"Pasif"_s);
    // A subscription without an id gets 0, so its key ends in "-0".
    const QString id = QString::number(subscription.id().value_or(0));
    // The key depends on the mark: id 7 gives "budget-subscription-7", or
    // "calendar-highlight-subscription-7" when marked. The amount is the one charged per billing
    // period, so a yearly tile also carries its monthly equivalent as a note; a monthly tile
    // leaves the note empty.
    return {
        .key = marked ? u"calendar-highlight-subscription-"_s + id : u"budget-subscription-"_s + id,
        .icon = OrvelIcon::repeat,
        .accent = subscription.isActive() ? kBudgetPurple : budgetMutedColor(palette),
        .title = subscription.name(),
        .muted = !subscription.isActive(),
        .subtitle = subtitle.join(u" · "_s),
        .amount = formatBudgetMinorUnits(subscription.amountMinor()),
        .amountNote = yearly ? u"aylık ≈ "_s + formatBudgetMinorUnits(subscription.monthlyEquivalentMinor()) : QString(),
        .marked = marked,
    };
}

// A small label over a bold figure in `color`.
QWidget *subscriptionMetric(const QString &label, QLabel *value, const QColor &color)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(label);
    caption->setFont(smallBodyFont(caption->font()));
    QFont figure = mediumTitleFont(value->font());
    figure.setWeight(QFont::Bold);
    value->setFont(figure);
    setBudgetTextColor(value, color);
    column->addWidget(caption);
    column->addWidget(value);
    return box;
}

} // namespace

// Inactive subscriptions add nothing, and yearly ones count through their monthly equivalent, so
// the sum can be compared month by month. An empty list gives 0.
qint64 budgetMonthlyLoad(const std::vector<BudgetSubscription> &subscriptions)
{
    qint64 load = 0;
    for (const BudgetSubscription &subscription : subscriptions) {
        if (subscription.isActive())
            load += subscription.monthlyEquivalentMinor();
    }
    return load;
}

// The member labels are created without a parent and get one when their layouts take them in.
// _empty, _list and _filled are set in the body, not in the initialiser list, so nothing may use
// them before that point; the setSubscriptions call has to stay last.
BudgetSubscriptionSection::BudgetSubscriptionSection(Actions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)), _activeCount(new QLabel), _monthlyLoad(new QLabel),
      _model(new BudgetTileModel(u"Abonelik seçenekleri"_s, this)), _error(new QLabel)
{
    setObjectName(u"budget-subscriptions"_s);
    QPushButton *add = budgetOutlinedButton(OrvelIcon::add, u"Abonelik ekle"_s, u"budget-subscription-add"_s);
    connect(add, &QPushButton::clicked, this, [this] { _actions.add(); });
    auto *heading = new QHBoxLayout;
    heading->addWidget(sectionHeading(u"Abonelikler"_s, u"budget-subscriptions-heading"_s), 1);
    heading->addWidget(add);
    auto *subtitle = new QLabel(u"Düzenli ödemeler ve aylık tahmini yük"_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));

    auto *empty = new DashboardCard;
    _empty = empty;
    _empty->setObjectName(u"budget-subscriptions-empty"_s);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(orvelIconPixmap(OrvelIcon::repeat, OrvelTheme::primary(), 24));
    auto *emptyRow = new QHBoxLayout(_empty);
    emptyRow->setContentsMargins(16, 16, 16, 16);
    emptyRow->addWidget(emptyIcon);
    emptyRow->addWidget(new QLabel(u"Henüz kayıtlı bir abonelik yok."_s), 1);

    _activeCount->setObjectName(u"budget-subscriptions-active"_s);
    _monthlyLoad->setObjectName(u"budget-subscriptions-load"_s);
    auto *metrics = new DashboardCard;
    auto *metricsRow = new QHBoxLayout(metrics);
    metricsRow->setContentsMargins(16, 12, 16, 12);
    metricsRow->addWidget(subscriptionMetric(u"Aktif abonelik"_s, _activeCount, OrvelTheme::primary()), 1);
    metricsRow->addWidget(subscriptionMetric(u"Aylık tahmini yük"_s, _monthlyLoad, kBudgetPurple), 1);
    // A negative button means the tile itself was clicked, which goes straight to editing; the
    // options button opens the menu. The subscription is copied out of the vector because the
    // menu's callback keeps it, and setSubscriptions may replace the vector before a choice is
    // made.
    _list = createBudgetTileList(_model, [this](int row, int button, QPoint at) {
        const BudgetSubscription subscription = _subscriptions[std::size_t(row)];
        if (button < 0) {
            _actions.edit(subscription);
            return;
        }
        // The numbers are the values handed back as `choice`: 0 edits and the other one removes,
        // so a third entry would also need its own branch in the callback.
        showChoiceMenu(this, u"budget-subscription-menu"_s, {{u"Düzenle"_s, 0}, {u"Sil"_s, 1}}, at,
                       [this, subscription](int choice) { (choice == 0 ? _actions.edit : _actions.remove)(subscription); });
    });
    _list->setObjectName(u"budget-subscription-list"_s);
    auto *tiles = new DashboardCard;
    auto *tilesColumn = new QVBoxLayout(tiles);
    tilesColumn->setContentsMargins(0, 4, 0, 4);
    tilesColumn->addWidget(_list);
    _filled = new QWidget;
    auto *filledColumn = new QVBoxLayout(_filled);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    filledColumn->setSpacing(10);
    filledColumn->addWidget(metrics);
    filledColumn->addWidget(tiles);

    _error->setObjectName(u"budget-subscriptions-error"_s);
    _error->setWordWrap(true);
    setBudgetTextColor(_error, budgetErrorColor(palette()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(heading);
    column->addWidget(subtitle);
    column->addWidget(_empty);
    column->addWidget(_filled);
    column->addWidget(_error);
    // Starts in the state of an empty list: the "no subscriptions" card is shown, the figures and
    // tiles are hidden, and so is the error line.
    setSubscriptions({}, std::nullopt, std::nullopt);
}

// Everything shown is derived from _subscriptions, so the move comes first; the parameter must not
// be read after it. The empty card and the filled part exclude each other, while the error line is
// independent of both and can stand under a list that is still filled.
void BudgetSubscriptionSection::setSubscriptions(std::vector<BudgetSubscription> subscriptions,
                                                 const std::optional<QString> &highlightKey,
                                                 const std::optional<QString> &error)
{
    _subscriptions = std::move(subscriptions);
    _empty->setVisible(_subscriptions.empty());
    _filled->setVisible(!_subscriptions.empty());
    _activeCount->setText(QString::number(std::ranges::count_if(_subscriptions, &BudgetSubscription::isActive)));
    _monthlyLoad->setText(formatBudgetMinorUnits(budgetMonthlyLoad(_subscriptions)));
    std::vector<BudgetTile> tiles;
    for (const BudgetSubscription &subscription : _subscriptions)
        tiles.push_back(subscriptionTile(subscription, budgetKeyMarks(highlightKey, subscription), palette()));
    // Rows and _subscriptions have to keep the same order and length, since the click handler
    // indexes the vector by row. Filtering or sorting the tiles alone would open the wrong
    // subscription.
    _model->setTiles(std::move(tiles));
    _error->setVisible(error.has_value());
    _error->setText(error ? u"Abonelikler yüklenemedi: "_s + *error : QString());
}

std::optional<QRect> BudgetSubscriptionSection::markedTileRect(const QWidget *widget) const
{
    // isHidden() asks whether the filled part was itself hidden by setSubscriptions. isVisible()
    // would also be false while the page around it is not on screen yet.
    if (_filled->isHidden())
        return std::nullopt;
    return markedBudgetTileRect(*_model, *_list, widget);
}

} // namespace orvel
