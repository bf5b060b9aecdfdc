#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/document/text_document_content.h"
#include "domain/models/notes/notes_store_session.h"

#include <QString>

namespace orvel {

class SqliteNotesStore;

// One opening of a note for editing, under the binding it was opened with. Copies name the
// same draft session; only the notes store makes one.
class NoteDraftSession {
public:
    const NotesStoreSession &session() const { return _session; }
    const QString &draftId() const { return _draftId; }
    const QString &documentId() const { return _documentId; }
    // Whether both come from the same opening, whatever their values.
    bool isSameSession(const NoteDraftSession &other) const { return _token == other._token; }

private:
    friend class SqliteNotesStore;
    NoteDraftSession(NotesStoreSession session, QString draftId, QString documentId, quint64 token)
        : _session(std::move(session)), _draftId(std::move(draftId)), _documentId(std::move(documentId)),
          _token(token)
    {
    }

    NotesStoreSession _session;
    QString _draftId;
    QString _documentId;
    quint64 _token;
};

// What one draft write stored: its draft session, sequence and content fingerprint.
struct NoteDraftReceipt {
    NoteDraftSession draftSession;
    qint64 sequence;
    QString fingerprint;
};

struct NoteDraftSummary {
    QString id;
    QString documentId;
    QString title;
    qint64 baseRevision;
    Instant updatedAt;

    // From a local_note_drafts row with id, document_id, title, base_revision and updated_at.
    static NoteDraftSummary fromDatabaseMap(const SqlRow &row);
};

struct NoteDraftPreview {
    NoteDraftSummary summary;
    TextDocumentContent content;
    qint64 sequence;
    QString fingerprint; // as stored; the content hashes to it

    // Whether both show the same written state of one draft.
    bool matches(const NoteDraftPreview &other) const
    {
        return sequence == other.sequence && fingerprint == other.fingerprint
               && summary.baseRevision == other.summary.baseRevision && summary.title == other.summary.title;
    }
};

} // namespace orvel
