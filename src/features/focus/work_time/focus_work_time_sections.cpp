#include "features/focus/work_time/focus_work_time_sections.h"

#include "ui/widgets/measured_label.h"
#include "features/focus/work_time/focus_work_time_bar.h"
#include "features/focus/work_time/focus_work_time_sections_rules.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kWorkTimeMinLaneWidth = 470;
constexpr int kWorkTimeMaxLanes = 2;
constexpr double kWorkTimeLaneGap = 18;

// One section's card: its title with the total at the end, then a bar per row. Rows are kept
// by key, so a new second moves the running row's figures without rebuilding the others.
class FocusWorkTimeSectionCard : public DashboardCard {
public:
    // Made under the dashboard, and its rows under it, so each is styled once where it stays.
    FocusWorkTimeSectionCard(FocusOpenTarget onOpenTarget, QWidget *dashboard)
        : DashboardCard(dashboard), _onOpenTarget(std::move(onOpenTarget))
    {
        _title = new MeasuredLabel({}, this);
        _title->setObjectName(u"focus-work-time-title"_s);
        _title->setFont(mediumTitleFont(_title->font()));
        _total = new MeasuredLabel({}, this);
        _total->setObjectName(u"focus-work-time-total"_s);
        _total->setFont(mediumTitleFont(_total->font()));
        auto *header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(_title, 1);
        header->addWidget(_total);
        _rows = new QVBoxLayout;
        _rows->setSpacing(0);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(18, 16, 18, 6);
        column->setSpacing(8);
        column->addLayout(header);
        column->addLayout(_rows);
    }

    void setSection(const WorkTimeSection &section)
    {
        _title->setText(section.title());
        _total->setText(formatRoutineDuration(section.totalSeconds()));

        const std::vector<double> fractions = focusWorkTimeFractions(section.rows());
        QHash<QString, FocusWorkTimeBar *> unused;
        for (FocusWorkTimeBar *bar : _bars)
            unused.insert(bar->objectName(), bar);
        std::vector<FocusWorkTimeBar *> bars;
        for (std::size_t index = 0; index < section.rows().size(); ++index) {
            const WorkTimeRow &row = section.rows()[index];
            const QString name = focusWorkTimeRowName(row);
            FocusWorkTimeBar *bar = unused.take(name);
            if (!bar) {
                bar = new FocusWorkTimeBar(_onOpenTarget, this);
                bar->setObjectName(name);
            }
            bar->setRow(row, fractions[index]);
            bars.push_back(bar);
        }
        qDeleteAll(unused);
        if (bars != _bars) {
            // Re-adding a widget to its own layout only moves it. A new row is shown at once, so
            // that the card's height counts it when the dashboard places the cards.
            for (int index = 0; index < static_cast<int>(bars.size()); ++index) {
                _rows->insertWidget(index, bars[std::size_t(index)]);
                bars[std::size_t(index)]->show();
            }
            _bars = std::move(bars);
        }
    }

private:
    FocusOpenTarget _onOpenTarget;
    QLabel *_title;
    QLabel *_total;
    QVBoxLayout *_rows;
    std::vector<FocusWorkTimeBar *> _bars;
};

QString workTimeSectionTileId(const WorkTimeSection &section) { return u"focus-work-time-"_s + section.id(); }

} // namespace

FocusWorkTimeSections::FocusWorkTimeSections(FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _onOpenTarget(std::move(onOpenTarget)),
      _empty(new MeasuredLabel(u"Henüz kronometre kaydı yok"_s)),
      _dashboard(new PrioritySpanDashboard(
          {.minLaneWidth = kWorkTimeMinLaneWidth, .maxLanes = kWorkTimeMaxLanes, .gap = kWorkTimeLaneGap}))
{
    _empty->setObjectName(u"focus-work-time-empty"_s);
    _empty->setForegroundRole(QPalette::PlaceholderText);
    _empty->setContentsMargins(0, 0, 0, 10);
    _dashboard->setObjectName(u"focus-work-time-dashboard"_s);
    _dashboard->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_empty);
    column->addWidget(_dashboard);
}

void FocusWorkTimeSections::setSections(const std::vector<WorkTimeSection> &sections)
{
    if (_shown && sections == _sections)
        return;
    _shown = true;
    _sections = sections;

    // Cards that stay are brought up to date before the dashboard places them at their new
    // heights; a new card is filled as it is built.
    std::vector<DashboardTile> tiles;
    for (std::size_t index = 0; index < _sections.size(); ++index) {
        const WorkTimeSection &section = _sections[index];
        const QString id = workTimeSectionTileId(section);
        if (auto *card = dynamic_cast<FocusWorkTimeSectionCard *>(_dashboard->tile(id)))
            card->setSection(section);
        tiles.push_back({.id = id,
                         .priority = static_cast<int>(index),
                         .lane = static_cast<int>(index % 2),
                         .span = DashboardSpan::oneLane,
                         .builder = [this, section] {
                             auto *card = new FocusWorkTimeSectionCard(_onOpenTarget, _dashboard);
                             card->setSection(section);
                             return card;
                         }});
    }
    _dashboard->setTiles(std::move(tiles));
    _empty->setVisible(_sections.empty());
    _dashboard->setVisible(!_sections.empty());
}

} // namespace orvel
