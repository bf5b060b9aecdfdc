/*
 * Shows the notes linked to one target, page by page, from the store and binding fixed at
 * construction. Loads change the rows, the cursor and the loading and failed flags, and _render
 * alone turns that state into widgets, so a change of state has to be followed by a call to it.
 * Every reset raises _generation, which makes a load begun earlier drop its answer. Provider
 * changes either render again or start over from the first page.
 */
#include "features/notes/related/related_notes_page.h"

#include "core/utils/enum_table.h"
#include "domain/repositories/notes_store_port.h"
#include "features/notes/open_note_document.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/document/text_styles.h"
#include "providers/container/provider_container.h"
#include "providers/notes/notes_providers.h"
#include "providers/shell/shell_providers.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These values are indexes into the two stacked widgets and must follow the order of the addWidget
// calls in the constructor: list, waiting, scope for _pages, and spinner, error, empty, rows for
// _body.
enum Page { listPage, spinnerPage, scopePage };
enum Body { loadingBody, failedBody, emptyBody, rowsBody };

} // namespace

QString RelatedNotesPage::routeKey(const NoteLinkTarget &target)
{
    return u"notes-linked:"_s + toCode(target.kind()) + u':' + target.syncId();
}

RelatedNotesPage::RelatedNotesPage(const ProviderContainer &container, std::shared_ptr<NotesStorePort> store,
                                   NotesStoreSession binding, NoteLinkTarget target, QString title, QWidget *parent)
    : QWidget(parent), _container(container), _store(std::move(store)), _binding(std::move(binding)),
      _target(std::move(target)), _title(std::move(title))
{
    setObjectName(u"related-notes-page"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget;
    column->addWidget(_pages);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(24, 10, 12, 10);
    auto *heading = new QLabel(_title + u" · İlgili notlar"_s);
    heading->setObjectName(u"related-notes-title"_s);
    heading->setFont(mediumTitleFont(heading->font()));
    bar->addWidget(heading, 1);
    _refresh = new OrvelIconButton(OrvelIcon::restart, u"Yenile"_s);
    _refresh->setObjectName(u"related-notes-refresh"_s);
    connect(_refresh, &QToolButton::clicked, this, [this] { _resetAndLoad(); });
    bar->addWidget(_refresh);
    listColumn->addLayout(bar);
    _body = new QStackedWidget;
    auto *spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _body->addWidget(spinner);
    QPushButton *retry = recoveryRetryButton(u"related-notes-retry"_s, u"Yeniden dene"_s);
    connect(retry, &QPushButton::clicked, this, [this] { _resetAndLoad(); });
    _body->addWidget(recoveryDialogMessage(u"related-notes-error"_s, u"İlgili notlar yüklenemedi."_s, retry));
    _body->addWidget(recoveryDialogMessage(u"related-notes-empty"_s, u"Bu kayıtla ilişkili not yok."_s));
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(12, 12, 12, 28);
    _list = new QListWidget;
    _list->setObjectName(u"related-notes-list"_s);
    _list->setSpacing(4);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { _openNote(item); });
    rowsColumn->addWidget(_list, 1);
    _footer = new QPushButton;
    _footer->setObjectName(u"related-notes-more"_s);
    _footer->setFlat(true);
    connect(_footer, &QPushButton::clicked, this, [this] { _loadMore(); });
    rowsColumn->addWidget(_footer, 0, Qt::AlignLeft);
    _body->addWidget(rows);
    listColumn->addWidget(_body, 1);
    _pages->addWidget(list);

    auto *waiting = new QWidget;
    (new QVBoxLayout(waiting))->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _pages->addWidget(waiting);

    auto *scope = new QWidget;
    auto *scopeColumn = new QVBoxLayout(scope);
    scopeColumn->setContentsMargins(24, 10, 12, 10);
    auto *scopeTitle = new QLabel(u"İlgili notlar"_s);
    scopeTitle->setFont(mediumTitleFont(scopeTitle->font()));
    scopeColumn->addWidget(scopeTitle);
    _scopeText = new QLabel;
    _scopeText->setObjectName(u"related-notes-scope"_s);
    _scopeText->setAlignment(Qt::AlignCenter);
    _scopeText->setWordWrap(true);
    scopeColumn->addWidget(_scopeText, 1);
    _pages->addWidget(scope);

    // Recorded before the watch starts, so that a report of the same value only renders and does
    // not load a second time.
    _creatorWasOn = _container.read(creatorFeatureProvider);
    const auto render = [this](const auto &) { _render(); };
    _storeWatch = container.listen(notesStoreProvider, render);
    _bindingWatch = container.listen(notesBindingProvider, render);
    _creatorWatch = container.listen(creatorFeatureProvider, [this](bool on) {
        if (_target.kind() != NoteLinkKind::creatorIdea || on == _creatorWasOn)
            return _render();
        _creatorWasOn = on;
        if (on) {
            _resetAndLoad();
        } else {
            // The rows of a switched-off workspace leave at once; answers in flight are dropped.
            ++_generation;
            _notes.clear();
            _cursor.reset();
            _loading = false;
            _render();
        }
    });
    // The revision number itself is not used; a report of it drops the loaded pages and reads the
    // first one again.
    _revisionWatch = container.listen(notesDataRevisionProvider, [this](qint64) { _resetAndLoad(); });
    // Comes last because the load renders at once and _render touches widgets from all three
    // pages.
    _resetAndLoad();
}

RelatedNotesPage::~RelatedNotesPage() = default;

