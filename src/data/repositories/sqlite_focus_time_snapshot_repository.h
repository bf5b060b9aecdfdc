#pragma once

#include "core/utils/clock.h"
#include "domain/models/focus/focus_time_snapshot.h"

namespace orvel {

class AppDatabase;

// The focus statistics of the focus views, read from the projection tables that the
// schema's triggers keep in step with every time record (so the cost follows the number
// of tasks, routine groups, categories and tracked days, not of records), plus today's
// raw records. All statements run inside one read action, one after another; they are not
// one transaction. The clock gives today, the week (from Monday) and the month.
class SqliteFocusTimeSnapshotRepository {
public:
    explicit SqliteFocusTimeSnapshotRepository(AppDatabase &database, Clock clock = systemClock);

    // With `creatorEnabled` false, creator time counts in no day total and the creator
    // platform records are not read.
    FocusTimeSnapshot load(bool creatorEnabled);

private:
    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
