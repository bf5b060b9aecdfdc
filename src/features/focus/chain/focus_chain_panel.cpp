/*
 * Turns successive lists of chains into a timeline of cards, a scrollbar for the strip and a
 * details card, doing only as much work as each new list needs. setChains stores the list, settles
 * selection and ids, then drops, refreshes or rebuilds the timeline; a resize that changes the
 * axis rebuilds it too. Chains, ids and cards are parallel vectors joined by position, with one
 * connector fewer than chains. The timeline's callbacks index into them by position, so they have
 * to be sized and filled before the timeline gets its items.
 */
#include "features/focus/chain/focus_chain_panel.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/adaptive_layout_policy.h"
#include "ui/widgets/measured_label.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/chain/focus_chain_panel_card.h"
#include "features/focus/chain/focus_chain_connector.h"
#include "features/focus/chain/focus_chain_details.h"
#include "features/focus/chain/focus_chain_scrollbar.h"
#include "features/focus/chain/focus_chain_panel_segment.h"
#include "features/focus/chain/focus_chain_rules.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kChainPanelHorizontalFrom = 720;
constexpr int kChainPanelMaxCards = 4;
constexpr double kChainPanelConnectorWidth = 72;
constexpr double kChainPanelMinCardWidth = 250;
constexpr double kChainPanelStripHeight = 100;
constexpr int kChainPanelIconSize = 22;
// From this many chains on the strip's thumb stays on screen.
constexpr std::size_t kChainPanelThumbAlwaysFrom = 5;

// The timeline only measures the gaps between its items, which need no local time.
QDateTime chainPanelDateTime(const Instant &instant)
{
    // Anything finer than a millisecond is lost here, which is why the pause shown on a connector
    // comes from the instants themselves in _gapBefore.
    return QDateTime::fromMSecsSinceEpoch(instant.millisecondsSinceEpoch(), Qt::UTC);
}

// The count label is made by the caller, which keeps the pointer to update it; the row layout
// makes the returned header its parent.
QWidget *chainPanelHeader(QLabel *count)
{
    QLabel *heading = sectionHeading(u"Odak zinciri"_s, u"focus-chain-heading"_s);
    auto *note = new MeasuredLabel(u"Aynı hedefte, arası en fazla 5 dakika olan bugünkü oturumlar tek blokta."_s);
    note->setObjectName(u"focus-chain-note"_s);
    note->setFont(smallBodyFont(note->font()));
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(note);

    count->setObjectName(u"focus-chain-count"_s);
    count->setFont(smallTitleFont(count->font()));
    count->setForegroundRole(QPalette::PlaceholderText);
    count->setContentsMargins(0, 0, 10, 0);
    auto *icon = new QLabel;
    icon->setObjectName(u"focus-chain-icon"_s);
    icon->setPixmap(orvelIconPixmap(OrvelIcon::timeline, OrvelTheme::primary(), kChainPanelIconSize));

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(count, 0, Qt::AlignVCenter); // its 10 px margin goes with it when hidden
    row->addWidget(icon, 0, Qt::AlignVCenter);
    return header;
}

QWidget *chainPanelEmptyCard()
{
    auto *card = new DashboardCard;
    card->setObjectName(u"focus-chain-empty"_s);
    auto *text = new MeasuredLabel(u"Bugün henüz bir odak zinciri oluşmadı."_s);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(text);
    return card;
}

} // namespace

