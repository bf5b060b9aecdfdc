#pragma once

#include <QString>

namespace orvel {

// The kind of rule of a recurring task series.
enum class RecurrenceFrequency { daily, weekly, monthly, selectedWeekdays };

// "RecurrenceFrequency." followed by the value's name, as validation messages show it.
QString recurrenceFrequencyText(RecurrenceFrequency frequency);

// The storage and sync code: "daily", "weekly", "monthly", "selected_weekdays".
QString recurrenceFrequencyCode(RecurrenceFrequency frequency);

} // namespace orvel
