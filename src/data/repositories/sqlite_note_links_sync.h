#pragma once

#include "core/database/sqlite/sql_connection.h"
#include "domain/sync/note_link_wire.h"

namespace orvel {

// Where note_links meets the sync wire, under the same terms as SqliteNotesSyncAdapter:
// inside the apply store's transaction, no outbox row, a repeated change harmless.
class SqliteNoteLinksSyncAdapter {
public:
    // Stores the incoming link; its note and target must be stored already (a target
    // marked deleted counts), and a stored link under its id must join the same.
    static void apply(SqlConnection &transaction, const NoteLinkWire &wire);
    // Removes the link; one that does not exist is no error. FormatError "Geçersiz not
    // bağlantısı kimliği." for an id that is not "note-link:" and 64 lowercase hex digits.
    static void deleteLink(SqlConnection &transaction, const QString &linkId);
    // A note_links row as its wire; FormatError "Geçersiz not bağlantısı kaydı." for a row
    // with a broken identity or target.
    static NoteLinkWire fromRow(const SqlRow &row);
};

} // namespace orvel
