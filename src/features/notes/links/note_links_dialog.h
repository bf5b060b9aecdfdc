#pragma once

#include "domain/models/note_link.h"
#include "domain/models/notes/note_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "services/close/ui_delay.h"

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orvel {

class CreatorRecoveryAvailability;
class NotesStorePort;

// What the links dialog is opened with.
struct NoteLinksDialogConfig {
    std::shared_ptr<NotesStorePort> store;
    NotesStoreSession binding;
    NoteSummary note;
    // The token of the page's command: once false the dialog shows only a notice, for good.
    std::shared_ptr<CreatorRecoveryAvailability> available;
    // Whether content ideas are offered beside the categories (the creator workspace is on).
    bool creatorOffered = false;
    // Asks the page to open a linked record; the dialog then closes without a result.
    std::function<void(const NoteLinkOption &)> openTarget;
    UiDelay delay = eventLoopDelay;
};

// "Not bağlantıları": the categories (and content ideas) a note may link to, 30 at a time by
// title, with a search and a linked-only filter. Ticks and unticks are kept as pending changes
// against the stored state, across both kinds; "Kaydet" answers them, and the dialog itself writes
// nothing.
class NoteLinksDialog final : public QDialog {
public:
    static constexpr std::chrono::milliseconds kSearchDebounce{200};
    static constexpr int kKeyRole = Qt::UserRole + 1;

    NoteLinksDialog(QWidget *root, NoteLinksDialogConfig config, std::function<void(NoteLinkChanges)> save);
    ~NoteLinksDialog() override;

    // Ticks or unticks the row of `target` as its checkbox does.
    void toggle(const NoteLinkTarget &target, bool checked);
    int pendingCount() const { return int(_toAdd.size() + _toRemove.size()); }

private:
    using TargetKey = std::pair<NoteLinkKind, QString>;
    static TargetKey _key(const NoteLinkTarget &target) { return {target.kind(), target.syncId()}; }

    bool _available() const;
    bool _base(const NoteLinkOption &option) const;
    bool _selected(const NoteLinkOption &option) const;
    bool _selectable(const NoteLinkOption &option) const;
    int _reset();
    void _resetAndLoad();
    void _loadPage(int generation, const std::optional<NoteLinkCursor> &after);
    void _onSearchChanged();
    void _selectKind(int index);
    void _retire();
    void _render();
    void _renderRows();

    NoteLinksDialogConfig _config;
    std::function<void(NoteLinkChanges)> _save;
    int _availabilityListener = 0;
    std::map<TargetKey, NoteLinkTarget> _toAdd;
    std::map<TargetKey, NoteLinkTarget> _toRemove;
    std::map<TargetKey, bool> _baseState;
    std::vector<NoteLinkOption> _options;
    std::optional<NoteLinkCursor> _cursor;
    bool _hasMore = false;
    bool _loading = false;
    bool _failed = false;
    NoteLinkKind _kind = NoteLinkKind::category;
    bool _linkedOnly = false;
    bool _retired = false;
    int _generation = 0;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    QStackedWidget *_content;
    QTabBar *_tabs;
    QLineEdit *_search;
    QToolButton *_clearSearch;
    QCheckBox *_linkedOnlyBox;
    QLabel *_dirty;
    QStackedWidget *_area;
    QLabel *_emptyText;
    QListWidget *_rows;
    QPushButton *_footer;
    QPushButton *_saveButton;
};

// Opens the dialog ("note-links-dialog") over the window of `context`; `onResult` gets the
// pending changes on "Kaydet" (empty when nothing is pending), none otherwise.
NoteLinksDialog *showNoteLinksDialog(QWidget *context, NoteLinksDialogConfig config,
                                     std::function<void(std::optional<NoteLinkChanges>)> onResult);

} // namespace orvel
