#pragma once

#include "domain/document/text_document_content.h"
#include "domain/models/notes/note_document.h"
#include "domain/models/notes/note_folder.h"
#include "domain/models/notes/note_list_page.h"
#include "domain/models/notes/note_revision_preview.h"
#include "domain/models/notes/note_revision_summary.h"
#include "domain/models/notes/notes_store_session.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The notes: folders, notes with their content, and the revisions kept before every
// change. Every operation but bind names a binding and fails, writing nothing, once that
// binding no longer matches the store, the database file or the sync account. Every
// change names the state it expects and fails with "Not başka bir yerde değişti.
// Yeniden açın." when the stored state differs.
class NotesStorePort {
public:
    virtual ~NotesStorePort() = default;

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
    // The folders right under `parentId` (none: the root), in or out of the trash, by name.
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
    // A folder's notes, or with a non-blank query the matching notes of every folder with
    // an excerpt of the match; newest first, `limit` (1 to 200) at a time after `after`.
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
};

} // namespace orvel
