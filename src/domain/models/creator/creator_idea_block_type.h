#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// A block of an idea's document: running text or a to-do item.
enum class CreatorIdeaBlockType { paragraph, todo };

template <>
struct EnumTable<CreatorIdeaBlockType> {
    static constexpr EnumEntry<CreatorIdeaBlockType> entries[] = {
        {CreatorIdeaBlockType::paragraph, u"paragraph"},
        {CreatorIdeaBlockType::todo, u"todo"},
    };
};

} // namespace orvel
