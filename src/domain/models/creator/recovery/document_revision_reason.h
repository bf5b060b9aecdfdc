#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// Why a creator document revision was stored; stored by name.
enum class DocumentRevisionReason { checkpoint, beforeRestore, conflict, beforeDelete };

template <>
struct EnumTable<DocumentRevisionReason> {
    static constexpr EnumEntry<DocumentRevisionReason> entries[] = {
        {DocumentRevisionReason::checkpoint, u"checkpoint"},
        {DocumentRevisionReason::beforeRestore, u"beforeRestore"},
        {DocumentRevisionReason::conflict, u"conflict"},
        {DocumentRevisionReason::beforeDelete, u"beforeDelete"},
    };
};

} // namespace orvel
