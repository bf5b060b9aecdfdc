#pragma once

#include "domain/models/notes/note_document.h"
#include "domain/models/notes/note_draft.h"

#include <optional>
#include <vector>

namespace orvel {

// Crash drafts of open notes: one row per draft session, rewritten by every write of that
// session, never sent by sync and seen only under the account it was written under.
// Every mismatch with the stored state fails with "Not başka bir yerde değişti. Yeniden
// açın." and writes nothing.
class NotesDraftStore {
public:
    virtual ~NotesDraftStore() = default;

    // A new draft session for the loaded `note`, which must still be stored as loaded and
    // not be in the trash. Writes nothing.
    virtual NoteDraftSession bindDraft(const NotesStoreSession &binding, const NoteSummary &note) = 0;
    // Stores the staged state under `sequence` (above 0, never below the stored one); the
    // same sequence with the same state again writes nothing.
    virtual NoteDraftReceipt writeDraft(const NoteDraftSession &draft, const NoteSummary &note,
                                        const TextDocumentContent &content, qint64 sequence) = 0;
    // Marks the written draft as saved when `saved` is the note as stored and holds the
    // receipt's content; false, writing nothing, otherwise.
    virtual bool acknowledgeDraft(const NoteDraftSession &draft, const NoteDraftReceipt &receipt,
                                  const NoteDocument &saved) = 0;
    // The note's unacknowledged drafts, newest first, `limit` (1 to 200) after the cursor
    // (both parts or neither).
    virtual std::vector<NoteDraftSummary> listDrafts(const NotesStoreSession &binding, const QString &noteId,
                                                     qint64 limit, const std::optional<QString> &beforeId = std::nullopt,
                                                     const std::optional<Instant> &beforeUpdatedAt = std::nullopt) = 0;
    virtual NoteDraftPreview readDraft(const NotesStoreSession &binding, const QString &noteId,
                                       const QString &draftId) = 0;
    // Puts the draft's title and content into the note (keeping its state as a revision)
    // and acknowledges the draft.
    virtual NoteDocument restoreDraft(const NotesStoreSession &binding, const NoteSummary &note,
                                      const NoteDraftPreview &preview) = 0;
    // A new note at the root with the draft's content under fresh ids; the draft stays.
    virtual NoteDocument copyDraft(const NotesStoreSession &binding, const NoteDraftPreview &preview,
                                   const QString &title) = 0;
};

} // namespace orvel
