#pragma once

#include "domain/models/focus/work_time_section.h"
#include "features/focus/focus_open_target.h"

#include <QWidget>
#include <vector>

class QLabel;

namespace orvel {

class PrioritySpanDashboard;

// All tracked time by category and by creator platform: one card per section ("Kategoriler",
// "Platformlar") with the section's total and a proportional bar per row, side by side from
// 958 px on and one above the other below that; "Henüz kronometre kaydı yok" without
// sections. Tapping a category or platform row hands its target to `onOpenTarget`.
//
// The page feeds it the live summary every second while the timer runs: equal sections change
// nothing, and otherwise the cards and rows stay and only what changed repaints.
class FocusWorkTimeSections : public QWidget {
public:
    explicit FocusWorkTimeSections(FocusOpenTarget onOpenTarget, QWidget *parent = nullptr);

    void setSections(const std::vector<WorkTimeSection> &sections);

private:
    FocusOpenTarget _onOpenTarget;
    std::vector<WorkTimeSection> _sections;
    bool _shown = false;
    QLabel *_empty;
    PrioritySpanDashboard *_dashboard;
};

} // namespace orvel
