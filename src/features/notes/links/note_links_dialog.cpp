/*
 * Lets a note's link targets be ticked and unticked against a paged list read from the store, and
 * hands the difference to a callback on save. A change of tab, search text or filter goes through
 * _reset, which empties the rows and raises _generation; _loadPage then reads a page and drops its
 * answer if the generation has moved on. Ticks live in _toAdd and _toRemove, apart from the rows,
 * so they survive those reloads. _render redraws the widgets from this state. Once the
 * availability token says no, _retire clears everything and the dialog stays on its notice.
 */
#include "features/notes/links/note_links_dialog.h"

#include "core/utils/enum_table.h"
#include "domain/repositories/notes_store_port.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The values are indexes into _content, so they must keep the order in which the constructor adds
// its two pages.
enum ContentPage { workingPage, unavailablePage };
// Indexes into _area, in the order the constructor adds them: spinner, failure, empty text, rows.
enum AreaPage { loadingArea, failedArea, emptyArea, rowsArea };

// The kind is part of the key, so a category and a content idea with the same sync id still get
// different object names.
QString targetKey(const NoteLinkTarget &target)
{
    return toCode(target.kind()) + u'-' + target.syncId();
}

} // namespace

// Builds all the widgets before it listens for availability or loads, because _render writes to
// them without checking for null.
NoteLinksDialog::NoteLinksDialog(QWidget *root, NoteLinksDialogConfig config, std::function<void(NoteLinkChanges)> save)
    : QDialog(root), _config(std::move(config)), _save(std::move(save))
{
    setWindowTitle(u"Not bağlantıları"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QLabel(u"Not bağlantıları"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    column->addWidget(title);

    _content = new QStackedWidget;
    // The height follows the window within limits: a root 600 high gives 380, one 1000 high gives
    // 780 cut to 480, and one 300 high gives 80 raised to 120. Without a root, 700 is assumed,
    // which gives 480.
    _content->setFixedSize(560, std::clamp((root ? root->height() : 700) - 220, 120, 480));
    column->addWidget(_content);

    auto *working = new QWidget;
    auto *body = new QVBoxLayout(working);
    body->setContentsMargins(0, 0, 0, 0);
    QLabel *line = recoveryDialogNote({}, u"Bağlantıyı kaldırmak notu veya hedef kaydı silmez."_s);
    line->setAlignment(Qt::AlignCenter);
    body->addWidget(line);
    _tabs = new QTabBar;
    _tabs->setObjectName(u"note-links-tabs"_s);
    _tabs->setExpanding(true);
    _tabs->addTab(u"Kategoriler"_s);
    if (_config.creatorOffered)
        _tabs->addTab(u"İçerikler"_s);
    // Connected after the tabs are added, since adding the first tab already changes the current
    // index and that is not a choice of the user.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { _selectKind(index); });
    body->addWidget(_tabs);
    body->addSpacing(8);
    auto *searchRow = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setObjectName(u"note-links-search"_s);
    _search->setPlaceholderText(u"Ara"_s);
    _search->addAction(orvelIcon(OrvelIcon::search, palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    searchRow->addWidget(_search, 1);
    _clearSearch = new OrvelIconButton(OrvelIcon::close, u"Aramayı temizle"_s);
    _clearSearch->setObjectName(u"note-links-clear-search"_s);
    connect(_clearSearch, &QToolButton::clicked, this, [this] { _search->clear(); });
    searchRow->addWidget(_clearSearch);
    body->addLayout(searchRow);
    _linkedOnlyBox = new QCheckBox(u"Kayıtlı bağlantılar"_s);
    _linkedOnlyBox->setObjectName(u"note-links-selected-only"_s);
    // Changing the filter rereads the list from its first page; the pending ticks stay, even for
    // targets the filter now hides.
    connect(_linkedOnlyBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!_available() || on == _linkedOnly)
            return;
        _linkedOnly = on;
        _resetAndLoad();
    });
    body->addWidget(_linkedOnlyBox);
    _dirty = new QLabel;
    _dirty->setObjectName(u"note-links-dirty-state"_s);
    body->addWidget(_dirty);

    auto *list = new QWidget;
    list->setObjectName(u"note-links-list"_s);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    _area = new QStackedWidget;
    auto *spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new BusyCircle(28, 3), 0, Qt::AlignCenter);
    _area->addWidget(spinner);
    QPushButton *retry = recoveryRetryButton(u"note-links-retry"_s, u"Yeniden dene"_s);
    connect(retry, &QPushButton::clicked, this, [this] { _resetAndLoad(); });
    _area->addWidget(recoveryDialogMessage(u"note-links-failed"_s, u"Bağlantılar yüklenemedi."_s, retry));
    auto *empty = new QWidget;
    _emptyText = new QLabel;
    _emptyText->setObjectName(u"note-links-empty"_s);
    _emptyText->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(empty))->addWidget(_emptyText);
    _area->addWidget(empty);
    _rows = new QListWidget;
    _rows->setObjectName(u"note-links-rows"_s);
    _rows->setSelectionMode(QAbstractItemView::NoSelection);
    _area->addWidget(_rows);
    listColumn->addWidget(_area, 1);
    _footer = new QPushButton;
    _footer->setFlat(true);
    // Continues from _cursor under the current generation, so the new rows join the old ones. A
    // failed page leaves _cursor as it was, so the same button serves as its retry.
    connect(_footer, &QPushButton::clicked, this, [this] {
        if (_available() && !_loading && (_hasMore || _failed) && !_options.empty())
            _loadPage(_generation, _cursor);
    });
    listColumn->addWidget(_footer, 0, Qt::AlignLeft);
    body->addWidget(list, 1);
    _content->addWidget(working);

    auto *gone = new QWidget;
    auto *notice = new QLabel(u"Not oturumu artık kullanılamıyor."_s);
    notice->setObjectName(u"note-links-unavailable"_s);
    notice->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(gone))->addWidget(notice);
    _content->addWidget(gone);

    // The whole pending state goes out, including targets of the other tab or outside the current
    // search. With nothing pending, both lists are empty and the callback still runs.
    auto [cancel, saveButton] = recoveryDialogActions(this, u"note-links-"_s, u"note-links-save"_s, [this] {
        if (!_available())
            return;
        std::vector<NoteLinkTarget> add;
        std::vector<NoteLinkTarget> remove;
        for (const auto &[key, target] : _toAdd)
            add.push_back(target);
        for (const auto &[key, target] : _toRemove)
            remove.push_back(target);
        _save(NoteLinkChanges(add, remove));
    });
    _saveButton = saveButton;
    _saveButton->setText(u"Kaydet"_s);
    _saveButton->setIcon(orvelIcon(OrvelIcon::check, _saveButton->palette().color(QPalette::ButtonText)));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(_saveButton);
    column->addLayout(actions);

    const std::weak_ptr<int> alive = _alive;
    // A token that says no retires the dialog; another notification while it is still live rereads
    // the list from the start. The weak pointer is tested before `this` is touched.
    _availabilityListener = _config.available->addListener([this, alive] {
        if (alive.expired())
            return;
        if (!_config.available->available())
            _retire();
        else if (!_retired)
            _resetAndLoad();
    });
    if (_available())
        _resetAndLoad();
    else
        _retire();
}

