#pragma once

#include "domain/models/notes/note_draft.h"
#include "domain/models/notes/note_revision_preview.h"
#include "domain/models/notes/note_revision_summary.h"
#include "domain/models/notes/note_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "features/notes/notes_paged_entries.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orvel {

class NotesStorePort;

// The label of a stored revision reason; the sync reasons and unknown codes are "Saklı sürüm".
QString notesRevisionReasonLabel(const QString &code);

// "Kurtarılabilir kayıtlar": the unacknowledged crash drafts of the binding's account over all
// notes, and the kept revisions of notes that no longer exist, each on its tab, newest first and
// 30 at a time. An entry opens into a read-only preview from which "Ayrı not oluştur" copies it
// into a new note at the archive's root; the entry itself is never changed. Once the opener's
// binding is no longer the one the dialog was opened for it empties and closes without a result.
class NotesRecoveryDialog final : public QDialog {
public:
    static constexpr qint64 kPageSize = 30;
    static constexpr int kKeyRole = Qt::UserRole + 1;

    NotesRecoveryDialog(QWidget *root, std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                        std::function<bool()> isBindingCurrent, std::function<void(NoteSummary)> created);

    // The opener's binding may have changed: the dialog retires when its predicate says no.
    void bindingChanged();

private:
    template <class Entry>
    struct List : NotesPagedEntries<Entry> {
        bool loaded = false;
        bool failed = false;
    };

    bool _isCurrent() const { return !_retired && _isBindingCurrent(); }
    void _loadDrafts(bool reset);
    void _loadRevisions(bool reset);
    template <class Entry, class Read>
    void _load(List<Entry> &list, bool reset, Read read);
    void _selectTab(int index);
    void _open(QListWidgetItem *item);
    void _backToList();
    void _copy();
    void _retire();
    void _render();
    template <class Entry>
    void _renderList(const List<Entry> &list, int index);

    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    std::function<bool()> _isBindingCurrent;
    std::function<void(NoteSummary)> _created;
    bool _retired = false;
    List<NoteDraftSummary> _drafts;
    List<NoteRevisionSummary> _revisions;
    std::optional<NoteDraftPreview> _draftPreview;
    std::optional<NoteRevisionPreview> _revisionPreview;
    bool _selected = false;
    std::optional<QString> _detailError;

    QToolButton *_back;
    QStackedWidget *_pages;
    QTabBar *_tabs;
    QStackedWidget *_tabPages;
    QStackedWidget *_listStates[2];
    QListWidget *_lists[2];
    QPushButton *_footers[2];
    QStackedWidget *_detail;
    QLabel *_detailMessage;
    QLabel *_plainText;
    QLineEdit *_title;
    QLabel *_titleProblem;
    QPushButton *_copyButton;
};

// Opens the dialog ("notes-recovery") over the window of `context`; `onResult` gets the summary
// of the note it created, or none when it closed otherwise.
NotesRecoveryDialog *showNotesRecoveryDialog(QWidget *context, std::shared_ptr<NotesStorePort> store,
                                             NotesStoreSession binding, std::function<bool()> isBindingCurrent,
                                             std::function<void(std::optional<NoteSummary>)> onResult);

} // namespace orvel
