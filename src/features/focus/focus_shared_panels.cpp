/*
 * Builds the panel of today's plan and tracked time, and the panel of ranked candidates. In the
 * first, tracked rows and plan candidates arrive by separate calls: the rows decide which tiles
 * the dashboard gets, and the candidates are laid out as rows in a plan widget the panel keeps. In
 * the second, the candidates are stored and a grid asks a builder for one tile per index. Both
 * make the same kind of candidate tile, whose clicks go back through the callbacks `start` and
 * `onOpenTarget`. Scores are shown against the highest score of the list at hand.
 */
#include "features/focus/focus_shared_panels.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/adaptive_equal_grid.h"
#include "ui/widgets/measured_label.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/focus_candidate_tile.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/planner/today_tracked_time_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Serves three uses that should stay in step: the least lane width of today's dashboard, the least
// cell width of the ranked grid, and the width from which plan rows are compact. Two such lanes
// with the 14 px gap take 470 + 14 + 470 = 954 px.
constexpr double kFocusPanelMinColumnWidth = 470;
constexpr int kFocusPanelEmptyInset = 18;

QLabel *focusPanelMutedText(const QString &key)
{
    auto *label = new MeasuredLabel;
    label->setObjectName(key);
    label->setWordWrap(true);
    // Plain text keeps Qt from reading a string that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *focusPanelEmptyText(const QString &key)
{
    auto *label = new MeasuredLabel;
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    // The inset is part of the label, because the layouts that hold it have no margins. It also
    // goes away with the label when that is hidden.
    label->setContentsMargins(kFocusPanelEmptyInset, kFocusPanelEmptyInset, kFocusPanelEmptyInset,
                              kFocusPanelEmptyInset);
    return label;
}

// A tile of the dashboard holds its content unframed; the dashboard names the tile itself. The
// tile is made under the dashboard and `content` under the tile, so what the content builds is
// styled once, where it stays.
QWidget *focusPanelTile(QWidget *dashboard, const std::function<QWidget *(QWidget *tile)> &content)
{
    auto *tile = new QWidget(dashboard);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content(tile));
    return tile;
}

} // namespace

namespace detail {

// "Bugünün planı": the candidate rows on one card, compact once the plan is 470 px wide.
class FocusTodayPlan : public QWidget {
public:
    // The callbacks are kept as members, since setCandidates builds new tiles each time and each
    // tile's click calls them.
    FocusTodayPlan(const ProviderContainer &container, FocusCandidateStart start, FocusOpenTarget onOpenTarget)
        : _container(container), _start(std::move(start)), _onOpenTarget(std::move(onOpenTarget)),
          _card(new DashboardCard), _empty(focusPanelEmptyText(u"focus-today-plan-empty"_s))
    {
        setObjectName(u"focus-today-plan"_s);
        _rows = new QVBoxLayout(_card);
        _rows->setContentsMargins(0, 0, 0, 0);
        _rows->setSpacing(0);
        // Made without a parent and not yet in the layout, the label is put under the card at
        // once. So the card owns it, and it can be hidden and reused as the list empties and
        // fills.
        _empty->setParent(_card);
        _empty->hide();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(sectionHeading(u"Bugünün planı"_s, u"focus-today-plan-heading"_s));
        column->addWidget(_card);
        // Takes the spare height when the plan's tile is taller than its rows, so the card is not
        // stretched.
        column->addStretch(1);
    }

    void setCandidates(std::vector<FocusCandidate> candidates, bool creatorEnabled)
    {
        // An item taken from a layout belongs to the caller, so both the item and its widget are
        // deleted here. The empty text is the exception: only its layout item goes, as the label
        // is used again below. The loop ends when takeAt finds no item and returns null.
        while (QLayoutItem *item = _rows->takeAt(0)) {
            if (item->widget() != _empty)
                delete item->widget();
            delete item;
        }
        // The tiles were just deleted; pointers left here would be used by the next resizeEvent.
        _tiles.clear();
        if (candidates.empty()) {
            _empty->setText(creatorEnabled ? u"Bugün için planlanmış görev veya içerik fikri yok. Rutinler burada her "
                                             u"gün görünür."_s
                                           : u"Bugün için planlanmış görev yok. Rutinler burada her gün görünür."_s);
            _rows->addWidget(_empty);
            _empty->show();
            return;
        }
        _empty->hide();
        // Taken once over the whole list, so every row is measured against the same score.
        const qint64 highest = focusPanelHighestScore(candidates);
        for (const FocusCandidate &candidate : candidates) {
            // A line goes before each tile but the first, so three candidates get two lines and a
            // single one gets none.
            if (!_tiles.empty()) {
                auto *line = new QFrame;
                line->setObjectName(u"focus-today-plan-divider"_s);
                line->setFixedHeight(1);
                line->setAutoFillBackground(true);
                line->setBackgroundRole(QPalette::Mid);
                _rows->addWidget(line);
                line->show();
            }
            // The callbacks hold their own copy of the candidate, because the list is gone when
            // this method returns while the tile can be clicked much later. The tile starts with
            // the form for the present width; resizeEvent corrects it when the plan gets another.
            auto *tile = new FocusCandidateTile(
                _container, candidate, highest, _isCompact(), [this, candidate] { _start(candidate); },
                [this, candidate] { _onOpenTarget(focusNavigationTargetForCandidate(candidate)); });
            _rows->addWidget(tile);
            // Shown at once, so the plan is measured with its rows.
            tile->show();
            _tiles.push_back(tile);
        }
    }

protected:
    // The form depends on the plan's width, not on each tile's, so all rows change together.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (FocusCandidateTile *tile : _tiles)
            tile->setCompact(_isCompact());
    }

private:
    // The wide plan is the compact one: at 469 px the rows are not compact, at 470 px they are.
    bool _isCompact() const { return width() >= kFocusPanelMinColumnWidth; }

