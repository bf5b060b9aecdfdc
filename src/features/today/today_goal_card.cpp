/*
 * Shows how far today's focus time has come towards the daily share of the weekly goal.
 * todayGoalView works out the whole display as a plain value from the plan, the timer, the
 * categories and the time. The card watches the first three and on each change builds a new view,
 * compares it with the one last shown and touches only the widgets whose part differs. _shown
 * therefore has to match what the widgets display.
 */
#include "features/today/today_goal_card.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "domain/services/focus_weekly_live_seconds.h"
#include "domain/services/today_goal_progress_builder.h"
#include "features/shared/document/text_styles.h"
#include "features/today/today_texts.h"
#include "features/today/today_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The progress bar takes whole numbers, so the ratio is scaled to thousandths, finer steps than
// whole percents would give.
constexpr int kTodayGoalSteps = 1000;

QProgressBar *todayGoalBar(const QString &key)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(key);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

} // namespace

// Reads no clock or provider itself: equal arguments give an equal view, which the comparison in
// _refresh relies on. `plan` may be null and then counts as no time and no goal.
TodayGoalView todayGoalView(const FocusWeeklyPlan *plan, bool loading, const FocusTimerSnapshot &timer,
                            const std::vector<Category> &categories, const Instant &now)
{
    qint64 live = 0;
    if (plan) {
        // Adds the time of the timer still in progress to the plan's own figure for today. The
        // range starts at local midnight, so a session begun yesterday is asked for only from
        // today's start.
        live = focusWeeklyLiveSecondsForPlan(plan->goal(), timer, categories, true,
                                             {.rangeStart = startOfLocalDay(now), .now = now})
                   .first;
    }
    const qint64 weekly = plan ? plan->goal().targetSeconds() : 0;
    const TodayGoalProgress progress = buildTodayGoalProgress((plan ? plan->todaySeconds() : 0) + live, weekly);
    // The percentage is set before the body is chosen, so it does not depend on which body is
    // shown.
    TodayGoalView view{.percent = todayGoalPercent(progress)};
    // Loading is tested first, so a plan that is not there yet does not appear as a missing goal.
    if (loading) {
        view.body = TodayGoalView::Body::loading;
    } else if (progress.dailyGoalSeconds > 0) {
        view.body = TodayGoalView::Body::progress;
        view.line = todayGoalLine(progress, weekly);
        // A ratio of 0.25 gives 250; lround takes the nearest step instead of cutting off.
        view.barPermille = int(std::lround(progress.ratio() * kTodayGoalSteps));
    } else {
        view.body = TodayGoalView::Body::noGoal;
    }
    return view;
}

TodayGoalCard::TodayGoalCard(const ProviderContainer &container, Clock clock, QWidget *parent)
    : DashboardCard(parent), _container(container), _clock(std::move(clock))
{
    setObjectName(u"today-goal-section"_s);
    auto *title = new QLabel(u"Bugünün hedefi"_s);
    title->setObjectName(u"today-goal-title"_s);
    title->setFont(mediumTitleFont(title->font()));
    _percent = new QLabel;
    _percent->setObjectName(u"today-goal-percent"_s);
    _percent->setFont(mediumTitleFont(_percent->font()));
    // The accent colour goes into the label's own copy of the palette, so the title beside it
    // keeps the normal text colour.
    QPalette accent = _percent->palette();
    accent.setColor(QPalette::WindowText, todayToneColor(palette(), TodayTone::accent));
    _percent->setPalette(accent);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TodayIconLabel(OrvelIcon::insights, TodayTone::accent, 20), 0, Qt::AlignVCenter);
    header->addWidget(title, 1);
    header->addWidget(_percent, 0, Qt::AlignVCenter);

    _loading = todayGoalBar(u"today-goal-loading"_s);
    // With both ends at 0 the bar shows activity without a value, while the goal bar below has a
    // real range.
    _loading->setRange(0, 0);
    _line = new QLabel;
    _line->setObjectName(u"today-goal-line"_s);
    _line->setWordWrap(true);
    _bar = todayGoalBar(u"today-goal-bar"_s);
    _bar->setRange(0, kTodayGoalSteps);
    _empty = new QLabel(u"Odak bölümünde haftalık hedef ayarlanmadı."_s);
    _empty->setObjectName(u"today-goal-empty"_s);
    _empty->setWordWrap(true);
    _empty->setForegroundRole(QPalette::PlaceholderText);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(_loading);
    column->addWidget(_line);
    column->addWidget(_bar);
    column->addWidget(_empty);

    // The sources are connected only after all the widgets exist, because _refresh writes to them.
    _plan.watch(container, focusWeeklyPlanProvider, [this] { _refresh(); });
    _categories.watch(container, allCategoriesProvider, [this] { _refresh(); });
    _subscriptions.push_back(container.listen(focusTimerProvider, [this](const FocusTimerState &) { _refresh(); }));
    // Fills the card once from the current values, without waiting for a first change.
    _refresh();
}

// The timer subscription ends before the members are destroyed, so no timer change can call
// _refresh on a card that is partly gone.
TodayGoalCard::~TodayGoalCard() { _subscriptions.clear(); }

void TodayGoalCard::_refresh()
{
    // Stands in while there are no categories; static, so the refresh on each timer change does
    // not build a new list.
    static const std::vector<Category> none;
    const TodayGoalView view =
        todayGoalView(_plan.value(), _plan.isLoading() || _categories.isLoading(),
                      _container.read(focusTimerProvider), _categories.valueOr(none), _clock());
    // On the first call _shown is empty and equals no view, so each part below is set once.
    if (_shown == view)
        return;
    // Only what changed is set again, so a tick that moves one figure repaints that figure.
    const auto body = view.body;
    if (!_shown || _shown->percent != view.percent) {
        _percent->setText(view.percent.value_or(QString()));
        _percent->setVisible(view.percent.has_value());
    }
    // The four widgets are switched together, since exactly one body is shown at a time: the
    // loading bar, the line with its bar, or the empty text.
    if (!_shown || _shown->body != body) {
        _loading->setVisible(body == TodayGoalView::Body::loading);
        _line->setVisible(body == TodayGoalView::Body::progress);
        _bar->setVisible(body == TodayGoalView::Body::progress);
        _empty->setVisible(body == TodayGoalView::Body::noGoal);
    }
    if (!_shown || _shown->line != view.line)
        _line->setText(view.line);
    if (!_shown || _shown->barPermille != view.barPermille)
        _bar->setValue(view.barPermille);
    // Stored last, because the comparisons above need the previous view.
    _shown = view;
}

} // namespace orvel
