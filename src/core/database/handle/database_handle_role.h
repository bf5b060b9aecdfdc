/*
 * Names the roles a connection can have and pairs each with the text that stands for it in
 * messages.
 */
#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What a connection of AppDatabase is for; it only labels failures.
enum class DatabaseHandleRole { primary, read, incoming, verifier, migration, candidate, previous, recovery };

// The rows are written by hand, so a role added to the enum needs its own row here.
template <>
struct EnumTable<DatabaseHandleRole> {
    static constexpr EnumEntry<DatabaseHandleRole> entries[] = {
        {DatabaseHandleRole::primary, u"primary"},
        {DatabaseHandleRole::read, u"read"},
        {DatabaseHandleRole::incoming, u"incoming"},
        {DatabaseHandleRole::verifier, u"verifier"},
        {DatabaseHandleRole::migration, u"migration"},
        {DatabaseHandleRole::candidate, u"candidate"},
        {DatabaseHandleRole::previous, u"previous"},
        {DatabaseHandleRole::recovery, u"recovery"},
    };
};

} // namespace orvel
