#pragma once

#include "domain/models/notes/note_draft.h"
#include "domain/models/notes/note_revision_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "features/notes/notes_paged_entries.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace orvel {

class NotesStorePort;

// What the history picker answers: an unacknowledged recovery draft or a kept revision.
using NotesHistoryChoice = std::variant<NoteDraftSummary, NoteRevisionSummary>;

// "Sürüm geçmişi": the note's recovery drafts and its revisions, newest first, 30 at a time.
// It changes nothing; it answers the entry picked. While `available` says no (the note changed
// under the command that opened it) it shows only a notice and nothing in it reacts.
class NotesHistoryPicker final : public QDialog {
public:
    static constexpr qint64 kPageSize = 30;
    static constexpr int kKeyRole = Qt::UserRole + 1;

    NotesHistoryPicker(QWidget *root, std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                       QString noteId, std::function<bool()> available,
                       std::function<void(NotesHistoryChoice)> choose);

    // The caller's `available` answer may have changed: show the notice once it says no.
    void availabilityChanged();

private:
    template <class Entry>
    struct Page : NotesPagedEntries<Entry> {
        std::optional<QString> error;
    };

    bool _available() const { return _availableNow && _isAvailable(); }
    void _loadDrafts();
    void _loadRevisions();
    void _render();
    void _activate(QListWidgetItem *item);

    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    QString _noteId;
    std::function<bool()> _isAvailable;
    std::function<void(NotesHistoryChoice)> _choose;
    bool _availableNow = true;
    Page<NoteDraftSummary> _drafts;
    Page<NoteRevisionSummary> _revisions;
    QStackedWidget *_stack;
    QListWidget *_list;
    QPushButton *_close;
};

// Opens the picker over the window of `context`; `onResult` gets the entry picked, or none when
// it closed otherwise.
NotesHistoryPicker *showNotesHistoryPicker(QWidget *context, std::shared_ptr<NotesStorePort> store,
                                           NotesStoreSession binding, QString noteId,
                                           std::function<bool()> available,
                                           std::function<void(std::optional<NotesHistoryChoice>)> onResult);

} // namespace orvel