    const ProviderContainer &_container;
    FocusCandidateStart _start;
    FocusOpenTarget _onOpenTarget;
    DashboardCard *_card;
    QVBoxLayout *_rows;
    // Kept through every rebuild; it is in the layout only while there are no candidates.
    QLabel *_empty;
    // The rows on the card in the order shown, without the lines between them. The card owns the
    // tiles; this list must be cleared whenever they are deleted.
    std::vector<FocusCandidateTile *> _tiles;
};

} // namespace detail

TodayFocusPanel::TodayFocusPanel(const ProviderContainer &container, FocusCandidateStart start,
                                 FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _container(container),
      _columns(new PrioritySpanDashboard({.minLaneWidth = kFocusPanelMinColumnWidth, .maxLanes = 2, .gap = 14}, this)),
      _plan(new detail::FocusTodayPlan(container, std::move(start), std::move(onOpenTarget)))
{
    setObjectName(u"focus-today-panel"_s);
    _columns->setObjectName(u"focus-today-columns"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_columns);
    // There are no tracked rows yet, so this first pass gives the dashboard the plan alone, across
    // all lanes.
    _placeTiles();
    _columns->installEventFilter(this);
}

bool TodayFocusPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends a LayoutRequest to a widget when something inside it needs another size. The tiles
    // are then placed again, and the event still goes on to its usual handling.
    if (watched == _columns && event->type() == QEvent::LayoutRequest)
        _placeTiles();
    return QWidget::eventFilter(watched, event);
}

void TodayFocusPanel::setCandidates(std::vector<FocusCandidate> candidates, bool creatorEnabled)
{
    _plan->setCandidates(std::move(candidates), creatorEnabled);
    // The list of tiles depends on the tracked rows and stays the same here, but the plan may now
    // need another height.
    _placeTiles();
}

void TodayFocusPanel::setTrackedRows(std::vector<TodayFocusTime> rows)
{
    // The running timer leads here at each tick, so equal rows must cost no more than this
    // comparison.
    if (rows == _rows)
        return;
    // The tiles depend only on whether there are rows; a tracked section that grows asks for
    // its room itself, which places the tiles again.
    const bool tilesChange = rows.empty() != _rows.empty();
    // Stored before the tiles are placed, because _placeTiles and the tile's builder read the
    // member. Going from no rows to two changes the tiles; going from two to three only gives the
    // section new entries.
    _rows = std::move(rows);
    if (_tracked)
        _tracked->setEntries(_rows, false);
    if (tilesChange)
        _placeTiles();
}

// Describes the whole dashboard anew from `_rows`. Without rows there is one tile, the plan across
// all lanes; with rows the tracked time takes lane 0 and the plan lane 1. The ids stay the same
// from call to call.
void TodayFocusPanel::_placeTiles()
{
    std::vector<DashboardTile> tiles;
    if (!_rows.empty()) {
        tiles.push_back({
            .id = u"focus-today-tracked-tile"_s,
            .priority = 0,
            .lane = 0,
            .span = DashboardSpan::oneLane,
            .builder =
                [this] {
                    return focusPanelTile(_columns, [this](QWidget *tile) {
                        _tracked = new TodayTrackedTimeSection(u"focus-today-tracked"_s,
                                                               u"Bugün henüz kayıtlı süre yok."_s, tile);
                        // The section is filled as soon as it is made, since the call that brought
                        // the rows may have come before it existed.
                        _tracked->setEntries(_rows, false);
                        return _tracked;
                    });
                },
        });
    }
    // Added in both cases, so the plan shows its rows or its empty text even when no time was
    // tracked today.
    tiles.push_back({
        .id = u"focus-today-plan-tile"_s,
        .priority = 1,
        .lane = 1,
        .span = _rows.empty() ? DashboardSpan::allLanes : DashboardSpan::oneLane,
        // The plan lives as long as the panel; the dashboard only places its holder.
        .builder = [this] { return focusPanelTile(_columns, [this](QWidget *) { return _plan; }); },
    });
    _columns->setTiles(std::move(tiles));
}

