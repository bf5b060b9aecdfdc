#include "ui/widgets/stable_lanes_view.h"

#include "ui/widgets/lane_geometry.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvel {

StableLaneEntries stableItemLanes(const std::vector<QString> &identities, int laneCount, double itemSpacing,
                                  const std::function<std::optional<double>(const QString &)> &estimateWeight)
{
    StableLaneEntries lanes;
    if (identities.empty())
        return lanes;
    for (const auto &lane : assignStableLanes<QString>(identities, laneCount, estimateWeight)) {
        std::vector<StableLaneEntry> entries;
        for (const QString &identity : lane)
            entries.push_back({identity, itemSpacing});
        lanes.push_back(std::move(entries));
    }
    return lanes;
}

StableLaneEntries stableGroupedLanes(const std::vector<StableSliverLaneGroup<QString>> &groups, int laneCount,
                                     double itemSpacing, double groupSpacing)
{
    StableLaneEntries lanes;
    if (groups.empty())
        return lanes;
    for (const auto &lane : assignStableGroupLanes<QString>(groups, laneCount)) {
        std::vector<StableLaneEntry> entries;
        for (const auto &entry : flattenGroupedLane(lane, itemSpacing, groupSpacing))
            entries.push_back({entry.item, entry.spacingAfter});
        lanes.push_back(std::move(entries));
    }
    return lanes;
}

StableLanesView::StableLanesView(ItemBuilder itemBuilder, double laneGap, QWidget *parent)
    : QWidget(parent), _itemBuilder(std::move(itemBuilder)), _laneGap(laneGap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StableLanesView::setLanes(const StableLaneEntries &lanes)
{
    _lanes = lanes;
    QHash<QString, QWidget *> kept;
    for (const auto &lane : _lanes) {
        for (const StableLaneEntry &entry : lane) {
            if (kept.contains(entry.identity))
                continue; // identities are meant to be unique; a repeat shares the one card
            QWidget *widget = _widgets.take(entry.identity);
            if (!widget) {
                widget = _itemBuilder(entry.identity);
                widget->setParent(this);
                widget->installEventFilter(this);
                widget->show();
            }
            kept.insert(entry.identity, widget);
        }
    }
    qDeleteAll(_widgets);
    _widgets = kept;
    QWidget *previous = nullptr;
    for (const QString &identity : readingOrder()) {
        QWidget *widget = _widgets.value(identity);
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    place();
}

void StableLanesView::place()
{
    _place(width(), true);
    updateGeometry();
}

QStringList StableLanesView::readingOrder() const
{
    QStringList order;
    for (const auto &lane : _lanes) {
        for (const StableLaneEntry &entry : lane)
            order << entry.identity;
    }
    return order;
}

int StableLanesView::heightForWidth(int width) const { return _place(width, false); }

QSize StableLanesView::sizeHint() const
{
    const int hintWidth = std::max(1, width());
    return {hintWidth, _place(hintWidth, false)};
}

void StableLanesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place(width(), true);
    if (_placed)
        _placed();
}

bool StableLanesView::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose content changed asks for another height: place the cards again once its
    // layout has settled, however many cards asked in this turn.
    if (event->type() == QEvent::LayoutRequest && !_relayoutPending) {
        _relayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            _relayoutPending = false;
            place();
            if (_placed)
                _placed();
        });
    }
    return QWidget::eventFilter(watched, event);
}

int StableLanesView::_place(int width, bool move) const
{
    const int columns = static_cast<int>(_lanes.size());
    int tallest = 0;
    for (int lane = 0; lane < columns; ++lane) {
        const ColumnSpan span = equalColumnSpan(width, columns, _laneGap, lane);
        double y = 0;
        const auto &entries = _lanes[static_cast<std::size_t>(lane)];
        for (std::size_t index = 0; index < entries.size(); ++index) {
            QWidget *widget = _widgets.value(entries[index].identity);
            const int height = heightAtWidth(*widget, span.width);
            const int top = static_cast<int>(std::lround(y));
            if (move)
                widget->setGeometry(span.left, top, span.width, height);
            y = top + height;
            if (index + 1 < entries.size()) // no space after a lane's last card
                y += entries[index].spacingAfter;
        }
        tallest = std::max(tallest, static_cast<int>(std::lround(y)));
    }
    return tallest;
}

} // namespace orvel
