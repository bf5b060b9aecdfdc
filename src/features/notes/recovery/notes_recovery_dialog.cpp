/*
 * Lists recoverable drafts and revisions of deleted notes on two tabs, previews one entry and
 * copies it into a new note. The methods change the fields and then call _render(), which derives
 * the visible pages, rows and buttons from them. Both lists go through the same _load() and
 * _renderList() templates, with index 0 for drafts and 1 for revisions. Reading, opening and
 * copying first ask _isCurrent(), so they stop once the dialog has retired or its binding is no
 * longer current.
 */
#include "features/notes/recovery/notes_recovery_dialog.h"

#include "domain/models/notes/note_document.h"
#include "domain/repositories/notes_store_port.h"
#include "features/notes/archive/notes_date_text.h"
#include "features/notes/archive/notes_name_dialog.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The pages of a list's state stack, in the order the paged column builds them.
enum ListState { loadingState, failedState, emptyState, rowsState };
// The pages of the detail.
enum DetailState { detailLoading, detailMessage, detailPreview };

// The two-line text of a row. The overloads let _renderList() serve both kinds of entry with one
// body.
QString entryText(const NoteDraftSummary &draft)
{
    return draft.title + u"\nTaslak · "_s + formatNotesDateTime(draft.updatedAt);
}
QString entryText(const NoteRevisionSummary &revision)
{
    return u"Silinen not · sürüm "_s + QString::number(revision.sourceRevision) + u'\n'
           + notesRevisionReasonLabel(revision.reason) + u" · "_s + formatNotesDateTime(revision.createdAt);
}
// The key kept in a row and compared again in _open(). The prefixes keep a draft and a revision
// with equal ids apart: id 5 gives "notes-recovery-draft-5" and "notes-recovery-revision-5".
QString entryKey(const NoteDraftSummary &draft) { return u"notes-recovery-draft-"_s + draft.id; }
QString entryKey(const NoteRevisionSummary &revision) { return u"notes-recovery-revision-"_s + revision.id; }

} // namespace

QString notesRevisionReasonLabel(const QString &code)
{
    // Built once, on the first call. The comparison is exact and case-sensitive, so "BeforeEdit"
    // falls through to the general label.
    static const std::pair<QString, QString> labels[] = {
        {u"beforeEdit"_s, u"Düzenleme öncesi"_s},
        {u"beforeTrash"_s, u"Çöpe taşıma öncesi"_s},
        {u"beforeRestore"_s, u"Geri getirme öncesi"_s},
        {u"beforeHistoryRestore"_s, u"Sürüm geri yükleme öncesi"_s},
        {u"beforeDraftRestore"_s, u"Taslak geri yükleme öncesi"_s},
    };
    for (const auto &[stored, label] : labels)
        if (stored == code)
            return label;
    return u"Saklı sürüm"_s;
}

