/*
 * Opens a note as a workspace page after checking that the calling widget still exists and that
 * the store and binding are the current ones, both before and after the store validates the
 * binding. The same check runs once more in the closing callback, before the data revision is
 * raised.
 */
#include "features/notes/open_note_document.h"

#include "features/notes/note_document_route_host.h"
#include "providers/container/provider_container.h"
#include "providers/notes/notes_providers.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_route_keys.h"

#include <QPointer>

namespace orvel {

void openNoteDocument(QWidget *context, const ProviderContainer &container, const NoteSummary &note,
                      const NotesStoreSession &binding, const std::shared_ptr<NotesStorePort> &store,
                      NoteDocumentPageOptions options)
{
    const QPointer<QWidget> caller(context);
    const auto current = [caller, &container, store, binding] {
        // The widget is tested first: once it is gone, the check ends without touching the
        // container, which is held only by reference.
        if (!caller || container.read(notesStoreProvider) != store)
            return false;
        const AsyncValue<NotesStoreSession> bound = container.read(notesBindingProvider);
        return bound.hasValue() && bound.value() == binding;
    };
    if (!current())
        return;
    try {
        store->validateBinding(binding);
    } catch (...) {
        return;
    }
    // Checked again because the state may have changed during the store call.
    if (!current())
        return;
    const QString noteId = note.id();
    openWorkspacePage(
        context,
        [&container, noteId, options = std::move(options)]() -> QWidget * {
            return new NoteDocumentRouteHost(container, noteId, options);
        },
        noteRouteKey(noteId), [&container, current](std::exception_ptr) {
            if (current())
                container.ref().bump(notesDataRevisionProvider);
        });
}

} // namespace orvel
