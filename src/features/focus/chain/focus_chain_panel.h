#pragma once

#include "domain/models/focus/focus_chain.h"
#include "features/focus/focus_open_target.h"
#include "features/shared/planner/semantic_timeline.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace orvel {

class FocusChainConnector;
class FocusChainDetails;
class FocusChainScrollbar;
class FocusChainSummaryCard;

// Today's focus chains as cards on a timeline under the heading "Odak zinciri" and their
// count ("focus-chain-count"): from 720 px on a strip of up to four cards abreast that scrolls
// sideways ("focus-chain-scrollbar" under it), below that one card under the other. Between
// neighbours stands the pause or overlap ("focus-chain-connector-" and the earlier card's
// position); under the timeline the selected chain's details ("focus-chain-details"). A click
// on a card ("focus-chain-card-" and its position) or on the details opens the chain's first
// target through `onOpenTarget`; the timeline's buttons (keyboard, accessibility) select.
//
// The selection follows the newest chain while the user looks at it, scrolling the strip to a
// chain that begins, and stays on an older one until it is gone. The page feeds it the live
// chains every second while the timer runs: equal chains change nothing, and while the chains
// are the same ones only the figures that moved repaint.
class FocusChainPanel : public QWidget {
public:
    explicit FocusChainPanel(FocusOpenTarget onOpenTarget, QWidget *parent = nullptr);

    void setChains(const std::vector<FocusChain> &chains);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using Timeline = SemanticTimeline<std::size_t>; // an item's value is its chain's position

    struct TimelineShape {
        SemanticTimelineAxis axis = SemanticTimelineAxis::vertical;
        int itemExtent = 0; // on the horizontal axis only
        bool operator==(const TimelineShape &) const = default;
    };
    TimelineShape _shapeFor(int width) const;

    void _rebuildTimeline();
    // Brings the cards of the chains for which `unchanged` does not hold up to date.
    void _refreshTimeline(const std::function<bool(std::size_t position)> &unchanged);
    void _dropTimeline();
    void _showDetails();
    void _select(const QString &id);
    std::function<void()> _openAction(std::size_t position);
    QWidget *_buildCard(std::size_t position, bool selected);
    QWidget *_buildConnector(std::size_t previous, std::size_t next, SemanticTimelineAxis axis);
    qint64 _gapBefore(std::size_t next) const;

    FocusOpenTarget _onOpenTarget;
    std::vector<FocusChain> _chains;
    std::vector<QString> _ids;
    std::optional<QString> _selectedId;
    bool _started = false;
    QLabel *_count;
    QWidget *_empty;
    QWidget *_body;
    QVBoxLayout *_bodyLayout;
    Timeline *_timeline = nullptr;
    TimelineShape _shape;
    FocusChainScrollbar *_scrollbar;
    FocusChainDetails *_details;
    std::vector<QPointer<FocusChainSummaryCard>> _cards;
    std::vector<QPointer<FocusChainConnector>> _connectors;
};

} // namespace orvel
