#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// The kind of rule of a recurring task series.
enum class RecurrenceFrequency { daily, weekly, monthly, selectedWeekdays };

// The storage and sync codes.
template <>
struct EnumTable<RecurrenceFrequency> {
    static constexpr EnumEntry<RecurrenceFrequency> entries[] = {
        {RecurrenceFrequency::daily, u"daily"},
        {RecurrenceFrequency::weekly, u"weekly"},
        {RecurrenceFrequency::monthly, u"monthly"},
        {RecurrenceFrequency::selectedWeekdays, u"selected_weekdays"},
    };
};

// "RecurrenceFrequency." followed by the value's name, as validation messages show it.
QString recurrenceFrequencyText(RecurrenceFrequency frequency);

} // namespace orvel