// Builds both the lists and the detail up front, because _render() writes to the widgets of both
// whichever one is in front.
NotesRecoveryDialog::NotesRecoveryDialog(QWidget *root, std::shared_ptr<NotesStorePort> store,
                                         NotesStoreSession binding, std::function<bool()> isBindingCurrent,
                                         std::function<void(NoteSummary)> created)
    : QDialog(root), _store(std::move(store)), _binding(std::move(binding)),
      _isBindingCurrent(std::move(isBindingCurrent)), _created(std::move(created))
{
    setWindowTitle(u"Kurtarılabilir kayıtlar"_s);
    // The window's height less 220, kept within 120 and 540: 700 gives 480, while 300 gives 80 and
    // so 120. Without a root, 760 stands in and gives 540.
    const int height = std::clamp((root ? root->height() : 760) - 220, 120, 540);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    _back = new OrvelIconButton(OrvelIcon::back, u"Kayıt listesine dön"_s);
    _back->setObjectName(u"notes-recovery-back"_s);
    connect(_back, &QToolButton::clicked, this, [this] { _backToList(); });
    titleRow->addWidget(_back);
    auto *title = new QLabel(u"Kurtarılabilir kayıtlar"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    _pages = new QStackedWidget;
    _pages->setFixedSize(620, height);
    column->addWidget(_pages);

    // The lists.
    auto *lists = new QWidget;
    auto *listColumn = new QVBoxLayout(lists);
    listColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *header = recoveryDialogNote({}, u"Bu cihazda yerel saklanan kayıtlar; tam sunucu yedeği değildir."_s);
    header->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(header);
    _tabs = new QTabBar;
    _tabs->setObjectName(u"notes-recovery-tabs"_s);
    _tabs->setExpanding(true);
    _tabs->addTab(u"Kurtarma taslakları"_s);
    _tabs->addTab(u"Silinen notların sürümleri"_s);
    listColumn->addWidget(_tabs);
    _tabPages = new QStackedWidget;
    const QString listKeys[] = {u"notes-recovery-draft-list"_s, u"notes-recovery-revision-list"_s};
    const QString empties[] = {u"Kurtarılabilir taslak bulunamadı."_s,
                               u"Silinen notlara ait saklı sürüm bulunamadı."_s};
    // The index means the same for the tab, its page, the list, the footer and the state stack;
    // _selectTab() and _renderList() rely on that.
    for (int index = 0; index < 2; ++index) {
        _lists[index] = new QListWidget;
        _lists[index]->setObjectName(listKeys[index]);
        connect(_lists[index], &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { _open(item); });
        QPushButton *retry = recoveryRetryButton(u"notes-recovery-retry"_s, u"Yeniden dene"_s);
        // The retry button starts over from the first page. The footer reads on from the cursor,
        // and so also repeats a later page that failed.
        const auto reload = [this, index](bool reset) { index == 0 ? _loadDrafts(reset) : _loadRevisions(reset); };
        connect(retry, &QPushButton::clicked, this, [reload] { reload(true); });
        _footers[index] = new QPushButton;
        _footers[index]->setFlat(true);
        connect(_footers[index], &QPushButton::clicked, this, [reload] { reload(false); });
        _tabPages->addWidget(recoveryPagedListColumn(u"notes-recovery-"_s, u"Kayıtlar yüklenemedi. Kaynak veriler korunuyor."_s,
                                                     retry, empties[index], _lists[index], _footers[index],
                                                     _listStates[index]));
    }
    listColumn->addWidget(_tabPages, 1);
    // Connected only after the tabs were added: adding the first tab emits currentChanged, and
    // _selectTab() would then have used _tabPages before it was set.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { _selectTab(index); });
    _pages->addWidget(lists);

    // The detail of one entry.
    _detail = new QStackedWidget;
    // The three pages are added in the order of DetailState, whose values _render() uses as page
    // indexes.
    _detail->addWidget(recoveryDialogProgress(u"notes-recovery-detail-loading"_s));
    auto *message = new QWidget;
    _detailMessage = new QLabel;
    _detailMessage->setObjectName(u"notes-recovery-detail-message"_s);
    _detailMessage->setAlignment(Qt::AlignCenter);
    _detailMessage->setWordWrap(true);
    (new QVBoxLayout(message))->addWidget(_detailMessage);
    _detail->addWidget(message);
    auto *preview = new QWidget;
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(u"Salt okunur düz metin önizlemesi"_s);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    previewColumn->addWidget(heading);
    QLabel *keeps = recoveryDialogNote({}, u"Biçimlendirme, tablo ve sütunlar ayrı kopyada korunur."_s);
    QFont small = keeps->font();
    small.setPixelSize(12);
    keeps->setFont(small);
    previewColumn->addWidget(keeps);
    _plainText = new QLabel;
    _plainText->setObjectName(u"notes-recovery-plain-text"_s);
    _plainText->setWordWrap(true);
    _plainText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _plainText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _plainText->setMargin(10);
    _plainText->setStyleSheet(u"QLabel { border: 1px solid palette(mid); border-radius: 8px; }"_s);
    QScrollArea *box = recoveryScrollArea(_plainText, u"notes-recovery-preview-box"_s);
    // 46% of the page height, kept within 72 and 220: a height of 540 gives 248 and so 220, and
    // 120 gives 55 and so 72.
    box->setFixedHeight(std::clamp(int(height * 0.46), 72, 220));
    previewColumn->addWidget(box);
    previewColumn->addSpacing(8);
    previewColumn->addWidget(new QLabel(u"Yeni notun adı"_s));
    _title = new QLineEdit;
    _title->setObjectName(u"notes-recovery-new-title"_s);
    // The limit also holds for setText(), so a longer recovered title is cut when _open() fills
    // the field.
    _title->setMaxLength(200);
    connect(_title, &QLineEdit::returnPressed, this, [this] { _copy(); });
    previewColumn->addWidget(_title);
    _titleProblem = new QLabel;
    _titleProblem->setObjectName(u"notes-recovery-title-problem"_s);
    _titleProblem->setWordWrap(true);
    showAsRecoveryError(*_titleProblem);
    previewColumn->addWidget(_titleProblem);
    previewColumn->addWidget(
        recoveryDialogNote({}, u"Kaynak notun üzerine yazılmaz; kopya kök klasöre eklenir."_s));
    previewColumn->addStretch(1);
    _detail->addWidget(recoveryScrollArea(preview, u"notes-recovery-detail-scroll"_s));
    _pages->addWidget(_detail);

    auto [cancel, copy] = recoveryDialogActions(this, u"notes-recovery-"_s, u"notes-recovery-copy"_s, [this] { _copy(); });
    _copyButton = copy;
    _copyButton->setText(u"Ayrı not oluştur"_s);
    _copyButton->setIcon(orvelIcon(OrvelIcon::add, _copyButton->palette().color(QPalette::ButtonText)));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(_copyButton);
    column->addLayout(actions);

    // Drawn with nothing loaded yet, so the lists start on their progress page. The first read
    // waits for the event loop and is dropped if the dialog is destroyed before that.
    _render();
    QTimer::singleShot(0, this, [this] { _loadDrafts(true); });
}

// Does nothing once retired, so the dialog empties itself and queues its closing a single time.
void NotesRecoveryDialog::bindingChanged()
{
    if (!_retired && !_isBindingCurrent())
        _retire();
}

// Sets a flag that nothing resets, so later reads, openings and copies stop at _isCurrent(). The
// lists and previews are emptied before _render(), which then hides the pages and the buttons for
// going back and copying.
void NotesRecoveryDialog::_retire()
{
    _retired = true;
    _drafts = {};
    _revisions = {};
    _draftPreview.reset();
    _revisionPreview.reset();
    _selected = false;
    _title->clear();
    _render();
    // After the current event: the change may come from inside the opener's own handler.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been closed in the meantime, and then needs no second reject().
        if (isVisible())
            reject();
    });
}

