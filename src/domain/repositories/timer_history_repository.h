#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_history_filter.h"
#include "domain/models/timer_record_draft.h"
#include "domain/models/timer_record_target.h"
#include "domain/models/timer_trash_entry.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// Every finished time record of the planner as one history, whatever table keeps it,
// with a trash. Records are never changed in place: an edit replaces the row, a restore
// writes a new one.
class TimerHistoryRepository {
public:
    virtual ~TimerHistoryRepository() = default;

    // One page, newest start first; the filter's cursor continues behind the last page.
    virtual std::vector<TimerHistoryEntry> list(const TimerHistoryFilter &filter) = 0;
    // At most 50 records that end after `startedAt` and start before `endedAt`, newest
    // first, without the one named by `excludingIdentity`.
    virtual std::vector<TimerHistoryEntry> findOverlaps(const Instant &startedAt, const Instant &endedAt,
                                                        const std::optional<QString> &excludingIdentity) = 0;
    // What a record may be filed under.
    virtual std::vector<TimerRecordTarget> listTargets() = 0;
    // One page of the trash, most recently deleted first.
    virtual std::vector<TimerTrashEntry> listTrash(const TimerHistoryFilter &filter) = 0;

    virtual TimerHistoryEntry create(const TimerRecordDraft &draft) = 0;
    // Deletes `existing` (refused when it changed since it was loaded) and writes the draft.
    virtual TimerHistoryEntry replace(const TimerHistoryEntry &existing, const TimerRecordDraft &draft) = 0;
    // Refused when the record changed since it was loaded.
    virtual void moveToTrash(const TimerHistoryEntry &entry) = 0;
    // Writes the trashed record again as a new row and drops it from the trash.
    virtual TimerHistoryEntry restore(qint64 trashId) = 0;
    // Deleting a trash row that is gone is no error.
    virtual void permanentlyDelete(qint64 trashId) = 0;
    virtual void emptyTrash() = 0;
};

} // namespace orvel
