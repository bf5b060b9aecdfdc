/*
 * Keeps one card widget per identity and lays the cards out in equal columns. setLanes matches the
 * kept widgets against the new lanes, then place sets the geometry through _place, which records
 * each card's rectangle in _places, and buildInReach reads those rectangles to decide which
 * waiting cards to build. The same _place, run without moving anything, answers the parent
 * layout's height questions. Set the on-demand options before setLanes, because without a reaches
 * function setLanes builds a card for every new identity at once.
 */
#include "ui/widgets/stable_lanes_view.h"

#include "ui/widgets/lane_geometry.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvel {

StableLaneEntries stableItemLanes(const std::vector<QString> &identities, int laneCount, double itemSpacing,
                                  const std::function<std::optional<double>(const QString &)> &estimateWeight)
{
    StableLaneEntries lanes;
    // assignStableLanes gives at least one lane, so without this return an empty list would become
    // one empty lane and laneCount() would be 1 instead of 0.
    if (identities.empty())
        return lanes;
    // Without weights, a, b, c over 2 lanes become {a, c} and {b}.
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
        // With spacings 4 and 10, a lane of groups [a, b] and [c] gives a 4, b 10 and c 0.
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
            // Taking the widget out of _widgets leaves there just the cards whose identities are
            // gone, which is what the deletion after the loop relies on.
            QWidget *widget = _widgets.take(entry.identity);
            if (!widget && !_onDemand.reaches)
                widget = _build(entry.identity);
            if (widget)
                kept.insert(entry.identity, widget);
        }
    }
    // Deletes at once, so a pointer got earlier from itemWidget for a gone identity must not be
    // used after setLanes.
    qDeleteAll(_widgets);
    _widgets = kept;
    _orderTabs();
    place();
}

bool StableLanesView::buildInReach(std::optional<int> most)
{
    if (!_onDemand.reaches)
        return false;
    // With most at 5, a first pass that builds 3 leaves room for 2, so a second pass that finds 4
    // near builds the top 2 and the loop ends. A limit of 0 or less never enters the loop, which
    // also keeps the subtraction below positive.
    int built = 0;
    // Each pass places the cards it built at their own heights, which may bring others near.
    for (bool more = true; more && (!most || built < *most);) {
        std::vector<QString> near;
        for (const QString &identity : readingOrder())
            if (!_widgets.contains(identity) && _onDemand.reaches(_places.value(identity)))
                near.push_back(identity);
        // Reading order goes down one lane before the next, so under a limit lane 0 would fill
        // first. Sorting by top builds across the lanes instead, and the stable sort keeps the
        // lane order among equal tops.
        std::ranges::stable_sort(near, {}, [&](const QString &identity) { return _places.value(identity).top(); });
        if (most)
            near.resize(std::min<std::size_t>(near.size(), std::size_t(*most - built)));
        for (const QString &identity : near)
            _widgets.insert(identity, _build(identity));
        built += static_cast<int>(near.size());
        more = !near.empty();
        if (more) {
            _orderTabs();
            // A built card swaps the assumed height for its own and shifts the cards below it, so
            // _places must be fresh before the next pass tests it.
            _place(width(), true);
            updateGeometry();
        }
    }
    return built > 0;
}

int StableLanesView::_waitingHeight(int laneWidth) const
{
    for (const QString &identity : readingOrder())
        if (const QWidget *widget = _widgets.value(identity))
            return heightAtWidth(*widget, laneWidth);
    return _onDemand.firstHeight;
}

// The view becomes the parent and so the owner of the card. The event filter is what lets
// eventFilter see the card's layout requests, and show is needed because setParent hides a widget.
// The builder must not return null.
QWidget *StableLanesView::_build(const QString &identity)
{
    QWidget *widget = _itemBuilder(identity);
    widget->setParent(this);
    widget->installEventFilter(this);
    widget->show();
    return widget;
}

// Links each built card to the built one before it: with b still waiting, a, b, c gives a to c. It
// therefore has to run again whenever a card is built.
void StableLanesView::_orderTabs()
{
    QWidget *previous = nullptr;
    for (const QString &identity : readingOrder()) {
        QWidget *widget = _widgets.value(identity);
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void StableLanesView::place()
{
    _place(width(), true);
    updateGeometry();
    // Comes after _place because it tests the rectangles that _place has just written.
    buildInReach();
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
    buildInReach();
    // Runs last, so the handler finds the cards that buildInReach added already in place.
    if (_placed)
        _placed();
}

bool StableLanesView::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose content changed asks for another height: place the cards again once its
    // layout has settled, however many cards asked in this turn.
    if (event->type() == QEvent::LayoutRequest && !_relayoutPending) {
        _relayoutPending = true;
        // Passing this as the context drops the call if the view is destroyed before the timer
        // fires.
        QTimer::singleShot(0, this, [this] {
            // Cleared before placing, so that a request arriving from then on can schedule another
            // round.
            _relayoutPending = false;
            place();
            if (_placed)
                _placed();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Returns the height of the tallest lane, or 0 without lanes. Only with move set does it touch the
// widgets and _places, so height queries have no side effects.
int StableLanesView::_place(int width, bool move) const
{
    const int columns = static_cast<int>(_lanes.size());
    int tallest = 0;
    if (move)
        _places.clear();
    for (int lane = 0; lane < columns; ++lane) {
        const ColumnSpan span = equalColumnSpan(width, columns, _laneGap, lane);
        std::optional<int> waiting;
        double y = 0;
        const auto &entries = _lanes[static_cast<std::size_t>(lane)];
        for (std::size_t index = 0; index < entries.size(); ++index) {
            QWidget *widget = _widgets.value(entries[index].identity);
            // Looked up at most once per lane, and only if a card is waiting, since _waitingHeight
            // searches the reading order for a built card.
            if (!widget && !waiting)
                waiting = _waitingHeight(span.width);
            const int height = widget ? heightAtWidth(*widget, span.width) : *waiting;
            const int top = static_cast<int>(std::lround(y));
            if (move) {
                const QRect place(span.left, top, span.width, height);
                // Waiting cards are recorded too, as buildInReach needs their places to know when
                // to build them.
                _places.insert(entries[index].identity, place);
                if (widget)
                    widget->setGeometry(place);
            }
            // Continues from the rounded top, so positions match the pixels used: heights 50 and
            // 30 with spacing 4.5 put the second card at 55 and end the lane at 85.
            y = top + height;
            if (index + 1 < entries.size()) // no space after a lane's last card
                y += entries[index].spacingAfter;
        }
        tallest = std::max(tallest, static_cast<int>(std::lround(y)));
    }
    return tallest;
}

} // namespace orvel
