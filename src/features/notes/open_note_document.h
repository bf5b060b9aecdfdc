#pragma once

#include "domain/models/notes/note_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "features/notes/note_document_page.h"

#include <functional>
#include <memory>

class QWidget;

namespace orvel {

class NotesStorePort;
class ProviderContainer;

// Opens the note in a workspace tab under "note:" and its id, or selects the tab that shows it,
// as long as `store` and `binding` are still the current ones and the binding validates; else
// nothing happens. Once the page has closed (at once when a tab was selected) and the open is
// still current, the notes data revision rises so that the lists show new titles and times.
// An error of opening the page itself reaches the caller.
void openNoteDocument(QWidget *context, const ProviderContainer &container, const NoteSummary &note,
                      const NotesStoreSession &binding, const std::shared_ptr<NotesStorePort> &store,
                      NoteDocumentPageOptions options = {});

} // namespace orvel
