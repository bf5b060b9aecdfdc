/*
 * Turns stored work time and period figures, with the running timer laid over them, into the cells
 * of two strips. New inputs and timer updates both end in _show, which works out the live figures,
 * formats them as cells and compares these with the cells shown last. A strip is touched only when
 * its own cells differ. Until setInputs has run there is nothing to draw from, and timer updates
 * are ignored.
 */
#include "features/focus/focus_page_summary_cards.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "ui/theme/orvel_theme.h"
#include "domain/services/focus_period_live_summary.h"
#include "domain/services/work_time_live_overlay.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

SummaryStripItem focusSummaryCell(OrvelIcon icon, const QString &label, qint64 seconds)
{
    return {.icon = icon, .label = label, .value = formatRoutineDuration(seconds), .color = OrvelTheme::primary()};
}

// Compares what the reader sees, so two different counts of seconds that format to the same text
// are equal here. The form of std::equal with both ends also tells lists of different length
// apart, as when the content cell comes or goes.
bool focusSameCells(const std::vector<SummaryStripItem> &a, const std::vector<SummaryStripItem> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SummaryStripItem &x, const SummaryStripItem &y) {
        return x.icon == y.icon && x.label == y.label && x.value == y.value && x.color == y.color;
    });
}

SummaryStrip *focusSummaryStrip(const QString &key)
{
    auto *strip = new SummaryStrip({.rowHeight = 56, .minCellWidth = 118, .adaptive = true});
    strip->setObjectName(key);
    return strip;
}

} // namespace

FocusSummaryItems focusSummaryItems(const WorkTimeSummary &liveWorkTime, const FocusPeriodSummary &livePeriods,
                                    bool creatorEnabled)
{
    // The total takes in all four sources; `creatorEnabled` decides only whether content has a
    // cell of its own. With 3600 s of tasks, 1800 s of routines, 600 s of categories and no
    // content, the total is 6000 s.
    const qint64 total = liveWorkTime.taskSeconds() + liveWorkTime.routineSeconds() + liveWorkTime.categorySeconds()
                         + liveWorkTime.creatorSeconds();
    FocusSummaryItems items;
    items.period = {
        focusSummaryCell(OrvelIcon::timer, u"Toplam çalışma"_s, total),
        focusSummaryCell(OrvelIcon::today, u"Bugün"_s, livePeriods.todaySeconds),
        focusSummaryCell(OrvelIcon::calendarCheck, u"Bu hafta"_s, livePeriods.weekSeconds),
        focusSummaryCell(OrvelIcon::monthCalendar, u"Bu ay"_s, livePeriods.monthSeconds),
        focusSummaryCell(OrvelIcon::insights, u"Günlük ort. · Tüm zamanlar"_s, livePeriods.averageDailySeconds),
        focusSummaryCell(OrvelIcon::insights, u"Günlük ort. · Bu ay"_s, livePeriods.monthAverageDailySeconds),
        focusSummaryCell(OrvelIcon::insights, u"Günlük ort. · Bu hafta"_s, livePeriods.weekAverageDailySeconds),
    };
    items.sources = {
        focusSummaryCell(OrvelIcon::checklist, u"Görevler"_s, liveWorkTime.taskSeconds()),
        focusSummaryCell(OrvelIcon::flame, u"Rutinler"_s, liveWorkTime.routineSeconds()),
        focusSummaryCell(OrvelIcon::folder, u"Kategoriler"_s, liveWorkTime.categorySeconds()),
    };
    // The content cell goes last, so the other three keep their places when it comes or goes.
    if (creatorEnabled)
        items.sources.push_back(focusSummaryCell(OrvelIcon::filmCreation, u"İçerik üretimi"_s, liveWorkTime.creatorSeconds()));
    return items;
}

FocusSummaryCards::FocusSummaryCards(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _clock(container.read(focusTimerEnvironmentProvider).clock),
      _period(focusSummaryStrip(u"focus-period-summary"_s)),
      _sources(focusSummaryStrip(u"focus-source-summary"_s))
{
    setObjectName(u"focus-summary-cards"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_period);
    column->addWidget(_sources);
    // The subscription is the last member, so it is destroyed first, before the inputs and cells
    // its callback works with.
    _display = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) { _show(timer); });
}

void FocusSummaryCards::setInputs(FocusPageInputs inputs)
{
    _inputs = std::move(inputs);
    // Reads the timer as it stands now, so new inputs are drawn at once and not at the next tick.
    _show(_container.read(focusTimerDisplayProvider));
}

void FocusSummaryCards::_show(const FocusTimerState &timer)
{
    if (!_inputs)
        return;
    const FocusPageInputs &in = *_inputs;
    const WorkTimeSummary workTime = workTimeSummaryWithLiveTimer(in.derived.value().workTime, in.allCategories.value(),
                                                                  timer, in.creatorWorkspace());
    // The period figures need the time as well as the timer; it comes from the timer environment's
    // clock, so both count from the same source.
    const FocusPeriodSummary periods =
        focusPeriodSummaryWithLiveTimer(in.snapshot.value(), timer, in.creatorEnabled, _clock());
    FocusSummaryItems items = focusSummaryItems(workTime, periods, in.creatorEnabled);
    // The shown cells start empty and the period strip has seven, so the first pass with inputs
    // fills it. The two strips are compared apart: a change in one leaves the other as it is.
    if (!focusSameCells(items.period, _shownPeriod)) {
        // Copied before the move on the next line, which leaves `items.period` without its cells.
        _shownPeriod = items.period;
        _period->setItems(std::move(items.period));
    }
    if (!focusSameCells(items.sources, _shownSources)) {
        _shownSources = items.sources;
        _sources->setItems(std::move(items.sources));
    }
}

} // namespace orvel
