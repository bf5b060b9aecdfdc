#pragma once

#include "domain/models/notes/note_folder.h"
#include "domain/models/notes/note_list_page.h"
#include "domain/models/notes/notes_store_session.h"
#include "services/close/ui_delay.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace orvel {

class NotesRecoveryDialog;
class NotesStorePort;
class WorkerPool;

enum class NotesNoteAction { rename, move, duplicate, trash, restore };
enum class NotesFolderAction { rename, move, trash, restore };

// The body of the notes section: one folder level of the archive or of the trash, a search
// over every note, pages of 50 notes, and the note and folder actions. It keeps nothing but
// what it shows and reads the open level again after every change. Work begun for a view the
// user has left (another folder, mode or search) is dropped by the route generation. The
// level's folders and notes are read on `workers`, with the progress bar showing meanwhile,
// so a long archive never holds the window.
class NotesArchivePage final : public QWidget {
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kPageSize = 50;
    static constexpr std::chrono::milliseconds kSearchDebounce{320};

    NotesArchivePage(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                     std::function<void(const NoteSummary &)> onOpenNote, qint64 dataRevision, WorkerPool &workers,
                     UiDelay delay = eventLoopDelay, QWidget *parent = nullptr);
    ~NotesArchivePage() override;

    // The workspace's new inputs: another store or binding starts over at the top level with
    // an empty search; only a new data revision reads the open level again.
    void setInputs(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding, qint64 dataRevision);

    // The row menus' entries.
    void runNoteAction(const QString &noteId, NotesNoteAction action);
    void runFolderAction(const QString &folderId, NotesFolderAction action);
    // The entries a row's menu offers, in order.
    std::vector<NotesNoteAction> noteActions() const;
    std::vector<NotesFolderAction> folderActions(const QString &folderId) const;

protected:
    // The list's keys as desktop lists have them: Return and Enter open the current row, F2
    // renames it and the menu key opens its menu.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FolderEntry {
        NoteFolder folder;
        bool trashed = false;
    };

    std::optional<QString> _folderId() const;
    bool _isRouteCurrent(qint64 routeGeneration) const { return routeGeneration == _routeGeneration; }
    void _reload();
    void _loadMore();
    void _onSearchChanged();
    void _navigate(const std::function<void()> &change);
    void _openFolder(const NoteFolder &folder);
    void _openBreadcrumb(qsizetype length);
    void _changeTrashMode(bool trash);
    void _executeAction(std::function<void()> call, qint64 routeGeneration,
                        std::function<void()> onSuccess = {});
    void _askName(const struct NotesNameRequest &request, std::function<void(const QString &)> then);
    void _chooseFolder(const std::optional<QString> &current, const std::optional<QString> &excludeSubtreeRoot,
                       std::function<void(const std::optional<QString> &)> then);
    void _openRecovery();
    void _createNote();
    void _createFolder();
    void _showMessage(const QString &text);
    void _showRowMenu(QListWidgetItem *item, QPoint globalPosition);
    void _showRowMenuAtItsButton(QListWidgetItem *item);
    void _renameRow(QListWidgetItem *item);
    bool _activate(QListWidgetItem *item);
    void _render();
    void _renderBreadcrumbs();
    void _updateControls();
    const NoteSummary *_note(const QString &id) const;
    const FolderEntry *_folder(const QString &id) const;

    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    std::function<void(const NoteSummary &)> _onOpenNote;
    qint64 _dataRevision;
    WorkerPool &_workers;
    UiDelay _delay;

    std::vector<NoteFolder> _path;
    std::vector<FolderEntry> _folders;
    std::vector<NoteSummary> _notes;
    std::optional<NoteListCursor> _nextCursor;
    QString _query;
    bool _trashMode = false;
    bool _loading = true;
    bool _loadingMore = false;
    bool _searchPending = false;
    bool _refreshFailed = false;
    bool _busy = false;
    qint64 _routeGeneration = 0;
    qint64 _requestSerial = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    QButtonGroup *_modes;
    QPushButton *_createNoteButton;
    QPushButton *_createFolderButton;
    QPushButton *_recoveryButton;
    QPointer<NotesRecoveryDialog> _recovery;
    QLineEdit *_search;
    QHBoxLayout *_breadcrumbs;
    QWidget *_progress;
    QStackedWidget *_area;
    QWidget *_failedView;
    QPushButton *_failedRetry;
    QWidget *_listView;
    QWidget *_banner;
    QListWidget *_list;
    QWidget *_empty;
    QLabel *_emptyTitle;
    QLabel *_emptyText;
    QPushButton *_emptyClear;
    QPushButton *_loadMoreButton;
};

} // namespace orvel
