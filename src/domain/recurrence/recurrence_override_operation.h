#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What an override row records for its day and scope: an edit, a skipped day or the end
// of the series.
enum class RecurrenceOverrideOperation { update, skip, stop };

template <>
struct EnumTable<RecurrenceOverrideOperation> {
    static constexpr EnumEntry<RecurrenceOverrideOperation> entries[] = {
        {RecurrenceOverrideOperation::update, u"update"},
        {RecurrenceOverrideOperation::skip, u"skip"},
        {RecurrenceOverrideOperation::stop, u"stop"},
    };
};

} // namespace orvel
