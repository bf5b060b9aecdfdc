#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// Whether an edit of an occurrence applies to that occurrence alone or to it and all later ones.
enum class RecurrenceOverrideScope { single, future };

template <>
struct EnumTable<RecurrenceOverrideScope> {
    static constexpr EnumEntry<RecurrenceOverrideScope> entries[] = {
        {RecurrenceOverrideScope::single, u"single"},
        {RecurrenceOverrideScope::future, u"future"},
    };
};

} // namespace orvel
