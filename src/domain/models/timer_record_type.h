#pragma once

#include "domain/models/timer_target_type.h"

#include <QString>

namespace orvel {

// The kind of a timer record is the kind of target it was timed on: it names the table the
// record lives in.
using TimerRecordType = TimerTargetType;

// The table that holds the records of that type.
QString timerRecordTable(TimerRecordType type);

} // namespace orvel
