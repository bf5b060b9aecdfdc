#pragma once

#include "domain/models/notes/note_summary.h"
#include "domain/models/notes/notes_store_session.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvel {

class NotesStorePort;

// The notes section's list: the newest notes of the top level and "Yeni not", which creates an
// empty one-column note and opens it. Every read and write names the binding it was given.
class NotesNoteList final : public QWidget {
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kPageSize = 50;

    NotesNoteList(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                  std::function<void(const NoteSummary &)> onOpenNote, QWidget *parent = nullptr);
    ~NotesNoteList() override;

    // Reads the notes again (the notes data revision rose).
    void reload();

private:
    void _create();

    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    std::function<void(const NoteSummary &)> _onOpenNote;
    std::vector<NoteSummary> _notes;
    QPushButton *_createButton;
    QListWidget *_list;
    QLabel *_empty;
    QLabel *_error;
};

} // namespace orvel