// Guards the user's actions: the rows may be paged or opened only while the providers still give
// the store and binding they were read with.
bool RelatedNotesPage::_scopeCurrent() const
{
    const AsyncValue<NotesStoreSession> binding = _container.read(notesBindingProvider);
    return _container.read(notesStoreProvider) == _store && binding.hasValue() && binding.value() == _binding
           && (_target.kind() != NoteLinkKind::creatorIdea || _container.read(creatorFeatureProvider));
}

// Leaves _loading alone, since _loadPage sets it before it renders. The new number makes a load
// still running return without adding its rows to the emptied list.
void RelatedNotesPage::_resetAndLoad()
{
    const int generation = ++_generation;
    _notes.clear();
    _cursor.reset();
    _failed = false;
    _loadPage(generation, std::nullopt);
}

// Reads one page, the first when `after` is empty. If a reset happens during the read, the
// generations differ and this call returns without touching rows or flags, which then belong to
// the newer load.
void RelatedNotesPage::_loadPage(int generation, const std::optional<NoteListCursor> &after)
{
    if (generation != _generation)
        return;
    _loading = true;
    _failed = false;
    _render();
    try {
        _store->validateBinding(_binding);
        const NoteListPage page = _store->listLinkedNotes(_binding, _target, after);
        // Checked again after the read, so that rows read while the binding stopped being valid go
        // to the failure path and are not added.
        _store->validateBinding(_binding);
        if (generation != _generation)
            return;
        // Notes can shift between pages as they change, so an id already listed is skipped: A, B
        // followed by B, C gives A, B, C.
        for (const NoteSummary &note : page.items)
            if (std::ranges::none_of(_notes, [&](const NoteSummary &n) { return n.id() == note.id(); }))
                _notes.push_back(note);
        // An empty cursor ends the paging. A failed read does not get here and keeps the old
        // cursor, so the footer's retry asks for the same page again.
        _cursor = page.nextCursor;
    } catch (const std::exception &) {
        if (generation != _generation)
            return;
        _failed = true;
    }
    _loading = false;
    _render();
}

void RelatedNotesPage::_loadMore()
{
    // Without a cursor there is no next page to ask for; a failed first page is repeated through
    // the retry button, which resets.
    if (_loading || !_cursor || !_scopeCurrent())
        return;
    _loadPage(_generation, _cursor);
}

void RelatedNotesPage::_openNote(QListWidgetItem *item)
{
    if (!item || !_scopeCurrent())
        return;
    // The row carries only a key, so the note is looked up in the current _notes; a key that is no
    // longer there opens nothing.
    const QString key = item->data(kKeyRole).toString();
    const auto note =
        std::ranges::find_if(_notes, [&](const NoteSummary &n) { return u"related-note-"_s + n.id() == key; });
    if (note == _notes.end())
        return;
    try {
        _store->validateBinding(_binding);
        if (_scopeCurrent())
            openNoteDocument(this, _container, *note, _binding, _store);
    } catch (const std::exception &) {
        if (_scopeCurrent())
            SnackBarOverlay::of(this).replaceMessage(u"Not açılamadı."_s, std::chrono::seconds(4));
    }
}

// The order of the checks decides which message wins: a replaced store comes before the state of
// the binding, and a loading binding shows the spinner because it has no verdict yet. Only when
// all checks pass are the rows rebuilt.
void RelatedNotesPage::_render()
{
    const AsyncValue<NotesStoreSession> binding = _container.read(notesBindingProvider);
    const auto scope = [this](const QString &text) {
        _scopeText->setText(text);
        _pages->setCurrentIndex(scopePage);
    };
    if (_container.read(notesStoreProvider) != _store)
        return scope(u"Not çalışma alanı değişti. Sayfayı yeniden açın."_s);
    if (binding.isLoading()) {
        _pages->setCurrentIndex(spinnerPage);
        return;
    }
    if (!binding.hasValue())
        return scope(u"Not çalışma alanı doğrulanamadı."_s);
    if (!(binding.value() == _binding))
        return scope(u"Not çalışma alanı değişti. Sayfayı yeniden açın."_s);
    if (_target.kind() == NoteLinkKind::creatorIdea && !_container.read(creatorFeatureProvider))
        return scope(u"Creator bağlantıları şu anda kullanılamıyor."_s);
    _pages->setCurrentIndex(listPage);
    _refresh->setEnabled(!_loading);

    // clear() deletes the items, so an item pointer must not be kept across a render.
    _list->clear();
    for (const NoteSummary &note : _notes) {
        // The day of the last change as the user's clock shows it, like every other screen.
        auto *item = new QListWidgetItem(note.title() + u"\nDüzenlendi "_s + formatBudgetDate(note.updatedAt().toLocal()),
                                         _list);
        item->setData(kKeyRole, u"related-note-"_s + note.id());
    }
    // Loading and failure take over the body only while there are no rows; during a later page the
    // rows already read stay in view.
    if (_loading && _notes.empty())
        _body->setCurrentIndex(loadingBody);
    else if (_failed && _notes.empty())
        _body->setCurrentIndex(failedBody);
    else if (_notes.empty())
        _body->setCurrentIndex(emptyBody);
    else
        _body->setCurrentIndex(rowsBody);
    // With rows present, the footer hides during a load and returns if a cursor is left or the
    // load failed. When a second page fails, the first page's rows stay and the footer turns into
    // the retry.
    const bool more = !_loading && (_failed || _cursor);
    _footer->setVisible(more && !_notes.empty());
    _footer->setText(_failed ? u"Daha fazla not yüklenemedi. Yeniden dene"_s : u"Daha fazla not"_s);
    _footer->setIcon(orvelIcon(_failed ? OrvelIcon::restart : OrvelIcon::expandMore,
                               _footer->palette().color(QPalette::ButtonText)));
}

} // namespace orvel
