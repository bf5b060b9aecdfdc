/*
 * Shows a note's recovery drafts and earlier revisions in one list and reports the one the user
 * clicks. The two kinds are paged separately, each with its own entries, cursor and error, so one
 * can fail or grow without touching the other. Each load ends in _render, which rebuilds the whole
 * list from that state. Rows carry a text key, and _activate turns a clicked key into another load
 * or a choice. The availability check guards loading and clicking, and its loss swaps the list for
 * a notice.
 */
#include "features/notes/history/notes_history_picker.h"

#include "domain/repositories/notes_store_port.h"
#include "features/notes/archive/notes_date_text.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

NotesHistoryPicker::NotesHistoryPicker(QWidget *root, std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                                       QString noteId, std::function<bool()> available,
                                       std::function<void(NotesHistoryChoice)> choose)
    : QDialog(root), _store(std::move(store)), _binding(std::move(binding)), _noteId(std::move(noteId)),
      _isAvailable(std::move(available)), _choose(std::move(choose))
{
    setObjectName(u"notes-history-picker"_s);
    setWindowTitle(u"Sürüm geçmişi"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QLabel(u"Sürüm geçmişi"_s, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    column->addWidget(title);

    _stack = new QStackedWidget(this);
    _stack->setFixedSize(520, 420);
    _list = new QListWidget;
    _list->setObjectName(u"notes-history-list"_s);
    _list->setWordWrap(true);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { _activate(item); });
    // The order of adding matters: _render picks the list as index 0 and the notice below as index
    // 1.
    _stack->addWidget(_list);
    auto *notice = new QLabel(u"Bu not değiştirildi. Pencereyi kapatın."_s);
    notice->setObjectName(u"notes-history-unavailable"_s);
    notice->setAlignment(Qt::AlignCenter);
    _stack->addWidget(notice);
    column->addWidget(_stack);

    _close = new QPushButton(u"Kapat"_s, this);
    _close->setObjectName(u"notes-history-close"_s);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(_close, 0, Qt::AlignRight);

    // The loads come last because they end in _render, which uses the stack, the list and the
    // close button.
    _loadDrafts();
    _loadRevisions();
}

void NotesHistoryPicker::availabilityChanged()
{
    // Once false this stays false: the && then no longer asks _isAvailable, so a picker that lost
    // its note does not come back to life.
    _availableNow = _availableNow && _isAvailable();
    _render();
}

void NotesHistoryPicker::_loadDrafts()
{
    if (!_available())
        return;
    try {
        // Without a cursor both optionals are empty and reading starts at the beginning; otherwise
        // the cursor's id and time go together to continue from there.
        _drafts.append(_store->listDrafts(_binding, _noteId, kPageSize + 1,
                                          _drafts.cursor ? std::optional(_drafts.cursor->id) : std::nullopt,
                                          _drafts.cursor ? std::optional(_drafts.cursor->updatedAt) : std::nullopt));
        // Reached only when the read succeeded. If the store throws, append is not called, so the
        // drafts already listed and the cursor remain, and a retry repeats the same request.
        _drafts.error.reset();
    } catch (const std::exception &) {
        _drafts.error = u"Taslaklar yüklenemedi."_s;
    }
    _render();
}

void NotesHistoryPicker::_loadRevisions()
{
    if (!_available())
        return;
    try {
        // Pages like the drafts, but continues by source revision instead of time, and the store
        // takes the limit last here.
        _revisions.append(_store->listRevisions(
            _binding, _noteId, _revisions.cursor ? std::optional(_revisions.cursor->id) : std::nullopt,
            _revisions.cursor ? std::optional(_revisions.cursor->sourceRevision) : std::nullopt, kPageSize + 1));
        _revisions.error.reset();
    } catch (const std::exception &) {
        _revisions.error = u"Sürümler yüklenemedi."_s;
    }
    _render();
}

void NotesHistoryPicker::_render()
{
    _stack->setCurrentIndex(_available() ? 0 : 1);
    _close->setEnabled(_available());
    // Deletes every item, so no QListWidgetItem pointer may be used after a render.
    _list->clear();
    const auto add = [this](const QString &text, const QString &key, bool heading = false) {
        auto *item = new QListWidgetItem(text, _list);
        item->setData(kKeyRole, key);
        if (heading) {
            // A heading is enabled but not selectable. Its empty key matches nothing in _activate,
            // so a click on it has no effect.
            item->setFlags(Qt::ItemIsEnabled);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    };
    // An error takes the place of the "more" row but keeps its key, so clicking it runs the same
    // load again.
    const auto footer = [&](const auto &page, const QString &more, const QString &key) {
        if (page.error)
            add(u"Yeniden dene · "_s + *page.error, key);
        else if (page.hasMore)
            add(more, key);
    };
    add(u"Kurtarma taslakları"_s, QString(), true);
    for (const NoteDraftSummary &draft : _drafts.entries)
        add(draft.title + u"\nKurtarma taslağı · kaynak sürüm "_s + QString::number(draft.baseRevision),
            u"note-history-draft-"_s + draft.id);
    footer(_drafts, u"Daha fazla taslak"_s, u"notes-history-more-drafts"_s);
    add(u"Önceki sürümler"_s, QString(), true);
    for (const NoteRevisionSummary &revision : _revisions.entries)
        add(u"Sürüm "_s + QString::number(revision.sourceRevision) + u"\nÖnceki kayıt · "_s +
                formatNotesDateTime(revision.createdAt),
            u"note-history-revision-"_s + revision.id);
    footer(_revisions, u"Daha eski sürümler"_s, u"notes-history-more-revisions"_s);
    // Shown only when neither load failed, since after an error an empty list does not prove that
    // there is nothing.
    if (_drafts.entries.empty() && _revisions.entries.empty() && !_drafts.error && !_revisions.error)
        add(u"Henüz önceki sürüm veya kurtarma taslağı yok."_s, QString(), true);
}

void NotesHistoryPicker::_activate(QListWidgetItem *item)
{
    if (!item || !_available())
        return;
    // Copied out before anything else: the loads below rebuild the list and destroy the item.
    const QString key = item->data(kKeyRole).toString();
    if (key == u"notes-history-more-drafts"_s)
        return _loadDrafts();
    if (key == u"notes-history-more-revisions"_s)
        return _loadRevisions();
    // The prefixes keep a draft and a revision with equal ids apart, and "note-" against "notes-"
    // keeps both apart from the paging keys.
    for (const NoteDraftSummary &draft : _drafts.entries)
        if (key == u"note-history-draft-"_s + draft.id)
            return _choose(draft);
    for (const NoteRevisionSummary &revision : _revisions.entries)
        if (key == u"note-history-revision-"_s + revision.id)
            return _choose(revision);
}

NotesHistoryPicker *showNotesHistoryPicker(QWidget *context, std::shared_ptr<NotesStorePort> store,
                                           NotesStoreSession binding, QString noteId,
                                           std::function<bool()> available,
                                           std::function<void(std::optional<NotesHistoryChoice>)> onResult)
{
    // Filled in by the builder below, so that the caller can get the picker itself and tell it
    // through availabilityChanged when the note's state changes.
    NotesHistoryPicker *picker = nullptr;
    showOrvelDialog<NotesHistoryChoice>(
        context,
        [&](QWidget *root, DialogPop<NotesHistoryChoice> pop) -> QDialog * {
            return picker = new NotesHistoryPicker(root, std::move(store), std::move(binding), std::move(noteId),
                                                   std::move(available), std::move(pop));
        },
        std::move(onResult));
    return picker;
}

} // namespace orvel
