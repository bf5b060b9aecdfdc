#pragma once

#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/today_focus_time.h"
#include "features/focus/focus_open_target.h"
#include "features/focus/focus_shared_panels_rules.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;

namespace orvel {

class AdaptiveEqualGrid;
class PrioritySpanDashboard;
class ProviderContainer;
class TodayTrackedTimeSection;

namespace detail {
class FocusTodayPlan;
}

// Today's plan beside today's tracked time: side by side from 954 px on, the tracked time above
// the plan below that, and the plan alone across the width while nothing was tracked today.
// Every candidate row opens its candidate through `onOpenTarget` and toggles the timer on it
// through `start`. The container must outlive the panel.
class TodayFocusPanel : public QWidget {
public:
    TodayFocusPanel(const ProviderContainer &container, FocusCandidateStart start, FocusOpenTarget onOpenTarget,
                    QWidget *parent = nullptr);

    // The plan's rows, in the order given (the page hands at most six).
    void setCandidates(std::vector<FocusCandidate> candidates, bool creatorEnabled);
    // Today's tracked time; unchanged rows leave the section as it is.
    void setTrackedRows(std::vector<TodayFocusTime> rows);

    PrioritySpanDashboard *columns() const { return _columns; }

protected:
    // The dashboard places its tiles by hand, so a tile that asks for another height (rows that
    // came or went) reaches it only as a layout request, on which the tiles are placed again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _placeTiles();

    const ProviderContainer &_container;
    PrioritySpanDashboard *_columns;
    detail::FocusTodayPlan *_plan;
    QPointer<TodayTrackedTimeSection> _tracked;
    std::vector<TodayFocusTime> _rows;
};

// The best ranked candidates in a grid of one column, or two from 940 px on (a lone last
// candidate then spans the row), over a note on how the priorities weigh. The container must
// outlive the panel.
class FocusPrioritizationPanel : public QWidget {
public:
    FocusPrioritizationPanel(const ProviderContainer &container, FocusCandidateStart start,
                             FocusOpenTarget onOpenTarget, QWidget *parent = nullptr);

    // The grid's cells, in the order given (the page hands at most eight).
    void setCandidates(std::vector<FocusCandidate> candidates, bool creatorEnabled);

    AdaptiveEqualGrid *grid() const { return _grid; }

private:
    const ProviderContainer &_container;
    FocusCandidateStart _start;
    FocusOpenTarget _onOpenTarget;
    std::vector<FocusCandidate> _candidates;
    qint64 _highestScore = 1;
    QLabel *_subtitle;
    AdaptiveEqualGrid *_grid;
    QLabel *_empty;
};

} // namespace orvel
