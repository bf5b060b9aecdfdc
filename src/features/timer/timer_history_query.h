#pragma once

#include "core/utils/enum_table.h"
#include "domain/models/timer_history_filter.h"

#include <optional>
#include <vector>

namespace orvel {

// The time ranges the history is narrowed to.
enum class TimerRange { all, today, sevenDays, thirtyDays };

template <>
struct EnumTable<TimerRange> {
    static constexpr EnumEntry<TimerRange> entries[] = {
        {TimerRange::all, u"all", u"Tüm zamanlar"},
        {TimerRange::today, u"today", u"Bugün"},
        {TimerRange::sevenDays, u"sevenDays", u"Son 7 gün"},
        {TimerRange::thirtyDays, u"thirtyDays", u"Son 30 gün"},
    };
};

// What the history page asks for: the filters, the mode and the stack of page cursors, whose
// first entry (none) is the newest page.
struct TimerHistoryQueryState {
    static constexpr qint64 kPageSize = 100;

    QString search{};
    std::optional<TimerRecordType> recordType{};
    TimerRange range = TimerRange::all;
    bool trash = false;
    std::vector<std::optional<TimerHistoryCursor>> pages{std::nullopt};

    int pageNumber() const { return int(pages.size()); }
    void resetPages() { pages = {std::nullopt}; }
};

// The query of the current page, its range counted from the local midnight of `now`: one more
// record than a page shows, so that a further page is known to exist.
TimerHistoryFilter timerHistoryFilter(const TimerHistoryQueryState &state, const Instant &now);

} // namespace orvel