// Expires the guard first, so a delayed search or a listener call that arrives late returns before
// it reads a member.
NoteLinksDialog::~NoteLinksDialog()
{
    _alive.reset();
    ++_generation;
    _config.available->removeListener(_availabilityListener);
}

// _retired outlasts the token: if the token says yes again, the dialog stays unavailable.
bool NoteLinksDialog::_available() const { return !_retired && _config.available->available(); }

// The remembered state wins over the row's own flag. The two differ when a page read later reports
// a new stored state for a target that has a pending change; the change is still judged against
// the state it was made from.
bool NoteLinksDialog::_base(const NoteLinkOption &option) const
{
    const auto stored = _baseState.find(_key(option.target));
    return stored != _baseState.end() ? stored->second : option.linked;
}

// A pending addition shows as ticked, a pending removal as unticked, and without either the base
// state decides.
bool NoteLinksDialog::_selected(const NoteLinkOption &option) const
{
    const TargetKey key = _key(option.target);
    if (_toAdd.contains(key))
        return true;
    return _base(option) && !_toRemove.contains(key);
}

bool NoteLinksDialog::_selectable(const NoteLinkOption &option) const
{
    // A deleted target can only be unlinked, or linked again after unlinking it here.
    return option.unavailable ? _base(option) : true;
}

// Records a tick as a difference from the base state, so going back to that state leaves nothing
// pending. For a linked target, unticking puts it in _toRemove and pendingCount rises by 1;
// ticking it again erases it and the count falls back. Targets that are not among the loaded rows
// are ignored, because their base state cannot be judged.
void NoteLinksDialog::toggle(const NoteLinkTarget &target, bool checked)
{
    if (!_available())
        return;
    const auto found = std::ranges::find_if(_options, [&](const NoteLinkOption &o) { return o.target == target; });
    if (found == _options.end() || !_selectable(*found))
        return;
    const TargetKey key = _key(target);
    const bool base = _base(*found);
    if (checked && base) {
        _toRemove.erase(key);
    } else if (checked) {
        _toAdd.insert_or_assign(key, target);
    } else if (base) {
        // Erased here so that one key cannot stand in both maps and be counted or sent twice.
        _toAdd.erase(key);
        _toRemove.insert_or_assign(key, target);
    } else {
        _toAdd.erase(key);
    }
    // With nothing pending any more, the base moves on to what the row's last read said, which may
    // be newer than the state the change was measured against.
    if (!_toAdd.contains(key) && !_toRemove.contains(key))
        _baseState[key] = found->linked;
    _render();
}