// Reads one page into a list and redraws. `read` gets the cursor, or none for the first page, and
// asks for one entry more than a page: of 31 entries returned, append() keeps 30, sets hasMore and
// makes the 30th the new cursor.
template <class Entry, class Read>
void NotesRecoveryDialog::_load(List<Entry> &list, bool reset, Read read)
{
    if (!_isCurrent())
        return;
    // A reset drops the taken ids and the cursor along with the entries. If the ids stayed, the
    // entries read again would be skipped as repeats.
    if (reset)
        list = {};
    const std::optional<Entry> cursor = list.cursor;
    try {
        // When the read throws, append() is not reached: the entries and the cursor stay as they
        // were, and the same page can be asked for again.
        list.append(read(cursor));
        list.failed = false;
    } catch (const std::exception &) {
        // The store's words are not shown: the list says only that it could not be read.
        list.failed = true;
    }
    // Set after a failure too, as it means that a read has ended; until then an empty list stays
    // on its progress page.
    list.loaded = true;
    _render();
}

void NotesRecoveryDialog::_loadDrafts(bool reset)
{
    _load(_drafts, reset, [this](const std::optional<NoteDraftSummary> &after) {
        return _store->listRecoverableDrafts(_binding, after ? std::optional(after->id) : std::nullopt,
                                             after ? std::optional(after->updatedAt) : std::nullopt, kPageSize + 1);
    });
}