FocusPrioritizationPanel::FocusPrioritizationPanel(const ProviderContainer &container, FocusCandidateStart start,
                                                   FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _container(container), _start(std::move(start)), _onOpenTarget(std::move(onOpenTarget)),
      _subtitle(focusPanelMutedText(u"focus-prioritization-subtitle"_s)),
      _empty(focusPanelEmptyText(u"focus-prioritization-empty"_s))
{
    setObjectName(u"focus-prioritization-panel"_s);
    // The cells touch, without spacing, so the lines each tile is given are what parts them. The
    // builder runs when the grid needs a tile and reads the members as they are then.
    _grid = new AdaptiveEqualGrid({.minItemExtent = kFocusPanelMinColumnWidth,
                                   .maxColumns = 2,
                                   .spacing = 0,
                                   .runSpacing = 0,
                                   .lastRowPolicy = AdaptiveLastRowPolicy::stretchSingle},
                                  [this](int index, int columns) -> QWidget * {
                                      // The index is within the list because the grid's count is
                                      // set from this same list in setCandidates.
                                      const FocusCandidate &candidate = _candidates[std::size_t(index)];
                                      // More than one column makes the tiles compact, as a wide
                                      // plan does for its rows. The callbacks copy the candidate,
                                      // since the reference points into a list that the next
                                      // setCandidates replaces.
                                      auto *tile = new FocusCandidateTile(
                                          _container, candidate, _highestScore, columns > 1,
                                          [this, candidate] { _start(candidate); },
                                          [this, candidate] { _onOpenTarget(focusNavigationTargetForCandidate(candidate)); });
                                      // Which edges get a line depends on the cell's place, so it
                                      // is worked out from index, count and columns together: the
                                      // last of three candidates in two columns is index 2 of 3.
                                      tile->setLines(focusGridCellLines(index, int(_candidates.size()), columns));
                                      return tile;
                                  });
    _grid->setObjectName(u"focus-prioritization-grid"_s);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(3);
    titles->addWidget(sectionHeading(u"Önceliklendirme"_s, u"focus-prioritization-heading"_s));
    titles->addWidget(_subtitle);
    auto *tuning = new QLabel;
    tuning->setObjectName(u"focus-prioritization-icon"_s);
    tuning->setPixmap(orvelIconPixmap(OrvelIcon::tune, OrvelTheme::primary(), 20));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    // The titles take the spare width, which keeps the icon at the right end.
    header->addLayout(titles, 1);
    header->addWidget(tuning, 0, Qt::AlignVCenter);

    auto *card = new DashboardCard;
    card->setObjectName(u"focus-prioritization-card"_s);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    // The grid and the empty text share the card, and setCandidates shows one of them at a time.
    inside->addWidget(_grid);
    inside->addWidget(_empty);

    auto *note = focusPanelMutedText(u"focus-prioritization-note"_s);
    note->setText(u"Öncelik 4–5 alanlar tekrar yaptıkları için geriye itilmez; düşük öncelikli alanlar yalnızca "
                  u"pozitif denge bonusu alır."_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(10);
    column->addWidget(card);
    column->addSpacing(7);
    column->addWidget(note);
    // Puts the panel in its empty state before any data comes: both texts are set and the grid is
    // hidden. It must follow the making of the grid and the labels, which it writes to.
    setCandidates({}, false);
}

// Both texts are set on every call, even if the empty one stays hidden, so they match
// `creatorEnabled` whichever part shows.
void FocusPrioritizationPanel::setCandidates(std::vector<FocusCandidate> candidates, bool creatorEnabled)
{
    _subtitle->setText(creatorEnabled ? u"Elle verdiğin kategori ve platform önceliklerine göre açıklanabilir adaylar."_s
                                      : u"Elle verdiğin kategori önceliklerine göre açıklanabilir adaylar."_s);
    _empty->setText(creatorEnabled ? u"Önceliklendirilecek aktif görev, rutin veya içerik fikri yok."_s
                                   : u"Önceliklendirilecek aktif görev veya rutin yok."_s);
    _candidates = std::move(candidates);
    // Computed from the member, since the argument was moved from on the line before.
    _highestScore = focusPanelHighestScore(_candidates);
    _grid->setVisible(!_candidates.empty());
    _empty->setVisible(_candidates.empty());
    // Comes after the list and the highest score are stored, because the grid's builder reads both
    // for each tile. An earlier call could index a list that does not match the count.
    _grid->setItemCount(int(_candidates.size()));
}

} // namespace orvel
