/*
 * Pairs each reason for keeping a note's state with the text code stored for it, so that generic
 * enum code can translate both ways.
 */
#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// Why a note's state was kept as a revision.
enum class NoteRevisionReason {
    beforeEdit,
    beforeTrash,
    beforeRestore,
    beforeHistoryRestore,
    beforeDraftRestore,
    beforeSync,
    beforeSyncDelete,
    syncIncomingNotApplied,
};

// Stored by the value's name.
template <>
struct EnumTable<NoteRevisionReason> {
    // Stored rows hold these texts, so changing one would leave existing rows with a code that no
    // longer matches. A new enumerator needs its own entry here.
    static constexpr EnumEntry<NoteRevisionReason> entries[] = {
        {NoteRevisionReason::beforeEdit, u"beforeEdit"},
        {NoteRevisionReason::beforeTrash, u"beforeTrash"},
        {NoteRevisionReason::beforeRestore, u"beforeRestore"},
        {NoteRevisionReason::beforeHistoryRestore, u"beforeHistoryRestore"},
        {NoteRevisionReason::beforeDraftRestore, u"beforeDraftRestore"},
        {NoteRevisionReason::beforeSync, u"beforeSync"},
        {NoteRevisionReason::beforeSyncDelete, u"beforeSyncDelete"},
        {NoteRevisionReason::syncIncomingNotApplied, u"syncIncomingNotApplied"},
    };
};

} // namespace orvel