// This store call takes the time before the id, the reverse of listRecoverableDrafts().
void NotesRecoveryDialog::_loadRevisions(bool reset)
{
    _load(_revisions, reset, [this](const std::optional<NoteRevisionSummary> &after) {
        return _store->listOrphanRevisions(_binding, after ? std::optional(after->createdAt) : std::nullopt,
                                           after ? std::optional(after->id) : std::nullopt, kPageSize + 1);
    });
}

// Shows the list of the chosen tab. The test below looks at the entries and not at `loaded`, so a
// revision list that came back empty or failed is read again whenever its tab is chosen.
void NotesRecoveryDialog::_selectTab(int index)
{
    if (!_isCurrent())
        return;
    _tabPages->setCurrentIndex(index);
    // The deleted notes' revisions are read only once their tab is first chosen.
    if (index == 1 && _revisions.entries.empty())
        _loadRevisions(true);
}

// Finds the entry by the key of its row and reads its preview from the store. _selected is set
// before the read, so a failure still turns to the detail page, where _render() shows the message.
void NotesRecoveryDialog::_open(QListWidgetItem *item)
{
    if (!item || !_isCurrent())
        return;
    const QString key = item->data(kKeyRole).toString();
    _selected = true;
    // Both are reset because _render() and _copy() look at the draft first: one left over would
    // hide a revision opened after it.
    _draftPreview.reset();
    _revisionPreview.reset();
    _detailError.reset();
    try {
        for (const NoteDraftSummary &draft : _drafts.entries)
            if (key == entryKey(draft)) {
                _draftPreview = _store->readDraft(_binding, draft.documentId, draft.id);
                _title->setText(_draftPreview->summary.title);
            }
        for (const NoteRevisionSummary &revision : _revisions.entries)
            if (key == entryKey(revision)) {
                _revisionPreview = _store->readRevision(_binding, revision.documentId, revision.id);
                _title->setText(_revisionPreview->title);
            }
    } catch (const std::exception &) {
        _detailError = u"Bu kayıt okunamadı. Kaynak korunuyor."_s;
    }
    _titleProblem->clear();
    _render();
}

// Drops only the state of the detail. The lists keep their entries and cursors, so going back
// needs no read from the store.
void NotesRecoveryDialog::_backToList()
{
    _selected = false;
    _draftPreview.reset();
    _revisionPreview.reset();
    _detailError.reset();
    _title->clear();
    _titleProblem->clear();
    _render();
}

// Runs from the button and from Return in the title field. The field does not depend on whether
// the button is shown or enabled, so the conditions are tested here.
void NotesRecoveryDialog::_copy()
{
    if (!_isCurrent() || (!_draftPreview && !_revisionPreview))
        return;
    // The trimmed title is both the one checked and the one given to the store: "  Plan " becomes
    // "Plan", and a title of blanks is checked as an empty one.
    const QString title = _title->text().trimmed();
    if (const std::optional<QString> problem = notesNameProblem(title)) {
        _titleProblem->setText(*problem);
        return;
    }
    _titleProblem->clear();
    try {
        const NoteDocument copy = _draftPreview ? _store->copyDraft(_binding, *_draftPreview, title)
                                                : _store->copyRevision(_binding, *_revisionPreview, title);
        // Asked again because the binding may have changed during the store call; the dialog then
        // reports no result.
        if (_isCurrent())
            _created(copy.summary);
    } catch (const std::exception &) {
        // The preview stays set, so _render() puts this text under the title field and the copy
        // can be tried again.
        _detailError = u"Ayrı not oluşturulamadı. Kaynak kayıt korunuyor."_s;
        _render();
    }
}

