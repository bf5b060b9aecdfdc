#pragma once

#include "domain/models/enum_names.h"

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

inline const EnumNames<NoteRevisionReason, 8> kNoteRevisionReasonCodes{{
    {NoteRevisionReason::beforeEdit, QStringLiteral("beforeEdit")},
    {NoteRevisionReason::beforeTrash, QStringLiteral("beforeTrash")},
    {NoteRevisionReason::beforeRestore, QStringLiteral("beforeRestore")},
    {NoteRevisionReason::beforeHistoryRestore, QStringLiteral("beforeHistoryRestore")},
    {NoteRevisionReason::beforeDraftRestore, QStringLiteral("beforeDraftRestore")},
    {NoteRevisionReason::beforeSync, QStringLiteral("beforeSync")},
    {NoteRevisionReason::beforeSyncDelete, QStringLiteral("beforeSyncDelete")},
    {NoteRevisionReason::syncIncomingNotApplied, QStringLiteral("syncIncomingNotApplied")},
}};

} // namespace orvel
