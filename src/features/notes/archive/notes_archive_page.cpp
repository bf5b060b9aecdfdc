/*
 * Shows the notes archive and its trash as one list with folders, search, breadcrumbs and paging,
 * and runs the actions offered on its rows. Input changes the path, mode or query; _reload then
 * reads the store on a worker, and its reply fills _folders and _notes, from which _render
 * rebuilds the widgets. Two counters sort out late answers: _requestSerial marks the latest read,
 * _routeGeneration the place and search the user is in. Changes to the store pass through
 * _executeAction, one at a time, each followed by a new read. Callbacks given to _delay hold a
 * weak copy of _alive, as they can outlast the page.
 */
#include "features/notes/archive/notes_archive_page.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "core/utils/worker_pool.h"
#include "domain/repositories/notes_store_port.h"
#include "features/notes/archive/notes_archive_row_delegate.h"
#include "features/notes/archive/notes_date_text.h"
#include "features/notes/archive/notes_folder_destinations.h"
#include "features/notes/archive/notes_name_dialog.h"
#include "features/notes/recovery/notes_recovery_dialog.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/widgets/choice_menu.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/double_click_swallow.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/thin_progress_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

constexpr std::chrono::milliseconds kArchiveMessageDuration{4000};

// Picks the text by exception type. An ArgumentError gets a fixed sentence, whatever its own
// message says; a StateError or FormatError that is also an OrvelError is shown in its own words;
// anything else gets the general text, so foreign error strings do not reach the user.
QString actionError(const std::exception &error)
{
    if (dynamic_cast<const ArgumentError *>(&error))
        return u"Girilen bilgi geçerli değil."_s;
    if (const auto *known = dynamic_cast<const OrvelError *>(&error);
        known && (dynamic_cast<const StateError *>(&error) || dynamic_cast<const FormatError *>(&error)))
        return known->message();
    return u"İşlem tamamlanamadı. Notlarınız korunuyor."_s;
}

// The switch has no default, so a compiler can warn when a new action lacks a label. The empty
// string at the end covers a value outside the enum.
QString noteActionLabel(NotesNoteAction action)
{
    switch (action) {
    case NotesNoteAction::rename: return u"Yeniden adlandır"_s;
    case NotesNoteAction::move: return u"Taşı"_s;
    case NotesNoteAction::duplicate: return u"Çoğalt"_s;
    case NotesNoteAction::trash: return u"Çöp kutusuna taşı"_s;
    case NotesNoteAction::restore: return u"Geri getir"_s;
    }
    return {};
}

QString folderActionLabel(NotesFolderAction action)
{
    switch (action) {
    case NotesFolderAction::rename: return u"Yeniden adlandır"_s;
    case NotesFolderAction::move: return u"Taşı"_s;
    case NotesFolderAction::trash: return u"Çöp kutusuna taşı"_s;
    case NotesFolderAction::restore: return u"Geri getir"_s;
    }
    return {};
}

// What a list row stands for: a note or a folder and its id; none for a section label.
struct ArchiveRow {
    bool note = false;
    QString id;
};

// Reads back the key that _render stored on the item: "note-ab" becomes a note with id "ab",
// "folder-ab" a folder with id "ab". A null item and a section label, which carries no key, both
// give nothing, so callers can pass what itemAt or currentItem returned. The lengths 5 and 7 must
// match the two prefixes.
std::optional<ArchiveRow> archiveRow(const QListWidgetItem *item)
{
    const QString key = item ? item->data(NotesArchivePage::kKeyRole).toString() : QString();
    if (key.startsWith(u"note-"_s))
        return ArchiveRow{true, key.mid(5)};
    if (key.startsWith(u"folder-"_s))
        return ArchiveRow{false, key.mid(7)};
    return std::nullopt;
}

// The row's menu button, painted by the row delegate: its name, its tool tip, and what a
// screen reader says of it with the row.
void setRowMenu(QListWidgetItem &item, const QString &key, const QString &label, const QString &name)
{
    item.setData(NotesArchiveRowDelegate::kMenuKeyRole, key);
    item.setData(NotesArchiveRowDelegate::kMenuLabelRole, label);
    item.setData(Qt::AccessibleDescriptionRole, label + u": "_s + name);
}

QLabel *smallLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

