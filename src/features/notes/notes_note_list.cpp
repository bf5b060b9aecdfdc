/*
 * Shows one page of note summaries, read from the store under a fixed binding, as rows and hands
 * the chosen one to a callback. reload() fills the summaries and the rows in the same order, so a
 * row number is also the index of its summary. An OrvelError from reading or from creating ends in
 * the same label, which the next successful read hides.
 */
#include "features/notes/notes_note_list.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "domain/repositories/notes_store_port.h"
#include "ui/theme/orvel_theme.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

NotesNoteList::NotesNoteList(std::shared_ptr<NotesStorePort> store, NotesStoreSession binding,
                             std::function<void(const NoteSummary &)> onOpenNote, QWidget *parent)
    : QWidget(parent), _store(std::move(store)), _binding(std::move(binding)), _onOpenNote(std::move(onOpenNote))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto *title = new QLabel(u"Notlar"_s, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    title->setFont(titleFont);
    column->addWidget(title);

    _createButton = new QPushButton(u"Yeni not"_s, this);
    _createButton->setObjectName(u"notes-create-note"_s);
    _createButton->setDefault(true);
    connect(_createButton, &QPushButton::clicked, this, [this] { _create(); });
    column->addWidget(_createButton, 0, Qt::AlignLeft);

    _error = new QLabel(this);
    _error->setObjectName(u"notes-list-error"_s);
    _error->setWordWrap(true);
    QPalette errorPalette = _error->palette();
    errorPalette.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _error->setPalette(errorPalette);
    _error->hide();
    column->addWidget(_error);

    _list = new QListWidget(this);
    _list->setObjectName(u"notes-archive-list"_s);
    _list->setUniformItemSizes(true);
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // row() gives -1 for an item that is not in the list, which the range check covers too.
        const int row = _list->row(item);
        if (row < 0 || row >= int(_notes.size()) || !_onOpenNote)
            return;
        // A copy, because a callback that led to reload() would clear _notes and leave a reference
        // dangling.
        const NoteSummary chosen = _notes[std::size_t(row)];
        _onOpenNote(chosen);
    });
    column->addWidget(_list, 1);
    _empty = new QLabel(u"Bu klasörde henüz not yok"_s, this);
    _empty->setObjectName(u"notes-list-empty"_s);
    column->addWidget(_empty);
    // Comes last, as it writes to the list and to both labels built above.
    reload();
}

NotesNoteList::~NotesNoteList() = default;

void NotesNoteList::reload()
{
    // Cleared before the read, so a failed one leaves no old rows beside the error text.
    _list->clear();
    _notes.clear();
    try {
        _notes = _store->listDocuments(_binding, std::nullopt, kPageSize, QString(), false).items;
        _error->hide();
    } catch (const OrvelError &error) {
        _error->setText(error.message());
        _error->show();
    }
    for (const NoteSummary &note : _notes) {
        auto *item = new QListWidgetItem(note.title(), _list);
        item->setData(kKeyRole, u"note-"_s + note.id());
    }
    // A failed read leaves _notes empty as well, so the empty text also needs the error label to
    // be hidden. isHidden() reads the label's own flag and works before the window is shown, when
    // isVisible() would still be false.
    _empty->setVisible(_notes.empty() && _error->isHidden());
}

void NotesNoteList::_create()
{
    try {
        const TextDocumentContent content({TextDocumentColumn(newUuidV4(), 1.0, {})});
        const NoteDocument created = _store->createDocument(_binding, content, std::nullopt, u"Yeni not"_s);
        if (_onOpenNote)
            _onOpenNote(created.summary);
    } catch (const OrvelError &error) {
        _error->setText(error.message());
        _error->show();
    }
}

} // namespace orvel
