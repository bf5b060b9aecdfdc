#pragma once

#include "domain/models/notes/notes_store_session.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

class NotesStorePort;

// A folder a note or folder can move into, labelled with its path from the top ("A / B").
struct NotesFolderDestination {
    QString folderId;
    QString label;
    bool operator==(const NotesFolderDestination &) const = default;
};

// The value that stands for the top level of the archive inside the destination dialog.
QString notesRootDestination();
// None (the top level) for the root value, any other value unchanged.
std::optional<QString> decodeNotesDestination(const QString &chosen);

// Every live folder breadth first (the top level's by name, then the first one's subfolders,
// and so on), leaving out `excludeSubtreeRoot` and all below it. Stops with an empty list as
// soon as `stillWanted` turns false between reads.
std::vector<NotesFolderDestination> loadNotesFolderDestinations(NotesStorePort &store,
                                                                const NotesStoreSession &binding,
                                                                const std::optional<QString> &excludeSubtreeRoot,
                                                                const std::function<bool()> &stillWanted);

// "Hedef klasörü seçin": "Arşiv kökü" and the destinations, starting at `current` (a folder id
// or the root value); `onResult` gets the selection on "Taşı", none otherwise.
void showNotesFolderDestinationDialog(QWidget *context, const std::vector<NotesFolderDestination> &destinations,
                                      const QString &current, std::function<void(std::optional<QString>)> onResult);

} // namespace orvel
