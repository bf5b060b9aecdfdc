#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// How a filter set matches: every value, any value or none of them.
enum class FilterSetMode { all, any, none };

// Sent by the value's name.
template <>
struct EnumTable<FilterSetMode> {
    static constexpr EnumEntry<FilterSetMode> entries[] = {
        {FilterSetMode::all, u"all"},
        {FilterSetMode::any, u"any"},
        {FilterSetMode::none, u"none"},
    };
};

} // namespace orvel
