#pragma once

#include "providers/container/provider_subscription.h"
#include "core/utils/clock.h"
#include "domain/models/focus/focus_period_summary.h"
#include "domain/models/focus/focus_timer_state.h"
#include "domain/models/focus/work_time_summary.h"
#include "features/focus/focus_page_values.h"
#include "features/shared/widgets/summary_strip/summary_strip_item.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace orvel {

class ProviderContainer;
class SummaryStrip;

// The cells of the two strips: "focus-period-summary" (the all-time total, today, this week,
// this month and the three daily averages) and "focus-source-summary" (tasks, routines,
// categories, and content while the creator workspace is on).
struct FocusSummaryItems {
    std::vector<SummaryStripItem> period;
    std::vector<SummaryStripItem> sources;
};
FocusSummaryItems focusSummaryItems(const WorkTimeSummary &liveWorkTime, const FocusPeriodSummary &livePeriods,
                                    bool creatorEnabled);

// The two strips of tracked-time totals at the top of the focus page. They follow the timer's
// once-a-second display on their own: each second only the live overlays over the stored
// figures run again, up to the timer's own clock, and a strip is given new cells only when a
// figure it shows changed. The container must outlive them.
class FocusSummaryCards : public QWidget {
public:
    explicit FocusSummaryCards(const ProviderContainer &container, QWidget *parent = nullptr);

    void setInputs(FocusPageInputs inputs);

    SummaryStrip *periodStrip() const { return _period; }
    SummaryStrip *sourceStrip() const { return _sources; }

private:
    void _show(const FocusTimerState &timer);

    const ProviderContainer &_container;
    Clock _clock;
    std::optional<FocusPageInputs> _inputs;
    SummaryStrip *_period;
    SummaryStrip *_sources;
    std::vector<SummaryStripItem> _shownPeriod;
    std::vector<SummaryStripItem> _shownSources;
    ProviderSubscription _display;
};

} // namespace orvel