// Raising the generation makes delayed searches and running reads stale; the caller passes the
// returned number to the read that replaces them. _loading is set here already, so the render that
// follows shows the spinner and not the empty text. Pending changes are left alone.
int NoteLinksDialog::_reset()
{
    ++_generation;
    _options.clear();
    _cursor.reset();
    _hasMore = false;
    _loading = _available();
    _failed = false;
    return _generation;
}

void NoteLinksDialog::_resetAndLoad()
{
    const int generation = _reset();
    _render();
    if (_available())
        _loadPage(generation, std::nullopt);
}

// Reads the first page when `after` is empty and a following one otherwise. Just the first sets
// _loading, since later pages keep the present rows in view.
void NoteLinksDialog::_loadPage(int generation, const std::optional<NoteLinkCursor> &after)
{
    if (!_available() || generation != _generation)
        return;
    _loading = !after;
    _failed = false;
    try {
        const NoteLinkPage page = _config.store->listLinkTargets(_config.binding, _config.note, _kind, _linkedOnly,
                                                                 _search->text(), after);
        // Asked again after the store call: if the list was reset or the dialog retired meanwhile,
        // these items belong to another question and must not be mixed in.
        if (generation != _generation)
            return;
        for (const NoteLinkOption &option : page.items) {
            const TargetKey key = _key(option.target);
            // A target with a pending change keeps the base it was changed from; overwriting it
            // could turn a pending addition into one for a target counted as linked.
            if (!_toAdd.contains(key) && !_toRemove.contains(key))
                _baseState[key] = option.linked;
            // A target that moved between pages is listed once.
            if (std::ranges::none_of(_options, [&](const NoteLinkOption &o) { return o.target == option.target; }))
                _options.push_back(option);
        }
        // Set after the items are merged, so an exception on the way leaves the cursor on the page
        // that has to be read again.
        _cursor = page.next;
        _hasMore = page.next.has_value();
    } catch (const std::exception &) {
        if (generation != _generation)
            return;
        // The store's own words are not shown; the pending changes stay as they are.
        _failed = true;
    }
    _loading = false;
    _render();
}

// Empties the list at once and delays the read. Typing two letters within 200 ms raises the
// generation from, say, 5 to 6; the first timer carries 5, finds 6 and returns, and the second one
// reads. A tab change during the wait also makes the timer stale, and its own read already uses
// the new text.
void NoteLinksDialog::_onSearchChanged()
{
    if (!_available())
        return;
    const int generation = _reset();
    _render();
    // Only the text that stood unchanged for the whole wait is asked for.
    const std::weak_ptr<int> alive = _alive;
    _config.delay(kSearchDebounce, [this, alive, generation] {
        if (!alive.expired())
            _loadPage(generation, std::nullopt);
    });
}

void NoteLinksDialog::_selectKind(int index)
{
    if (!_available())
        return;
    const NoteLinkKind kind = index == 0 ? NoteLinkKind::category : NoteLinkKind::creatorIdea;
    // Returning to the kind already shown does not reread it, and content ideas are refused unless
    // they were offered.
    if (kind == _kind || (kind == NoteLinkKind::creatorIdea && !_config.creatorOffered))
        return;
    _kind = kind;
    _resetAndLoad();
}

// Runs once and cannot be undone. The pending changes go with the rows, so pendingCount is 0 and
// nothing is left to save.
void NoteLinksDialog::_retire()
{
    if (_retired)
        return;
    _retired = true;
    ++_generation;
    _toAdd.clear();
    _toRemove.clear();
    _baseState.clear();
    _options.clear();
    _cursor.reset();
    _hasMore = _loading = _failed = false;
    _render();
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // Clearing the field here is not a search, so its textChanged signal is held back.
        const QSignalBlocker quiet(_search);
        _search->clear();
    });
}