NotesArchivePage::NotesArchivePage(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                                   std::function<void(const NoteSummary &)> onOpenNote, qint64 dataRevision,
                                   WorkerPool &workers, UiDelay delay, QWidget *parent)
    : QWidget(parent), _store(std::move(store)), _binding(std::move(binding)), _onOpenNote(std::move(onOpenNote)),
      _dataRevision(dataRevision), _workers(workers), _delay(std::move(delay))
{
    setObjectName(u"notes-archive"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 20, 32, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Notlar"_s, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    _modes = new QButtonGroup(this);
    // The button ids are the mode: 0 for the archive, 1 for the trash. The idClicked handler below
    // and _updateControls both count on this numbering.
    for (const bool trash : {false, true}) {
        auto *segment = new QPushButton(trash ? u"Çöp"_s : u"Arşiv"_s, this);
        segment->setObjectName(trash ? u"notes-mode-trash"_s : u"notes-mode-archive"_s);
        segment->setCheckable(true);
        segment->setChecked(!trash);
        _modes->addButton(segment, trash ? 1 : 0);
        header->addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked, so _updateControls can set the checked
    // segment without starting another mode change.
    connect(_modes, &QButtonGroup::idClicked, this, [this](int id) { _changeTrashMode(id == 1); });
    column->addLayout(header);

    auto *buttons = new QHBoxLayout;
    _createNoteButton = new QPushButton(u"Yeni not"_s, this);
    _createNoteButton->setObjectName(u"notes-create-note"_s);
    _createNoteButton->setDefault(true);
    _createFolderButton = new QPushButton(u"Yeni klasör"_s, this);
    _createFolderButton->setObjectName(u"notes-create-folder"_s);
    connect(_createNoteButton, &QPushButton::clicked, this, [this] { _createNote(); });
    connect(_createFolderButton, &QPushButton::clicked, this, [this] { _createFolder(); });
    buttons->addWidget(_createNoteButton);
    buttons->addWidget(_createFolderButton);
    _recoveryButton = new QPushButton(u"Kurtarılabilir kayıtlar"_s, this);
    _recoveryButton->setObjectName(u"notes-recovery-open"_s);
    connect(_recoveryButton, &QPushButton::clicked, this, [this] { _openRecovery(); });
    buttons->addWidget(_recoveryButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    _search = new QLineEdit(this);
    _search->setObjectName(u"notes-archive-search"_s);
    _search->setClearButtonEnabled(true);
    // textChanged also fires when code clears the field. Places that reset the search as part of a
    // larger change therefore block the field's signals first.
    connect(_search, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    column->addWidget(_search);

    auto *crumbScroll = new QScrollArea(this);
    crumbScroll->setObjectName(u"notes-breadcrumb-scroll"_s);
    crumbScroll->setFrameShape(QFrame::NoFrame);
    crumbScroll->setWidgetResizable(true);
    crumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crumbScroll->setFixedHeight(34);
    auto *crumbs = new QWidget;
    _breadcrumbs = new QHBoxLayout(crumbs);
    _breadcrumbs->setContentsMargins(0, 0, 0, 0);
    crumbScroll->setWidget(crumbs);
    column->addWidget(crumbScroll);

    auto *progress = new ThinProgressBar(this);
    progress->setObjectName(u"notes-archive-progress"_s);
    progress->setRange(0, 0);
    progress->setFixedHeight(2);
    _progress = progress;
    column->addWidget(_progress);

    _area = new QStackedWidget(this);
    column->addWidget(_area, 1);

    // Created without a parent; the stacked widget takes ownership when the view is added to it.
    // The parts of the list view below are likewise adopted through its layout.
    _failedView = new QWidget;
    _failedView->setObjectName(u"notes-archive-failed"_s);
    auto *failedLayout = new QVBoxLayout(_failedView);
    failedLayout->addStretch(1);
    failedLayout->addWidget(new QLabel(u"Not arşivi yüklenemedi. Verileriniz korunuyor."_s), 0, Qt::AlignCenter);
    _failedRetry = new QPushButton(u"Yeniden dene"_s);
    _failedRetry->setObjectName(u"notes-archive-retry"_s);
    connect(_failedRetry, &QPushButton::clicked, this, [this] { _reload(); });
    failedLayout->addWidget(_failedRetry, 0, Qt::AlignCenter);
    failedLayout->addStretch(1);
    _area->addWidget(_failedView);

    _listView = new QWidget;
    auto *listLayout = new QVBoxLayout(_listView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    _banner = new QWidget;
    _banner->setObjectName(u"notes-refresh-failed"_s);
    // A plain QWidget does not paint its palette's window colour by itself; without this the tint
    // set below would not show.
    _banner->setAutoFillBackground(true);
    auto *bannerLayout = new QHBoxLayout(_banner);
    auto *bannerText = new QLabel(u"Yenileme başarısız. Görünen veriler değişmedi."_s);
    bannerLayout->addWidget(bannerText, 1);
    auto *bannerRetry = new QPushButton(u"Yeniden dene"_s);
    bannerRetry->setObjectName(u"notes-refresh-retry"_s);
    bannerRetry->setFlat(true);
    connect(bannerRetry, &QPushButton::clicked, this, [this] { _reload(); });
    bannerLayout->addWidget(bannerRetry);
    QPalette bannerPalette = _banner->palette();
    bannerPalette.setColor(QPalette::Window, mixColors(palette().color(QPalette::Window), OrvelTheme::of(palette()).error(), 0.15));
    _banner->setPalette(bannerPalette);
    listLayout->addWidget(_banner);

    _list = new QListWidget;
    _list->setObjectName(u"notes-archive-list"_s);
    // Makes the list emit customContextMenuRequested, which is connected below, when a context
    // menu is asked for.
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _list->setWordWrap(true);
    _list->setItemDelegate(new NotesArchiveRowDelegate(
        *_list, [this](const QModelIndex &row) { _showRowMenuAtItsButton(_list->itemFromIndex(row)); }));
    // Lets eventFilter see the list's key presses before the list handles them.
    _list->installEventFilter(this);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // What the click opened takes the place of the row: the double-click's second click
        // must not land in it.
        if (_activate(item))
            swallowFollowingDoubleClick(this);
    });
    // itemAt gives null over empty space; _showRowMenu then finds no row and shows nothing.
    connect(_list, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { _showRowMenu(_list->itemAt(at), QCursor::pos()); });
    listLayout->addWidget(_list, 1);

    _empty = new QWidget;
    _empty->setObjectName(u"notes-archive-empty"_s);
    auto *emptyLayout = new QVBoxLayout(_empty);
    _emptyTitle = new QLabel;
    _emptyTitle->setObjectName(u"notes-archive-empty-title"_s);
    QFont emptyFont = _emptyTitle->font();
    emptyFont.setBold(true);
    _emptyTitle->setFont(emptyFont);
    _emptyText = new QLabel;
    _emptyText->setWordWrap(true);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyClear = new QPushButton(u"Aramayı temizle"_s);
    _emptyClear->setObjectName(u"notes-archive-clear-search"_s);
    // Goes through textChanged like typing does, so the full list comes back after the search
    // delay and not at once.
    connect(_emptyClear, &QPushButton::clicked, this, [this] { _search->clear(); });
    emptyLayout->addWidget(_emptyTitle, 0, Qt::AlignCenter);
    emptyLayout->addWidget(_emptyText);
    emptyLayout->addWidget(_emptyClear, 0, Qt::AlignCenter);
    listLayout->addWidget(_empty);
    listLayout->addStretch(0);

    _loadMoreButton = new QPushButton(u"Daha fazla not yükle"_s);
    _loadMoreButton->setObjectName(u"notes-load-more"_s);
    connect(_loadMoreButton, &QPushButton::clicked, this, [this] { _loadMore(); });
    listLayout->addWidget(_loadMoreButton, 0, Qt::AlignCenter);
    _area->addWidget(_listView);

    // Must stay after the building of the widgets: _render and the _updateControls it calls touch
    // the list, the banner, the search field, the mode buttons and the load button without null
    // checks.
    _render();
    // The first read waits for the first frame, so the page shows at once.
    _delay(std::chrono::milliseconds(0), [this, alive = std::weak_ptr<bool>(_alive)] {
        // The lambda holds a plain this, which says nothing about whether the page still exists.
        // Only the weak pointer can tell, so it is tested before any member is used.
        if (alive.lock())
            _reload();
    });
}

NotesArchivePage::~NotesArchivePage()
{
    // An open recovery dialog learns that its opener is gone and closes without a result.
    _alive.reset();
    // _alive is already reset here, so the currentness check that _openRecovery gave the dialog
    // answers false from now on without reading the page's members.
    if (_recovery)
        _recovery->bindingChanged();
}

// Tells two kinds of change apart. Another store or session drops all that belonged to the former
// one: path, rows, cursor and search; the archive or trash mode stays. A new data revision alone
// rereads the same place and leaves the user where they are. Unchanged inputs do nothing, so the
// call may be repeated freely.
void NotesArchivePage::setInputs(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding, qint64 dataRevision)
{
    if (store != _store || !(binding == _binding)) {
        _store = std::move(store);
        _binding = std::move(binding);
        _dataRevision = dataRevision;
        // Makes answers still under way for the former store stale: a waiting search, an open name
        // or folder dialog, and a confirmed action that has not yet entered _executeAction.
        ++_routeGeneration;
        _query.clear();
        _searchPending = false;
        _path.clear();
        _folders.clear();
        _notes.clear();
        _nextCursor.reset();
        {
            // Without the blocker, clearing the field would run _onSearchChanged, which marks a
            // search as pending and starts a second, delayed read besides the one below.
            const QSignalBlocker quiet(_search);
            _search->clear();
        }
        if (_recovery)
            _recovery->bindingChanged();
        _reload();
        return;
    }
    if (dataRevision != _dataRevision) {
        _dataRevision = dataRevision;
        _reload();
    }
}

// The id of the innermost open folder; no value stands for the root, both here and in the store
// calls that receive it.
std::optional<QString> NotesArchivePage::_folderId() const
{
    if (_path.empty())
        return std::nullopt;
    return _path.back().id;
}

// Starts a read of the current folder, query and mode, and replaces any read still running. The
// worker function gets copies of all it needs and writes only into the shared Level, so it touches
// no member of the page. The rows on screen stay until the reply arrives, since only the reply
// calls _render.
void NotesArchivePage::_reload()
{
    // Two quick calls may get serials 5 and 6. If reply 5 comes last, it finds 6 in _requestSerial
    // and is dropped, so an older result cannot overwrite a newer one.
    const qint64 serial = ++_requestSerial;
    _loading = true;
    _loadingMore = false;
    _refreshFailed = false;
    // Hides the load button while the first page is being read. After a failure the cursor stays
    // empty, so further pages can be asked for only once a read has succeeded.
    _nextCursor.reset();
    _updateControls();
    struct Level {
        std::vector<FolderEntry> folders;
        NoteListPage page;
    };
    const auto level = std::make_shared<Level>();
    _workers.run(
        [level, store = _store, binding = _binding, folderId = _folderId(), query = _query, trash = _trashMode] {
            // The trash is one list of what was trashed, wherever it lay.
            if (query.isEmpty())
                for (const NoteFolder &folder : store->listFolders(binding, folderId, trash))
                    level->folders.push_back({folder, trash});
            // With a query the folder list above is skipped. _folders then becomes empty with the
            // reply, and the search shows notes alone.
            level->page = store->listDocuments(binding, folderId, kPageSize, query, trash);
        },
        [this, serial, level](std::exception_ptr failure) {
            if (serial != _requestSerial)
                return;
            if (failure) {
                // _folders and _notes keep their contents. After a plain refresh the old rows stay
                // under the banner; after _navigate, which emptied them, _render shows the failure
                // view instead.
                _refreshFailed = true;
            } else {
                _folders = std::move(level->folders);
                _notes = std::move(level->page.items);
                _nextCursor = level->page.nextCursor;
            }
            _loading = false;
            _render();
        },
        this);
}

// Appends the next page to _notes. It does nothing while a page is under way or when there is no
// cursor, so a double click does not ask for the same page twice.
void NotesArchivePage::_loadMore()
{
    if (_loadingMore || !_nextCursor)
        return;
    // Reads the serial without raising it: the page belongs to the list already shown, and any
    // later _reload makes it stale.
    const qint64 serial = _requestSerial;
    const qint64 route = _routeGeneration;
    _loadingMore = true;
    _updateControls();
    const auto page = std::make_shared<NoteListPage>();
    _workers.run(
        [page, store = _store, binding = _binding, folderId = _folderId(), query = _query, trash = _trashMode,
         cursor = _nextCursor] { *page = store->listDocuments(binding, folderId, kPageSize, query, trash, cursor); },
        [this, serial, route, page](std::exception_ptr failure) {
            // The serial alone is not enough, as typing in the search raises the route at once but
            // calls _reload only after the delay. Returning here leaves _loadingMore set; the
            // _reload that follows a route change clears it.
            if (serial != _requestSerial || !_isRouteCurrent(route))
                return;
            if (failure) {
                _showMessage(u"Daha fazla not yüklenemedi. Verileriniz korunuyor."_s);
            } else {
                // Skips notes whose id is already listed, since the store may have changed between
                // the two reads and a note may turn up on both pages. Notes a and b followed by a
                // page with b and c give a, b, c. After a failure the cursor is unchanged, so the
                // button asks for the same page again.
                std::vector<NoteSummary> notes = _notes;
                for (NoteSummary &note : page->items)
                    if (std::none_of(notes.begin(), notes.end(),
                                     [&](const NoteSummary &n) { return n.id() == note.id(); }))
                        notes.push_back(std::move(note));
                _notes = std::move(notes);
                _nextCursor = page->nextCursor;
            }
            _loadingMore = false;
            _render();
        },
        this);
}

// Waits for a pause in typing before reading. The controls react at once, while _query keeps its
// old value until the delay ends, so _query describes the committed search and not the text in the
// field. Raising the route also makes dialogs opened before the keystroke stale.
void NotesArchivePage::_onSearchChanged()
{
    const qint64 route = ++_routeGeneration;
    _searchPending = true;
    _updateControls();
    const QString text = _search->text().trimmed();
    // A later keystroke raises the route generation, so only the last wait commits.
    _delay(kSearchDebounce, [this, route, text, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.lock() || !_isRouteCurrent(route))
            return;
        _query = text;
        _searchPending = false;
        _reload();
    });
}

// The common path for moves within the archive. change runs before this returns, so callers may
// capture by reference. The old rows are dropped first because they belong to another place: if
// the read fails, nothing of them may be shown as the new folder's contents.
void NotesArchivePage::_navigate(const std::function<void()> &change)
{
    ++_routeGeneration;
    // Must run before the clearing below: _openFolder receives a reference into _folders and
    // copies it into _path here. It must also run before _reload, which takes its folder, query
    // and mode from the members.
    change();
    _folders.clear();
    _notes.clear();
    _nextCursor.reset();
    _refreshFailed = false;
    _reload();
}

void NotesArchivePage::_openFolder(const NoteFolder &folder)
{
    _navigate([&] { _path.push_back(folder); });
}

// length is the number of path levels to keep, 0 being the root. With the path A, B, C a length of
// 1 leaves A open.
void NotesArchivePage::_openBreadcrumb(qsizetype length)
{
    if (length == qsizetype(_path.size()))
        return;
    _navigate([&] { _path.resize(std::size_t(length), NoteFolder{}); });
}

void NotesArchivePage::_changeTrashMode(bool trash)
{
    // A click on the segment that is already checked is reported too; without this check it would
    // throw away the open path.
    if (trash == _trashMode)
        return;
    _navigate([&] {
        _trashMode = trash;
        // The path was walked in the other mode, so the new one starts at its top. The query is
        // left alone, and a search goes on in the mode just chosen.
        _path.clear();
    });
}

// Runs one store change for a route captured when the user chose it. A stale route drops the
// change without a message, and a second change during a running one is refused with a message.
// call runs directly in the delayed callback, not on _workers. Its exceptions become messages, and
// onSuccess is reached only when it returned normally.
void NotesArchivePage::_executeAction(std::function<void()> call, qint64 routeGeneration,
                                      std::function<void()> onSuccess)
{
    if (!_isRouteCurrent(routeGeneration))
        return;
    if (_busy) {
        // Confirmed but not run: saying so beats a silent drop.
        _showMessage(u"Başka bir işlem sürüyor. Bitince yeniden deneyin."_s);
        return;
    }
    _busy = true;
    _updateControls();
    // The store call runs once the dialog that confirmed it has closed.
    _delay(std::chrono::milliseconds(0), [this, call = std::move(call), onSuccess = std::move(onSuccess),
                                          routeGeneration, alive = std::weak_ptr<bool>(_alive)] {
        // When the page was destroyed during the wait, the call is not made, as it uses the page's
        // store and session.
        if (!alive.lock())
            return;
        bool succeeded = false;
        try {
            call();
            succeeded = true;
        } catch (const std::exception &error) {
            _showMessage(actionError(error));
        }
        // Rereads after a failure as well, so the rows show what the store holds now and not what
        // the action was meant to do.
        _reload();
        _busy = false;
        _updateControls();
        // Comes last, with _busy already cleared, because onSuccess may open a note and lead away
        // from this page. _reload does not raise the route, so the check fails only if the user
        // went elsewhere or typed a search in the meantime.
        if (succeeded && _isRouteCurrent(routeGeneration) && onSuccess)
            onSuccess();
    });
}

// Calls then only if a name was given, the page still exists and the route has not changed since
// the dialog opened. The order of the checks matters: _isRouteCurrent belongs to the page and may
// be called only after alive has been locked.
void NotesArchivePage::_askName(const NotesNameRequest &request, std::function<void(const QString &)> then)
{
    const qint64 route = _routeGeneration;
    askForNotesName(this, request,
                    [this, route, then = std::move(then), alive = std::weak_ptr<bool>(_alive)](
                        std::optional<QString> name) {
                        if (name && alive.lock() && _isRouteCurrent(route))
                            then(*name);
                    });
}

// Lets the user pick a folder and hands the choice on as an id, or as no value for the root. The
// destinations are loaded before the dialog opens. The subtree of excludeSubtreeRoot is named so
// that a folder is not offered itself or its descendants as a new parent; notes pass no value.
void NotesArchivePage::_chooseFolder(const std::optional<QString> &current,
                                     const std::optional<QString> &excludeSubtreeRoot,
                                     std::function<void(const std::optional<QString> &)> then)
{
    const qint64 route = _routeGeneration;
    std::vector<NotesFolderDestination> destinations;
    try {
        // The load is given a route check of its own, and the route is tested again after it: the
        // dialog must not open for a place the user has left.
        destinations = loadNotesFolderDestinations(*_store, _binding, excludeSubtreeRoot,
                                                   [this, route] { return _isRouteCurrent(route); });
    } catch (const std::exception &) {
        if (_isRouteCurrent(route))
            _showMessage(u"Klasörler okunamadı. Yeniden deneyin."_s);
        return;
    }
    if (!_isRouteCurrent(route))
        return;
    // The dialog works with strings in which the root has its own marker, because a missing result
    // already means that nothing was chosen. decodeNotesDestination turns the marker back into no
    // value.
    showNotesFolderDestinationDialog(
        this, destinations, current.value_or(notesRootDestination()),
        [this, route, then = std::move(then), alive = std::weak_ptr<bool>(_alive)](std::optional<QString> chosen) {
            if (chosen && alive.lock() && _isRouteCurrent(route))
                then(decodeNotesDestination(*chosen));
        });
}

void NotesArchivePage::_createNote()
{
    // The button is disabled in the trash as well; the check here holds for any other way into
    // this method.
    if (_trashMode)
        return;
    const qint64 route = _routeGeneration;
    _askName({u"Yeni not"_s, u"Not başlığı"_s, u"Yeni not"_s, u"Oluştur ve aç"_s}, [this, route](const QString &title) {
        // Carries the new note from the store call to the success step. These are two separate
        // lambdas run one after the other, so they share one holder, which stays empty if the call
        // throws.
        const auto created = std::make_shared<std::optional<NoteSummary>>();
        _executeAction(
            [this, title, created] {
                // A new note starts with a single column under a fresh id.
                const TextDocumentContent content({TextDocumentColumn(newUuidV4(), 1.0, {})});
                *created = _store->createDocument(_binding, content, _folderId(), title).summary;
            },
            route,
            [this, created] {
                if (_onOpenNote && *created)
                    _onOpenNote(**created);
            });
    });
}

// Opens the recovery dialog for the store and session of this moment, one dialog at a time and not
// during a running action.
void NotesArchivePage::_openRecovery()
{
    if (_busy || _recovery)
        return;
    const std::shared_ptr<NotesStorePort> store = _store;
    const NotesStoreSession binding = _binding;
    const std::weak_ptr<bool> alive = _alive;
    // Answers whether the page still exists and still shows the same store and session. expired()
    // is tested first, so the members are not read after the page is gone. The copies of store and
    // binding keep the comparison valid after setInputs has replaced the members.
    const auto current = [this, alive, store, binding] {
        return !alive.expired() && _store == store && _binding == binding;
    };
    _recovery = showNotesRecoveryDialog(this, store, binding, current, [this, current](std::optional<NoteSummary> copy) {
        if (!copy || !current())
            return;
        // The copy lies at the archive's root: the page goes there to show it.
        _navigate([&] {
            // The copy is not in the trash and an old search might hide it, so mode, path and
            // query are reset together. The field's signals are blocked for the same reason as in
            // setInputs.
            _trashMode = false;
            _path.clear();
            _query.clear();
            _searchPending = false;
            const QSignalBlocker quiet(_search);
            _search->clear();
        });
        _showMessage(u"“"_s + copy->title() + u"” ayrı not olarak oluşturuldu."_s);
    });
}

void NotesArchivePage::_createFolder()
{
    const qint64 route = _routeGeneration;
    _askName({u"Yeni klasör"_s, u"Klasör adı"_s, QString(), u"Oluştur"_s}, [this, route](const QString &name) {
        // Needs no success step: the reread in _executeAction brings the new folder into the list.
        _executeAction([this, name] { _store->createFolder(_binding, name, _folderId()); }, route);
    });
}

// Depends on the mode alone, so each note in the list offers the same actions.
std::vector<NotesNoteAction> NotesArchivePage::noteActions() const
{
    if (_trashMode)
        return {NotesNoteAction::restore};
    return {NotesNoteAction::rename, NotesNoteAction::move, NotesNoteAction::duplicate, NotesNoteAction::trash};
}

// Offers nothing for an unknown id, during a search, or for a folder in the trash view that was
// not read as trashed. _render leaves out the menu button when this is empty, and _renameRow asks
// here too.
std::vector<NotesFolderAction> NotesArchivePage::folderActions(const QString &folderId) const
{
    const FolderEntry *entry = _folder(folderId);
    if (!entry || !_query.isEmpty() || (_trashMode && !entry->trashed))
        return {};
    if (entry->trashed)
        return {NotesFolderAction::restore};
    return {NotesFolderAction::rename, NotesFolderAction::move, NotesFolderAction::trash};
}

// Looks the note up again by id, since the list may have been reread after the menu opened; an id
// no longer listed is ignored. It does not check whether noteActions offers the action, so callers
// must do that.
void NotesArchivePage::runNoteAction(const QString &noteId, NotesNoteAction action)
{
    const NoteSummary *found = _note(noteId);
    if (!found)
        return;
    // A copy, because found points into _notes, which a reread replaces while a dialog is open.
    const NoteSummary note = *found;
    // Taken before the dialog opens. An answer given after the user has moved on carries the old
    // number, and _executeAction drops it.
    const qint64 route = _routeGeneration;
    switch (action) {
    case NotesNoteAction::rename:
        _askName({u"Notu yeniden adlandır"_s, u"Not başlığı"_s, note.title(), u"Kaydet"_s},
                 [this, note, route](const QString &title) {
                     // updateMetadata takes folder and title together: renaming passes the folder
                     // unchanged, moving passes the title unchanged.
                     _executeAction([this, note, title] { _store->updateMetadata(_binding, note, note.folderId(), title); },
                                    route);
                 });
        return;
    case NotesNoteAction::move:
        _chooseFolder(note.folderId(), std::nullopt, [this, note, route](const std::optional<QString> &folderId) {
            _executeAction([this, note, folderId] { _store->updateMetadata(_binding, note, folderId, note.title()); },
                           route);
        });
        return;
    case NotesNoteAction::duplicate:
        _askName({u"Notu çoğalt"_s, u"Kopya başlığı"_s, note.title() + u" kopyası"_s, u"Çoğalt"_s},
                 [this, note, route](const QString &title) {
                     _executeAction([this, note, title] { _store->duplicate(_binding, note, note.folderId(), title); },
                                    route);
                 });
        return;
    case NotesNoteAction::trash:
        showTaskConfirmation(this,
                             {u"notes-trash-note"_s, u"Not çöp kutusuna taşınsın mı?"_s,
                              u"“"_s + note.title() + u"” geri getirilebilir şekilde taşınacak."_s,
                              u"Çöp kutusuna taşı"_s},
                             [this, note, route, alive = std::weak_ptr<bool>(_alive)](bool yes) {
                                 // The confirmation has no wrapper like _askName, so the page's
                                 // existence is checked here. The route is left to _executeAction.
                                 if (yes && alive.lock())
                                     _executeAction([this, note] { _store->setTrashed(_binding, note, true); }, route);
                             });
        return;
    case NotesNoteAction::restore:
        // Restoring asks nothing, as it can be undone by moving the note to the trash again.
        _executeAction([this, note] { _store->setTrashed(_binding, note, false); }, route);
        return;
    }
}

// The folder counterpart of runNoteAction, with the same copy of the entry and the same early
// route. Each change goes through updateFolder, which takes name and parent together, so the part
// that does not change is passed as it was.
void NotesArchivePage::runFolderAction(const QString &folderId, NotesFolderAction action)
{
    const FolderEntry *found = _folder(folderId);
    if (!found)
        return;
    const NoteFolder folder = found->folder;
    const qint64 route = _routeGeneration;
    switch (action) {
    case NotesFolderAction::rename:
        _askName({u"Klasörü yeniden adlandır"_s, u"Klasör adı"_s, folder.name, u"Kaydet"_s},
                 [this, folder, route](const QString &name) {
                     _executeAction([this, folder, name] { _store->updateFolder(_binding, folder, name, folder.parentId); },
                                    route);
                 });
        return;
    case NotesFolderAction::move:
        // The folder's own id is the excluded root: moved into itself or one of its subfolders, it
        // would form a loop cut off from the root.
        _chooseFolder(folder.parentId, folder.id, [this, folder, route](const std::optional<QString> &parentId) {
            _executeAction([this, folder, parentId] { _store->updateFolder(_binding, folder, folder.name, parentId); },
                           route);
        });
        return;
    case NotesFolderAction::trash:
        // The text says that only an empty folder can be moved to the trash, but the page does not
        // count the contents. If the store call throws, _executeAction shows the error.
        showTaskConfirmation(
            this,
            {u"notes-trash-folder"_s, u"Klasör çöp kutusuna taşınsın mı?"_s,
             u"“"_s + folder.name +
                 u"” yalnızca boşsa taşınabilir. İçindeki not ve klasörleri önce taşımanız gerekir."_s,
             u"Çöp kutusuna taşı"_s},
            [this, folder, route, alive = std::weak_ptr<bool>(_alive)](bool yes) {
                if (yes && alive.lock())
                    _executeAction(
                        [this, folder] { _store->updateFolder(_binding, folder, folder.name, folder.parentId, true); },
                        route);
            });
        return;
    case NotesFolderAction::restore:
        _executeAction([this, folder] { _store->updateFolder(_binding, folder, folder.name, folder.parentId, false); },
                       route);
        return;
    }
}

void NotesArchivePage::_showMessage(const QString &text)
{
    SnackBarOverlay::of(this).replaceMessage(text, kArchiveMessageDuration);
}

// The menu carries each action as an int, which is cast back to the enum of the same row kind.
// Only folders can have no actions, hence the check for an empty list in their branch.
void NotesArchivePage::_showRowMenu(QListWidgetItem *item, QPoint globalPosition)
{
    const std::optional<ArchiveRow> row = archiveRow(item);
    if (!row)
        return;
    std::vector<ChoiceMenuEntry> entries;
    if (row->note) {
        for (const NotesNoteAction action : noteActions())
            entries.push_back({noteActionLabel(action), int(action), action == NotesNoteAction::trash});
        // Captures the id and not the item: a reread that ends while the menu is open clears the
        // list and deletes its items.
        showChoiceMenu(this, u"notes-row-menu"_s, entries, globalPosition,
                       [this, id = row->id](int action) { runNoteAction(id, NotesNoteAction(action)); });
        return;
    }
    for (const NotesFolderAction action : folderActions(row->id))
        entries.push_back({folderActionLabel(action), int(action)});
    if (!entries.empty())
        showChoiceMenu(this, u"notes-row-menu"_s, entries, globalPosition,
                       [this, id = row->id](int action) { runFolderAction(id, NotesFolderAction(action)); });
}

// The button is painted by the delegate and is no widget, so its place is worked out from the
// row's rectangle in viewport coordinates. QRect::bottom is the last row of pixels inside: a
// button at 10 with height 20 ends at 29, and the menu starts at 30.
void NotesArchivePage::_showRowMenuAtItsButton(QListWidgetItem *item)
{
    const QRect button = NotesArchiveRowDelegate::menuRect(_list->visualItemRect(item));
    _showRowMenu(item, _list->viewport()->mapToGlobal(QPoint(button.left(), button.bottom() + 1)));
}

// The keyboard's way to rename asks the same lists as the menu. Without this, F2 would open the
// rename dialog for a note in the trash, because runNoteAction does not check what is offered.
void NotesArchivePage::_renameRow(QListWidgetItem *item)
{
    const std::optional<ArchiveRow> row = archiveRow(item);
    if (!row)
        return;
    if (row->note) {
        const std::vector<NotesNoteAction> offered = noteActions();
        if (std::find(offered.begin(), offered.end(), NotesNoteAction::rename) != offered.end())
            runNoteAction(row->id, NotesNoteAction::rename);
        return;
    }
    const std::vector<NotesFolderAction> offered = folderActions(row->id);
    if (std::find(offered.begin(), offered.end(), NotesFolderAction::rename) != offered.end())
        runFolderAction(row->id, NotesFolderAction::rename);
}

// Handles Enter, F2 and the menu key for the current row. Returning true keeps the key from the
// list, false lets the list use it for its own navigation.
bool NotesArchivePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _list || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *press = static_cast<QKeyEvent *>(event);
    QListWidgetItem *item = _list->currentItem();
    // Enter on the number pad arrives with KeypadModifier, which is therefore masked out. Any
    // other modifier leaves the key to the list, so Ctrl+Enter opens nothing here.
    if (!item || (press->modifiers() & ~Qt::KeypadModifier))
        return false;
    switch (press->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _activate(item);
        return true;
    case Qt::Key_F2:
        _renameRow(item);
        return true;
    case Qt::Key_Menu:
        if (NotesArchiveRowDelegate::hasMenu(_list->currentIndex()))
            _showRowMenuAtItsButton(item);
        // The key counts as handled even when the row has no menu, so the list does not act on it
        // either.
        return true;
    default:
        return false;
    }
}

// Opens the row's folder or note and returns whether it did, which the click handler needs to
// decide about swallowing a second click. In the trash nothing opens. Rows that stay on screen
// during a read after _navigate find no entry any more and give false.
bool NotesArchivePage::_activate(QListWidgetItem *item)
{
    const std::optional<ArchiveRow> row = archiveRow(item);
    if (!row || _trashMode)
        return false;
    if (!row->note) {
        const FolderEntry *entry = _folder(row->id);
        if (entry)
            _openFolder(entry->folder);
        // _openFolder has emptied _folders by now, so entry may be compared with null but no
        // longer read.
        return entry != nullptr;
    }
    const NoteSummary *note = _note(row->id);
    if (!note || !_onOpenNote)
        return false;
    // Copied because the callback may cause a change of the page that replaces _notes while the
    // note is still in use.
    const NoteSummary chosen = *note;
    _onOpenNote(chosen);
    return true;
}

// The pointer leads into _notes and holds only until that vector changes; callers copy the note
// before they open a dialog or call out. Null means that the id is not listed.
const NoteSummary *NotesArchivePage::_note(const QString &id) const
{
    const auto found = std::find_if(_notes.begin(), _notes.end(), [&](const NoteSummary &n) { return n.id() == id; });
    return found == _notes.end() ? nullptr : &*found;
}

// Works like _note, with a pointer into _folders that ends as soon as a navigation or a reply
// changes the vector.
const NotesArchivePage::FolderEntry *NotesArchivePage::_folder(const QString &id) const
{
    const auto found =
        std::find_if(_folders.begin(), _folders.end(), [&](const FolderEntry &e) { return e.folder.id == id; });
    return found == _folders.end() ? nullptr : &*found;
}

// Rebuilds the list from _folders, _notes and the state flags, then the breadcrumbs and the
// controls. Clearing deletes the items, so the current row is lost and QListWidgetItem pointers
// must not be kept across a call.
void NotesArchivePage::_render()
{
    _list->clear();
    const auto section = [this](const QString &text) {
        auto *item = new QListWidgetItem(text, _list);
        // Enabled but not selectable, and without a key, so a click or Enter on a heading does
        // nothing.
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    };
    // Each icon is asked of the style once per render: asking per row costs the rows' first
    // frame as much as the rest of it.
    if (!_folders.empty()) {
        section(_trashMode ? u"Çöpteki klasörler"_s : u"Klasörler"_s);
        const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon trashedFolderIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (const FolderEntry &entry : _folders) {
            const QString hint = entry.trashed ? u"Çöpteki klasör"_s : u"Klasörü aç"_s;
            auto *item = new QListWidgetItem(entry.folder.name + u'\n' + hint, _list);
            item->setData(kKeyRole, u"folder-"_s + entry.folder.id);
            item->setIcon(entry.trashed ? trashedFolderIcon : folderIcon);
            // Folders can be listed while a query is set, when the search's read failed and the
            // old rows stayed. They then get no menu button, as folderActions offers nothing
            // during a search.
            if (!folderActions(entry.folder.id).empty())
                setRowMenu(*item, u"folder-menu-"_s + entry.folder.id, u"Klasör işlemleri"_s, entry.folder.name);
        }
    }
    if (!_notes.empty()) {
        section(_trashMode ? u"Çöpteki notlar"_s : u"Notlar"_s);
        const QIcon noteIcon = style()->standardIcon(_trashMode ? QStyle::SP_TrashIcon : QStyle::SP_FileIcon);
        for (const NoteSummary &note : _notes) {
            QString text = note.title() + u'\n' + (_trashMode ? u"Çöpte"_s : u"Güncellendi"_s) + u" · "_s +
                           formatNotesDateTime(note.updatedAt());
            // The excerpt becomes a further line, only for a search and only where the note has
            // one.
            if (!_query.isEmpty() && note.searchExcerpt())
                text += u'\n' + *note.searchExcerpt();
            auto *item = new QListWidgetItem(text, _list);
            item->setData(kKeyRole, u"note-"_s + note.id());
            item->setIcon(noteIcon);
            setRowMenu(*item, u"note-menu-"_s + note.id(), u"Not işlemleri"_s, note.title());
        }
    }
    const bool nothing = _folders.empty() && _notes.empty();
    // The full failure view appears only when there is nothing to show. With old rows present the
    // list view stays, and its banner reports the failure.
    _area->setCurrentWidget(_refreshFailed && nothing ? _failedView : _listView);
    _banner->setVisible(_refreshFailed);
    _list->setVisible(!nothing);
    // The archive is called empty only once that is known: not during a read, not while a search
    // waits for its delay, and not after a failure.
    const bool showEmpty = nothing && !_loading && !_searchPending && !_refreshFailed;
    _empty->setVisible(showEmpty);
    // The query is tested before the mode, so a search without hits in the trash speaks of the
    // search and does not claim that the trash is empty.
    if (!_query.isEmpty()) {
        _emptyTitle->setText(u"Eşleşen not bulunamadı"_s);
        _emptyText->setText(u"Aramayı temizleyip tüm notlara dönebilirsiniz."_s);
    } else if (_trashMode) {
        _emptyTitle->setText(u"Çöp kutusu boş"_s);
        _emptyText->setText(u"Çöpe taşınan notları buradan geri getirebilirsiniz."_s);
    } else {
        _emptyTitle->setText(u"Bu klasörde henüz not yok"_s);
        _emptyText->setText(u"Yeni bir not veya klasör oluşturarak başlayın."_s);
    }
    _emptyClear->setVisible(!_query.isEmpty());
    _renderBreadcrumbs();
    _updateControls();
}

void NotesArchivePage::_renderBreadcrumbs()
{
    // takeAt hands the layout item over to the caller, and deleting it does not delete its widget,
    // so both are deleted. The stretch at the end has no widget; deleting null does nothing.
    while (QLayoutItem *item = _breadcrumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *strip = _breadcrumbs->parentWidget();
    const QString top = _trashMode ? u"Çöp kutusu"_s : u"Arşiv"_s;
    if (!_query.isEmpty()) {
        // Measured when the strip is built, so the choice of text follows the page's width at the
        // latest render.
        const bool narrow = width() < 760;
        _breadcrumbs->addWidget(smallLabel(
            // Two notices, not one sentence: the wide one is set off by the narrow one's bullet.
            (_trashMode ? u"Tüm çöp kutusunda arama"_s : u"Tüm arşivde arama"_s) + u' ' +
                (narrow ? u"• Tüm klasörler"_s : u"• Arama klasörlerden bağımsızdır"_s),
            strip));
    } else if (_path.empty()) {
        _breadcrumbs->addWidget(smallLabel(top, strip));
    } else {
        auto *root = new QPushButton(top, strip);
        root->setObjectName(u"notes-breadcrumb-0"_s);
        root->setFlat(true);
        connect(root, &QPushButton::clicked, this, [this] { _openBreadcrumb(0); });
        _breadcrumbs->addWidget(root);
        // Button i opens the path up to and including level i, hence the length i + 1. For the
        // path A, B the strip reads root, A with length 1 and B with length 2. The last one is
        // disabled, as it is the folder already open.
        for (std::size_t i = 0; i < _path.size(); ++i) {
            _breadcrumbs->addWidget(smallLabel(u"›"_s, strip));
            auto *button = new QPushButton(_path[i].name, strip);
            button->setObjectName(u"notes-breadcrumb-"_s + QString::number(i + 1));
            button->setFlat(true);
            button->setEnabled(i + 1 != _path.size());
            connect(button, &QPushButton::clicked, this, [this, i] { _openBreadcrumb(qsizetype(i + 1)); });
            _breadcrumbs->addWidget(button);
        }
    }
    // Widgets added to a shown strip appear only once the event loop runs; the strip shows them at once.
    for (int i = 0; i < _breadcrumbs->count(); ++i)
        if (QWidget *crumb = _breadcrumbs->itemAt(i)->widget())
            crumb->show();
    // Takes the free width, so the crumbs stay together at the left.
    _breadcrumbs->addStretch(1);
}

// Sets the controls from the state flags without touching the rows. Code that changes _busy,
// _loading, _loadingMore, _searchPending or _nextCursor has to call it, or _render, which ends
// with it.
void NotesArchivePage::_updateControls()
{
    // Reads the field and not _query, so the create buttons go off with the first character,
    // before the search is committed. Spaces alone do not count as typing.
    const bool typing = !_search->text().trimmed().isEmpty();
    _createNoteButton->setEnabled(!_busy && !_trashMode && !typing);
    _createFolderButton->setEnabled(!_busy && !_trashMode && !typing);
    _recoveryButton->setEnabled(!_busy);
    for (QAbstractButton *segment : _modes->buttons())
        segment->setEnabled(!_busy);
    // Puts the checked segment back in line with _trashMode, which decides; the button's own state
    // only mirrors it.
    _modes->button(_trashMode ? 1 : 0)->setChecked(true);
    _search->setPlaceholderText(_trashMode ? u"Çöp kutusunda ara"_s : u"Notlarda ara"_s);
    _progress->setVisible(_loading || _searchPending);
    _failedRetry->setEnabled(!_busy);
    // A cursor stands for a further page, so the button disappears after the last one.
    _loadMoreButton->setVisible(_nextCursor.has_value());
    _loadMoreButton->setEnabled(!_loadingMore);
    _loadMoreButton->setText(_loadingMore ? u"Yükleniyor"_s : u"Daha fazla not yükle"_s);
}

} // namespace orvel
