#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What a creator time entry was tracked on: a content idea or one of its blocks.
enum class CreatorTimeTarget { idea, task };

template <>
struct EnumTable<CreatorTimeTarget> {
    static constexpr EnumEntry<CreatorTimeTarget> entries[] = {
        {CreatorTimeTarget::idea, u"idea"},
        {CreatorTimeTarget::task, u"task"},
    };
};

} // namespace orvel
