#include "domain/recurrence/recurrence_frequency.h"

namespace orvel {
namespace {

QString frequencyName(RecurrenceFrequency frequency)
{
    switch (frequency) {
    case RecurrenceFrequency::daily: return QStringLiteral("daily");
    case RecurrenceFrequency::weekly: return QStringLiteral("weekly");
    case RecurrenceFrequency::monthly: return QStringLiteral("monthly");
    case RecurrenceFrequency::selectedWeekdays: return QStringLiteral("selectedWeekdays");
    }
    return QStringLiteral("daily");
}

} // namespace

QString recurrenceFrequencyText(RecurrenceFrequency frequency)
{
    return QStringLiteral("RecurrenceFrequency.") + frequencyName(frequency);
}

QString recurrenceFrequencyCode(RecurrenceFrequency frequency)
{
    return frequency == RecurrenceFrequency::selectedWeekdays ? QStringLiteral("selected_weekdays")
                                                              : frequencyName(frequency);
}

} // namespace orvel