// _bodyLayout is built on _body, so _body has to stay declared before it in the class. The
// timeline is not made here: it exists only while there are chains, and until then the body stays
// hidden and the empty card stands in its place.
FocusChainPanel::FocusChainPanel(FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _onOpenTarget(std::move(onOpenTarget)), _count(new MeasuredLabel), _empty(chainPanelEmptyCard()),
      _body(new QWidget), _bodyLayout(new QVBoxLayout(_body)), _scrollbar(new FocusChainScrollbar),
      _details(new FocusChainDetails)
{
    _count->hide();
    _details->setObjectName(u"focus-chain-details"_s);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    _bodyLayout->addWidget(_scrollbar);
    _bodyLayout->addSpacing(8);
    _bodyLayout->addWidget(_details);
    _body->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(chainPanelHeader(_count));
    column->addSpacing(7);
    column->addWidget(_empty);
    column->addWidget(_body);
}

void FocusChainPanel::setChains(const std::vector<FocusChain> &chains)
{
    // _chains starts out empty, so without _started a first call with no chains would return here
    // and leave the panel marked as not started; the first chains to come later would then be
    // revealed without moving.
    if (_started && chains == _chains)
        return;
    const bool hadChains = !_chains.empty();
    // This has to run before _chains and _selectedId are overwritten, as it compares the old list
    // with the new one.
    const FocusChainSelection selection = nextFocusChainSelection(_chains, chains, _selectedId);
    // A panel that had no chains follows the newest from the first ones on; the very first
    // chains it is given open at the end without moving there.
    const bool reveal = selection.reveal || (!hadChains && !chains.empty());
    const bool animated = _started;
    _started = true;
    // The old list is kept until the end of the call, because `unchanged` compares against it,
    // also from within _refreshTimeline.
    const std::vector<FocusChain> previous = std::exchange(_chains, chains);
    _selectedId = selection.selectedId;

    // A running session changes one chain a second; the others keep their ids and their cards.
    const auto unchanged = [&](std::size_t position) {
        return position < previous.size() && previous[position] == _chains[position];
    };
    // _ids still belongs to the previous list here. An id is computed from its chain alone, so an
    // equal chain at the same position can take over its old id.
    std::vector<QString> ids;
    ids.reserve(_chains.size());
    for (std::size_t position = 0; position < _chains.size(); ++position)
        ids.push_back(unchanged(position) ? _ids[position] : focusChainId(_chains[position]));

    _count->setText(focusChainCountText(_chains.size()));
    _count->setVisible(!_chains.empty());
    _empty->setVisible(_chains.empty());
    _body->setVisible(!_chains.empty());
    // Equal ids mean the same chains in the same order, even if their figures moved. A chain that
    // gains its first segment gets another id and so a rebuild, which also gives its card an open
    // action.
    const bool sameChains = _timeline && ids == _ids;
    // From here on _ids matches _chains again, which _showDetails and the timeline rely on when
    // they look up positions.
    _ids = std::move(ids);
    _showDetails();
    if (_chains.empty())
        _dropTimeline();
    else if (sameChains)
        _refreshTimeline(unchanged);
    else
        _rebuildTimeline();
    _scrollbar->setThumbAlwaysShown(_chains.size() >= kChainPanelThumbAlwaysFrom);
    if (reveal)
        _scrollbar->revealEnd(animated);
}

void FocusChainPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!_timeline)
        return;
    // The vertical shape has extent 0 at whatever width, so below 720 px a resize changes nothing
    // here; at 719 and at 400 px the shape is the same.
    const TimelineShape shape = _shapeFor(width());
    if (shape.axis != _shape.axis) {
        _rebuildTimeline();
    } else if (shape != _shape) {
        // Another width on the same axis only widens or narrows the cards.
        _shape = shape;
        _timeline->setItemExtent(shape.itemExtent);
    }
}

FocusChainPanel::TimelineShape FocusChainPanel::_shapeFor(int width) const
{
    if (width < kChainPanelHorizontalFrom)
        return {SemanticTimelineAxis::vertical, 0};
    const double extent = AdaptiveLayoutPolicy::fittedItemExtent(kChainPanelMaxCards, width, kChainPanelConnectorWidth,
                                                                 kChainPanelMinCardWidth);
    // Rounding to whole pixels lets shapes be compared exactly, and a resize that ends on the same
    // rounded extent leaves the cards alone.
    return {SemanticTimelineAxis::horizontal, static_cast<int>(std::lround(extent))};
}

// Needs at least one chain, as the number of connectors is the number of chains less one.
// setChains calls it only with chains, and resizeEvent only while a timeline exists, which an
// empty list removes. The timeline itself is replaced only when its shape differs; otherwise it
// just gets new items.
void FocusChainPanel::_rebuildTimeline()
{
    // The scrollbar lets go of the strip before the timeline holding it can be deleted; a
    // horizontal timeline is attached again at the end.
    _scrollbar->attach(nullptr);
    const TimelineShape shape = _shapeFor(width());
    const bool fresh = !_timeline || shape != _shape;
    if (fresh) {
        delete _timeline;
        _shape = shape;
        _timeline = new Timeline(
            {.axis = shape.axis, .itemExtent = double(shape.itemExtent), .horizontalHeight = kChainPanelStripHeight},
            [this](const Timeline::Item &item, bool selected) { return _buildCard(item.value, selected); },
            [this](const Timeline::Item &previous, const Timeline::Item &next, SemanticTimelineView::Gap,
                   SemanticTimelineAxis axis) { return _buildConnector(previous.value, next.value, axis); },
            [this](const Timeline::Item &item) { _select(item.id); });
        _timeline->setObjectName(u"focus-chain-timeline"_s);
        // Index 0 puts the timeline above the scrollbar and the details, and the layout makes
        // _body its parent.
        _bodyLayout->insertWidget(0, _timeline);
        _cards.clear();
    }
    // On a kept timeline the old cards stay in their slots, so that _buildCard can ask them
    // whether they were selected. After a fresh start the slots are null. The connectors carry no
    // such state and are all reset.
    _cards.resize(_chains.size());
    _connectors.assign(_chains.size() - 1, nullptr);

    std::vector<Timeline::Item> items;
    items.reserve(_chains.size());
    for (std::size_t position = 0; position < _chains.size(); ++position)
        items.push_back({.id = _ids[position],
                         .start = chainPanelDateTime(_chains[position].start()),
                         .end = chainPanelDateTime(_chains[position].end()),
                         .value = position});
    // A new timeline draws the selection as it builds its cards; a kept one fades the
    // selection over from where it was.
    if (fresh)
        _timeline->setSelectedId(_selectedId);
    _timeline->setItems(std::move(items));
    _timeline->setSelectedId(_selectedId);

    const bool horizontal = shape.axis == SemanticTimelineAxis::horizontal;
    if (QScrollArea *list = _timeline->horizontalList()) {
        // The strip's own bar is switched off because FocusChainScrollbar below it takes over that
        // part.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (_body->isVisible()) {
            // Laid out at once, so that a reveal after this frame knows how far the strip scrolls.
            list->show();
            // The outer layout goes first: it gives the timeline its size, which the timeline's
            // own layout then shares out.
            _bodyLayout->activate();
            _timeline->layout()->activate();
        }
        _scrollbar->attach(list);
    }
    _scrollbar->setVisible(horizontal);
}

