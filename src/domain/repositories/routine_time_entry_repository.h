#pragma once

#include "core/utils/instant.h"
#include "domain/models/routine_time_entry.h"

#include <vector>

namespace orvel {

// The time records of routines; they are written by the timer and the timer history.
class RoutineTimeEntryRepository {
public:
    virtual ~RoutineTimeEntryRepository() = default;

    // The records that overlap start..end, newest first.
    virtual std::vector<RoutineTimeEntry> listBetween(const Instant &start, const Instant &end) = 0;
    // Deleting a missing record is no error.
    virtual void deleteEntry(qint64 entryId) = 0;
};

} // namespace orvel
