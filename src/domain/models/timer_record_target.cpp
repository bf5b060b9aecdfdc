/*
 * Gives a target its identity text, such as "task:7".
 */
#include "domain/models/timer_record_target.h"

#include "domain/models/timer_history_entry.h"

namespace orvel {

QString TimerRecordTarget::identity() const
{
    return timerRecordIdentity(type, id);
}

} // namespace orvel
