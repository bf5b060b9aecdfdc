#pragma once

#include "core/utils/json.h"
#include "domain/document/text_document_content.h"
#include "domain/models/note_link.h"
#include "domain/models/notes/note_document.h"
#include "domain/models/notes/note_folder.h"
#include "domain/models/notes/note_list_page.h"
#include "domain/models/notes/note_revision_preview.h"
#include "domain/models/notes/note_revision_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "domain/repositories/notes_draft_store.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The notes: folders, notes with their content, and the revisions kept before every
// change. Every operation but bind names a binding and fails, writing nothing, once that
// binding no longer matches the store, the database file or the sync account. Every
// change names the state it expects and fails with "Not başka bir yerde değişti.
// Yeniden açın." when the stored state differs.
class NotesStorePort : public NotesDraftStore {
public:
    virtual NotesStoreSession bind() = 0;
    virtual void validateBinding(const NotesStoreSession &binding) = 0;
    virtual NoteDocument open(const NotesStoreSession &binding, const QString &noteId) = 0;

    virtual NoteFolder createFolder(const NotesStoreSession &binding, const QString &name,
                                    const std::optional<QString> &parentId) = 0;
    // Renames or moves `folder` (as loaded); `trashed` true trashes it (it must be empty),
    // false restores it, none keeps its trash state.
    virtual NoteFolder updateFolder(const NotesStoreSession &binding, const NoteFolder &folder, const QString &name,
                                    const std::optional<QString> &parentId,
                                    std::optional<bool> trashed = std::nullopt) = 0;
    // The live folders right under `parentId` (none: the root), by name; with `trashed`, every
    // trashed folder wherever it lies.
    virtual std::vector<NoteFolder> listFolders(const NotesStoreSession &binding,
                                                const std::optional<QString> &parentId, bool trashed = false) = 0;

    virtual NoteDocument createDocument(const NotesStoreSession &binding, const TextDocumentContent &content,
                                        const std::optional<QString> &folderId, const QString &title) = 0;
    // A new note with the content of `summary`'s note under fresh ids.
    virtual NoteDocument duplicate(const NotesStoreSession &binding, const NoteSummary &summary,
                                   const std::optional<QString> &folderId, const QString &title) = 0;
    virtual NoteDocument setTrashed(const NotesStoreSession &binding, const NoteSummary &summary, bool trashed) = 0;
    virtual NoteDocument updateMetadata(const NotesStoreSession &binding, const NoteSummary &summary,
                                        const std::optional<QString> &folderId, const QString &title) = 0;
    // A folder's live notes, with `trashed` the trashed notes of every folder, or with a
    // non-blank query the matching notes of every folder with an excerpt of the match; newest
    // first, `limit` (1 to 200) at a time after `after`.
    virtual NoteListPage listDocuments(const NotesStoreSession &binding, const std::optional<QString> &folderId,
                                       qint64 limit, const QString &query, bool trashed,
                                       const std::optional<NoteListCursor> &after = std::nullopt) = 0;

    // Writes the content and gives the note with exactly that content at the next revision.
    virtual NoteDocument saveContent(const NotesStoreSession &binding, const NoteSummary &summary,
                                     const TextDocumentContent &content) = 0;

    // The note's revisions, newest source revision first, `limit` (1 to 200) at a time
    // before the cursor (`beforeId` needs `beforeRevision`).
    virtual std::vector<NoteRevisionSummary> listRevisions(const NotesStoreSession &binding, const QString &noteId,
                                                           const std::optional<QString> &beforeId,
                                                           std::optional<qint64> beforeRevision, qint64 limit) = 0;
    virtual NoteRevisionPreview readRevision(const NotesStoreSession &binding, const QString &noteId,
                                             const QString &revisionId) = 0;
    // Puts the previewed title and content back into the note, keeping the note's present
    // state as a revision first.
    virtual NoteDocument restoreRevision(const NotesStoreSession &binding, const NoteSummary &summary,
                                         const NoteRevisionPreview &preview) = 0;

    // Text that no longer belongs to an open note, newest first, `limit` (1 to 200) after a
    // cursor of a time and an id (both or neither): revisions whose note is gone (under any
    // account), and the binding account's unacknowledged drafts of every note.
    virtual std::vector<NoteRevisionSummary> listOrphanRevisions(const NotesStoreSession &binding,
                                                                 const std::optional<Instant> &beforeCreatedAt,
                                                                 const std::optional<QString> &beforeId,
                                                                 qint64 limit) = 0;
    virtual std::vector<NoteDraftSummary> listRecoverableDrafts(const NotesStoreSession &binding,
                                                                const std::optional<QString> &beforeId,
                                                                const std::optional<Instant> &beforeUpdatedAt,
                                                                qint64 limit) = 0;
    // A new note at the root with the previewed revision's content under fresh ids; the
    // revision stays.
    virtual NoteDocument copyRevision(const NotesStoreSession &binding, const NoteRevisionPreview &preview,
                                      const QString &title) = 0;

    // Where the reader of a note was: a position object of version 1 with its active column
    // and per column the top, base and extent anchors, the fraction within the row and the
    // affinity. Kept per sync account and note; read back only for the very note it was
    // written for while it is out of the trash, and as none when missing or damaged.
    virtual void writeViewPosition(const NotesStoreSession &binding, const NoteSummary &note,
                                   const Json &position) = 0;
    virtual std::optional<Json> readViewPosition(const NotesStoreSession &binding, const NoteSummary &note) = 0;

    // Links from notes to categories and content ideas. The target of a local row id (none
    // for a row without sync id or marked deleted); a page of 30 targets of one kind by title
    // with whether the note links to each (live targets and those already linked); the
    // changes of the links dialog, all or nothing; the notes linked to a target, newest first.
    virtual std::optional<NoteLinkTarget> linkTargetForLocalId(const NotesStoreSession &binding, NoteLinkKind kind,
                                                               qint64 localId) = 0;
    virtual NoteLinkPage listLinkTargets(const NotesStoreSession &binding, const NoteSummary &note,
                                         NoteLinkKind kind, bool linkedOnly, const QString &search,
                                         const std::optional<NoteLinkCursor> &after = std::nullopt) = 0;
    virtual void applyLinkChanges(const NotesStoreSession &binding, const NoteLinkChanges &changes,
                                  const NoteSummary &note) = 0;
    virtual NoteListPage listLinkedNotes(const NotesStoreSession &binding, const NoteLinkTarget &target,
                                         const std::optional<NoteListCursor> &after = std::nullopt) = 0;
};

} // namespace orvel
