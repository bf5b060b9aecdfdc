#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_record_type.h"
#include "domain/models/timer_trash_entry.h"

#include <QString>
#include <vector>

namespace orvel {

// The five record tables as history rows of the same 17 columns (id, sync_id,
// record_type, target_id, idea_id, title, context_label, started_at, ended_at,
// duration_seconds, category_id, platform_id, platform_attributions,
// idea_title_snapshot, target_title_snapshot, note, source), one SELECT per table in
// the order task, routine, category, creator platform, creator. Each is a plain SELECT,
// so conditions on its columns reach the table's own indexes.
const std::vector<QString> &timerHistoryArms();
// The SELECT that lists records of that type.
const QString &timerHistoryArmFor(TimerRecordType type);

// A history row (or a trash payload read as one) as an entry: a missing title reads
// "Silinmiş öğe", missing texts empty, missing attributions "[]"; the instants in local time.
TimerHistoryEntry timerHistoryEntryFromRow(const SqlRow &row);

// The trash payload: the 17 columns in their order, instants as UTC text, the
// attributions as their JSON text.
Json timerHistoryEntryToJson(const TimerHistoryEntry &entry);
// A `timer_entry_trash` row with its payload read back like a history row.
TimerTrashEntry timerTrashEntryFromRow(const SqlRow &row);

} // namespace orvel
