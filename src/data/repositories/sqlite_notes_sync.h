#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "domain/models/notes/note_document.h"
#include "domain/sync/note_document_wire.h"
#include "domain/models/notes/note_revision_reason.h"
#include "domain/sync/note_folder_wire.h"

namespace orvel {

// Where the notes tables meet the sync wire. The sync apply store calls these inside its
// own transaction while the outbox triggers are off: they never commit, lock or check a
// binding, write no outbox row, and write nothing when the incoming state equals the
// stored one. Before a remote state replaces or deletes a local note, the local state is
// kept as a revision, and so is an incoming state that is not applied.
class SqliteNotesSyncAdapter {
public:
    // The note's sync wire form, parsed strictly: a note that breaks a wire rule or whose
    // payload passes the notes budget fails with the wire's FormatError. Every local write
    // of a note checks its future state through it.
    static NoteDocumentWire documentWire(const NoteDocument &document);

    static void applyFolder(SqlConnection &transaction, const NoteFolderWire &wire);
    static NoteFolderWire readFolder(SqlConnection &transaction, const QString &folderId);
    static void applyDocument(SqlConnection &transaction, const NoteDocumentWire &wire);
    static void deleteDocument(SqlConnection &transaction, const QString &noteSyncId);
    static void retainUnappliedDocument(SqlConnection &transaction, const NoteDocumentWire &wire);

private:
    static void _checkpoint(SqlConnection &transaction, const NoteDocumentWire &wire, qint64 sourceRevision,
                            NoteRevisionReason reason);
};

} // namespace orvel
