#pragma once

#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "application/routines/routine_command_invalidator.h"
#include "domain/repositories/routine_repository.h"
#include "domain/repositories/routine_time_entry_repository.h"

#include <optional>

namespace orvel {

// The one entry point through which screens change routines, their completions and their
// time records. Each operation checks its arguments without reading the database, runs one
// store operation, refreshes the routine views and reports its usage event; it never throws.
class RoutineCommands {
public:
    RoutineCommands(RoutineRepository &routines, RoutineTimeEntryRepository &timeEntries,
                    RoutineCommandInvalidator &invalidator, UsageTelemetryCallback usageTelemetry = {});

    CommandResult<Routine> create(const Routine &routine);
    // `opened` is the routine as the screen read it: only what the edit changed from it is
    // written over the routine as stored now.
    CommandResult<void> update(const Routine &routine, const Routine &opened);
    CommandResult<void> deleteRoutine(qint64 routineId);
    CommandResult<void> deleteTimeEntry(qint64 entryId);
    // Adds a completion on the day with `increment`, else takes the newest one back.
    CommandResult<void> changeCompletion(qint64 routineId, const Instant &day, bool increment);

private:
    static std::optional<ApplicationFailure> _validateRoutine(const Routine &routine, bool requireId);
    static std::optional<ApplicationFailure> _invalidId(qint64 id);
    // Refreshes the routine views, then reports `usageEvent` unless it is empty.
    void _refresh(const QString &usageEvent = {}) const;
    void _report(const QString &usageEvent) const;

    RoutineRepository &_routines;
    RoutineTimeEntryRepository &_timeEntries;
    RoutineCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