// Relies on unchanged ids, so that each position still means the same chain. Open actions need no
// renewal, since they read _chains when clicked.
void FocusChainPanel::_refreshTimeline(const std::function<bool(std::size_t)> &unchanged)
{
    // The chains are the same ones (the running one has grown): the timeline keeps its cards
    // and its spans; only the cards and the pauses of the chains that moved are drawn again.
    for (std::size_t position = 0; position < _chains.size(); ++position) {
        if (unchanged(position))
            continue;
        if (_cards[position])
            _cards[position]->setChain(_chains[position]);
        // A chain borders on two pauses: connector position - 1 before it and connector position
        // after it. When chain 2 of four moves, connectors 1 and 2 are set anew; the first chain
        // has none before it and the last none after it.
        if (position > 0 && _connectors[position - 1])
            _connectors[position - 1]->setGap(_gapBefore(position));
        if (position + 1 < _chains.size() && _connectors[position])
            _connectors[position]->setGap(_gapBefore(position + 1));
    }
    _timeline->setSelectedId(_selectedId);
}

// Setting _timeline to null is what makes resizeEvent stand still and the next chains start with a
// fresh timeline.
void FocusChainPanel::_dropTimeline()
{
    _scrollbar->attach(nullptr);
    delete _timeline;
    _timeline = nullptr;
    _cards.clear();
    _connectors.clear();
}

void FocusChainPanel::_showDetails()
{
    if (_chains.empty())
        return;
    // The newest chain stands in when nothing is selected or the selected id is not in the list.
    std::size_t position = _chains.size() - 1;
    if (_selectedId) {
        const auto found = std::find(_ids.begin(), _ids.end(), *_selectedId);
        if (found != _ids.end())
            position = static_cast<std::size_t>(found - _ids.begin());
    }
    _details->setChain(_chains[position], _openAction(position));
}

// Called by the timeline with the id of the item chosen. Picking a chain other than the newest
// also ends the following in nextFocusChainSelection, while picking the newest resumes it.
void FocusChainPanel::_select(const QString &id)
{
    if (id == _selectedId)
        return;
    _selectedId = id;
    _timeline->setSelectedId(_selectedId);
    _showDetails();
}

// Returns an empty function for a chain without segments, which is how the card and the details
// know that they cannot be tapped.
std::function<void()> FocusChainPanel::_openAction(std::size_t position)
{
    if (_chains[position].segments().empty())
        return {};
    // The position is captured rather than the chain, so a click opens what _chains holds at that
    // moment; the list may have become shorter since, hence the checks are made again.
    return [this, position] {
        if (position < _chains.size() && !_chains[position].segments().empty() && _onOpenTarget)
            _onOpenTarget(focusChainSegmentTarget(_chains[position].segments().front()));
    };
}

QWidget *FocusChainPanel::_buildCard(std::size_t position, bool selected)
{
    // The card that held this position tells where the fade starts. Without one the card counts as
    // having been in its present state already, and nothing fades.
    const bool wasSelected = _cards[position] ? _cards[position]->isSelected() : selected;
    auto *card = new FocusChainSummaryCard(_chains[position], selected, wasSelected, _openAction(position));
    card->setObjectName(u"focus-chain-card-"_s + QString::number(position));
    _cards[position] = card;
    return card;
}

// A connector is filed under the earlier chain's position: the one between chains 1 and 2 is
// _connectors[1] and shows _gapBefore(2).
QWidget *FocusChainPanel::_buildConnector(std::size_t previous, std::size_t next, SemanticTimelineAxis axis)
{
    auto *connector = new FocusChainConnector(axis, _gapBefore(next));
    connector->setObjectName(u"focus-chain-connector-"_s + QString::number(previous));
    _connectors[previous] = connector;
    return connector;
}

// Needs 1 <= next < _chains.size(). The result is negative when the next chain starts before the
// previous one ends, which the connector's label shows as an overlap.
qint64 FocusChainPanel::_gapBefore(std::size_t next) const
{
    return _chains[next - 1].end().microsecondsUntil(_chains[next].start());
}

} // namespace orvel
