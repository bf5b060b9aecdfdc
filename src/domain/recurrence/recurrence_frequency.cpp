#include "domain/recurrence/recurrence_frequency.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString recurrenceFrequencyText(RecurrenceFrequency frequency)
{
    // The value's name differs from its code only for the selected weekdays.
    const QString name =
        frequency == RecurrenceFrequency::selectedWeekdays ? u"selectedWeekdays"_s : toCode(frequency);
    return u"RecurrenceFrequency."_s + name;
}

} // namespace orvel
