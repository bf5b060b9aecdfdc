#pragma once

#include "domain/models/focus_weekly_plan.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace orvel {

class ElidedLabel;
class WeeklyGoalDebtNotice;
class WeeklyGoalTwoLineLabel;

// The two cards of the weekly goal section. Each is built once and shows a new plan by changing
// its texts, bars and visibility in place, so a running timer's second costs no new widgets.

// The week's target: the week and its scope, the progress, and the debt carried from earlier weeks.
class WeeklyGoalTargetCard : public DashboardCard {
public:
    WeeklyGoalTargetCard(std::function<void()> edit, std::function<void()> clearDebt, QWidget *parent = nullptr);

    // `plan` holds the running timer's seconds already; `live` says that it does.
    void setPlan(const FocusWeeklyPlan &plan, bool live, bool creatorEnabled);

private:
    ElidedLabel *_week;
    ElidedLabel *_live;
    QWidget *_progress;
    QLabel *_figures;
    QLabel *_percent;
    QProgressBar *_bar;
    QLabel *_empty;
    WeeklyGoalDebtNotice *_debt;
};

// The week's limit: its scope, the use of the limit, and the limit debt carried from earlier weeks.
class WeeklyGoalLimitCard : public DashboardCard {
public:
    WeeklyGoalLimitCard(std::function<void()> edit, std::function<void()> clearDebt, QWidget *parent = nullptr);

    // `scopeLabel` names what the limit counts; empty, the card says "Hedef kapsamı".
    void setPlan(const FocusWeeklyPlan &plan, const QString &scopeLabel);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paintColours();

    WeeklyGoalTwoLineLabel *_scope;
    QToolButton *_options;
    QMenu *_menu;
    QWidget *_progress;
    QLabel *_figures;
    QLabel *_usage;
    QProgressBar *_bar;
    QLabel *_remaining;
    WeeklyGoalDebtNotice *_exceeded;
    QLabel *_unlimited;
    QLabel *_debt;
    double _ratio = 0;
    bool _over = false;
};

} // namespace orvel
