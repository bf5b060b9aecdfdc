#pragma once

#include "domain/models/timer_record_target.h"

#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// What a timer and the manual time records can run on: open tasks (routine tasks
// included), live routines and categories, open content ideas and their open to-do
// blocks, and every creator platform. Stateless; each call runs on the executor it is
// given (the read connection or the caller's open transaction), so a writer can resolve
// inside its own transaction.
class SqliteTimerTargetResolver {
public:
    // All targets by type text, then title (ASCII letters without case).
    std::vector<TimerRecordTarget> list(SqlConnection &executor) const;
    // The target of that type and id, or nothing when it is gone or closed.
    std::optional<TimerRecordTarget> resolve(SqlConnection &executor, qint64 id, TimerRecordType type) const;
    // The resolved target, or the state error that names the type ("Seçilen görev artık ...").
    TimerRecordTarget requireVisible(SqlConnection &executor, qint64 id, TimerRecordType type) const;
};

} // namespace orvel