// Redraws from the members alone, so a method that changes state has to call it afterwards. The
// spinner, failure and empty pages need an empty list; with rows present, a failed further page
// shows in the footer and the rows stay.
void NoteLinksDialog::_render()
{
    const bool available = _available();
    _content->setCurrentIndex(available ? workingPage : unavailablePage);
    _saveButton->setEnabled(available);
    const int pending = pendingCount();
    _dirty->setText(pending ? QString::number(pending) + u" bağlantı değişikliği bekliyor."_s
                            : u"Bekleyen bağlantı değişikliği yok."_s);
    _clearSearch->setVisible(!_search->text().isEmpty());
    if (_loading && _options.empty()) {
        _area->setCurrentIndex(loadingArea);
    } else if (_failed && _options.empty()) {
        _area->setCurrentIndex(failedArea);
    } else if (_options.empty()) {
        // A search of nothing but spaces counts as none here: under the filter it gives the "no
        // stored links" text, while without the filter an empty list gets the "no match" text.
        _emptyText->setText(_linkedOnly && _search->text().trimmed().isEmpty() ? u"Bu notta kayıtlı bağlantı yok."_s
                                                                                : u"Bu aramayla eşleşen kayıt yok."_s);
        _area->setCurrentIndex(emptyArea);
    } else {
        _area->setCurrentIndex(rowsArea);
    }
    const bool footer = !_options.empty() && (_hasMore || _failed);
    _footer->setVisible(footer);
    _footer->setObjectName(_failed ? u"note-links-retry-more"_s : u"note-links-more"_s);
    _footer->setText(_failed ? u"Yeniden dene"_s : u"Daha fazla kayıt"_s);
    _footer->setIcon(orvelIcon(_failed ? OrvelIcon::restart : OrvelIcon::expandMore,
                               _footer->palette().color(QPalette::ButtonText)));
    _renderRows();
}

// Builds the rows anew on each render, so a tick is kept in the pending maps and not in the
// checkboxes, which are gone after the next clear().
void NoteLinksDialog::_renderRows()
{
    _rows->clear();
    const bool pending = pendingCount() > 0;
    for (const NoteLinkOption &option : _options) {
        auto *item = new QListWidgetItem(_rows);
        item->setData(kKeyRole, u"note-links-target-"_s + targetKey(option.target));
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        auto *box = new QCheckBox(option.title);
        box->setObjectName(u"note-links-target-"_s + targetKey(option.target));
        box->setChecked(_selected(option));
        box->setEnabled(_available() && _selectable(option));
        // Copied because _options may be emptied or reallocated before the queued toggle runs;
        // toggle then looks the target up again.
        const NoteLinkTarget target = option.target;
        connect(box, &QCheckBox::clicked, this, [this, target](bool checked) {
            // Rebuilt after the click has ended: the box is one of the rows.
            QTimer::singleShot(0, this, [this, target, checked] { toggle(target, checked); });
        });
        layout->addWidget(box, 1);
        if (option.unavailable) {
            auto *deleted = new QLabel(u"Silinmiş kayıt"_s);
            deleted->setEnabled(false);
            layout->addWidget(deleted);
        }
        // Goes by the stored link and not the tick, so a target just ticked gets no open button
        // until it has been saved.
        if (option.linked && !option.unavailable) {
            auto *open = new OrvelIconButton(OrvelIcon::forward,
                                             pending ? u"Önce değişiklikleri kaydedin"_s : u"Bağlantılı kaydı aç"_s);
            open->setObjectName(u"note-links-open-"_s + targetKey(option.target));
            // Opening closes the dialog without a result, which would lose pending changes; so the
            // button is off while there are some, and the click handler checks again.
            open->setEnabled(_available() && !pending);
            connect(open, &QToolButton::clicked, this, [this, option] {
                if (!_available() || pendingCount() > 0 || !_config.openTarget)
                    return;
                _config.openTarget(option);
                reject();
            });
            layout->addWidget(open);
        }
        // The list does not size an item by its widget, so the row's height has to be given to it.
        item->setSizeHint(row->sizeHint());
        _rows->setItemWidget(item, row);
    }
}

NoteLinksDialog *showNoteLinksDialog(QWidget *context, NoteLinksDialogConfig config,
                                     std::function<void(std::optional<NoteLinkChanges>)> onResult)
{
    NoteLinksDialog *dialog = nullptr;
    showOrvelDialog<NoteLinkChanges>(
        context,
        [&](QWidget *root, DialogPop<NoteLinkChanges> pop) -> QDialog * {
            // `dialog` and `config` are captured by reference, so this builder has to run before
            // showOrvelDialog returns. The pop callback serves as the dialog's save callback and
            // carries the changes to `onResult`.
            return dialog = new NoteLinksDialog(root, std::move(config), std::move(pop));
        },
        std::move(onResult), {.routeName = u"note-links-dialog"_s});
    return dialog;
}

} // namespace orvel
