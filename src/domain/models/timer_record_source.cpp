/*
 * Translates a record's source between enum, stored code and Turkish label. Reading searches with
 * databaseValue, so a code is spelled in one place.
 */
#include "domain/models/timer_record_source.h"

using namespace Qt::StringLiterals;

namespace orvel {

TimerRecordSource TimerRecordSourceLabel::fromDatabaseValue(const std::optional<QString> &value)
{
    // A record without a stored source counts as timed by the timer.
    if (!value)
        return TimerRecordSource::timer;
    // A new source must be added to this list as well as to both switches, or its stored code
    // would read back as timer.
    for (TimerRecordSource source : {TimerRecordSource::timer, TimerRecordSource::manual, TimerRecordSource::edited,
                                     TimerRecordSource::restored})
        if (*value == databaseValue(source))
            return source;
    return TimerRecordSource::timer;
}

QString TimerRecordSourceLabel::databaseValue(TimerRecordSource source)
{
    switch (source) {
    case TimerRecordSource::timer: return u"timer"_s;
    case TimerRecordSource::manual: return u"manual"_s;
    case TimerRecordSource::edited: return u"edited"_s;
    case TimerRecordSource::restored: return u"restored"_s;
    }
    // Reached only by a value outside the four enumerators.
    return u"timer"_s;
}

QString TimerRecordSourceLabel::label(TimerRecordSource source)
{
    switch (source) {
    case TimerRecordSource::timer: return u"Kronometre"_s;
    case TimerRecordSource::manual: return u"Manuel"_s;
    case TimerRecordSource::edited: return u"Düzenlendi"_s;
    case TimerRecordSource::restored: return u"Geri yüklendi"_s;
    }
    return u"Kronometre"_s;
}

} // namespace orvel
