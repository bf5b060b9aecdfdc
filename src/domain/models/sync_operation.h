#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What a synchronised change does to its entity; the code is its wire and database text.
enum class SyncOperation { upsert, remove };

template <>
struct EnumTable<SyncOperation> {
    static constexpr EnumEntry<SyncOperation> entries[] = {
        {SyncOperation::upsert, u"upsert"},
        {SyncOperation::remove, u"delete"},
    };
};

} // namespace orvel