// Rebuilds the rows and picks the state page and the footer. Entries take precedence over a
// failure: if the second page fails after 30 rows, the rows stay and the footer offers the retry,
// while a failure without rows takes the whole page.
template <class Entry>
void NotesRecoveryDialog::_renderList(const List<Entry> &list, int index)
{
    QListWidget *rows = _lists[index];
    // Deletes the old items, including the clicked one when _open() ends in _render(); by then
    // _open() has copied its key.
    rows->clear();
    for (const Entry &entry : list.entries) {
        auto *item = new QListWidgetItem(entryText(entry), rows);
        item->setData(kKeyRole, entryKey(entry));
        item->setIcon(orvelIcon(index == 0 ? OrvelIcon::editNote : OrvelIcon::history,
                                rows->palette().color(QPalette::Text)));
    }
    if (!list.loaded && list.entries.empty())
        _listStates[index]->setCurrentIndex(loadingState);
    else if (list.failed && list.entries.empty())
        _listStates[index]->setCurrentIndex(failedState);
    else if (list.entries.empty())
        _listStates[index]->setCurrentIndex(emptyState);
    else
        _listStates[index]->setCurrentIndex(rowsState);
    QPushButton *footer = _footers[index];
    const bool retry = list.failed && !list.entries.empty();
    footer->setVisible(!list.entries.empty() && (list.hasMore || list.failed));
    footer->setObjectName(retry ? u"notes-recovery-more-retry"_s : u"notes-recovery-load-more"_s);
    footer->setText(retry ? u"Daha fazla yüklenemedi · yeniden dene"_s : u"Daha fazla yükle"_s);
}

void NotesRecoveryDialog::_render()
{
    _renderList(_drafts, 0);
    _renderList(_revisions, 1);
    const bool previewing = _draftPreview || _revisionPreview;
    _pages->setVisible(!_retired);
    _pages->setCurrentIndex(_selected ? 1 : 0);
    _back->setVisible(_selected && !_retired);
    _copyButton->setVisible(previewing && !_retired);
    _copyButton->setEnabled(_isCurrent());
    // With a preview, an error stems from copying and goes under the title field. Without one, the
    // message page carries it; that page is also set while no entry is selected, but the lists are
    // in front then.
    if (previewing) {
        const QString text = _draftPreview ? _draftPreview->content.plainText() : _revisionPreview->content.plainText();
        _plainText->setText(text.isEmpty() ? u"(Boş içerik)"_s : text);
        _detail->setCurrentIndex(detailPreview);
        if (_detailError)
            _titleProblem->setText(*_detailError);
    } else {
        _detailMessage->setText(_detailError.value_or(u"Önizleme kullanılamıyor."_s));
        _detail->setCurrentIndex(detailMessage);
    }
}

NotesRecoveryDialog *showNotesRecoveryDialog(QWidget *context, std::shared_ptr<NotesStorePort> store,
                                             NotesStoreSession binding, std::function<bool()> isBindingCurrent,
                                             std::function<void(std::optional<NoteSummary>)> onResult)
{
    // Filled in by the builder below, which captures by reference and moves the arguments out, so
    // it has to run before this function returns and no more than once. If it does not run, the
    // result is null.
    NotesRecoveryDialog *dialog = nullptr;
    showOrvelDialog<NoteSummary>(
        context,
        [&](QWidget *root, DialogPop<NoteSummary> pop) -> QDialog * {
            return dialog = new NotesRecoveryDialog(root, std::move(store), std::move(binding),
                                                    std::move(isBindingCurrent), std::move(pop));
        },
        std::move(onResult), {.routeName = u"notes-recovery"_s});
    return dialog;
}

} // namespace orvel
