#pragma once

#include "ui/widgets/stable_lanes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One card of a lane and the space below it.
struct StableLaneEntry {
    QString identity;
    double spacingAfter = 0;
};
using StableLaneEntries = std::vector<std::vector<StableLaneEntry>>;

// The lanes of single items: consecutive items of a lane are `itemSpacing` apart.
StableLaneEntries stableItemLanes(const std::vector<QString> &identities, int laneCount, double itemSpacing,
                                  const std::function<std::optional<double>(const QString &)> &estimateWeight = {});
// The lanes of groups that stay together: see `flattenGroupedLane` for the spacing.
StableLaneEntries stableGroupedLanes(const std::vector<StableSliverLaneGroup<QString>> &groups, int laneCount,
                                     double itemSpacing, double groupSpacing);

// How a view of a long list builds its cards only as they come near what the window shows:
// `reaches` tells whether a card's place (in the view's coordinates) is near enough to build
// it. Until then a card holds the height of the first built card of the list, which the cards
// of one list share closely, or `firstHeight` while none is built.
struct StableLanesOnDemand {
    std::function<bool(const QRect &place)> reaches;
    int firstHeight = 0;
};

// Cards spread over equal side-by-side lanes, `laneGap` apart. A card is built once for its
// identity and kept while the identity stays, so a card that moves keeps what it holds
// (text being typed, an open menu); cards of identities that are gone are deleted. The
// keyboard visits the cards lane by lane, the reading order of the lanes. Built on demand,
// a card is built when its place first comes near the view and kept from then on.
class StableLanesView : public QWidget {
public:
    using ItemBuilder = std::function<QWidget *(const QString &identity)>;

    StableLanesView(ItemBuilder itemBuilder, double laneGap, QWidget *parent = nullptr);

    void setOnDemand(StableLanesOnDemand onDemand) { _onDemand = std::move(onDemand); }
    void setLanes(const StableLaneEntries &lanes);
    // Places the cards again now, for cards whose content changed in this turn, instead of on
    // the next turn.
    void place();
    // Builds the cards whose places came near the view, top first, at most `most` of them, and
    // places the cards again when it built any; call it when what the view shows moved. Whether
    // it built any.
    bool buildInReach(std::optional<int> most = std::nullopt);
    // Runs after the view placed its cards on its own: on a resize, or once cards asked for
    // another height.
    void setPlacedHandler(std::function<void()> placed) { _placed = std::move(placed); }

    // Null for a card not built yet.
    QWidget *itemWidget(const QString &identity) const { return _widgets.value(identity); }
    int laneCount() const { return static_cast<int>(_lanes.size()); }
    // Identities lane by lane: lane 0 top to bottom, then lane 1, …
    QStringList readingOrder() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int _place(int width, bool move) const;
    int _waitingHeight(int laneWidth) const;
    QWidget *_build(const QString &identity);
    void _orderTabs();

    ItemBuilder _itemBuilder;
    std::function<void()> _placed;
    double _laneGap;
    StableLanesOnDemand _onDemand;
    StableLaneEntries _lanes;
    QHash<QString, QWidget *> _widgets;
    mutable QHash<QString, QRect> _places; // where each card stood at the last placing
    bool _relayoutPending = false;
};

} // namespace orvel
