/*
 * Builds the editor for one column and ties it to the column's pane. The viewport edits the pane's
 * document directly, and a listener on the pane keeps the reload button and error text in step
 * with its state. During a transition, prepareForTransition() asks whether the editor can stop,
 * suspendInputForTransition() freezes it and resumeInputAfterTransition() thaws it; flush()
 * refuses in between. The pane is held by reference and used in the destructor, so it must outlive
 * the editor.
 */
#include "features/notes/note_pane_editor.h"

#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/view/creator_editor_viewport_configuration.h"
#include "features/notes/session/note_editing_pane.h"
#include "ui/theme/orvel_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

// The index counts from zero and the visible label from one: index 0 gives the object name
// "note-column-editor-0" and the label "Sütun 1".
NotePaneEditor::NotePaneEditor(NoteEditingPane &pane, int columnIndex, Options options, QWidget *parent)
    : QWidget(parent), _pane(pane), _options(std::move(options))
{
    const QString number = QString::number(columnIndex + 1);
    setObjectName(u"note-column-editor-"_s + QString::number(columnIndex));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *label = new QLabel(u"Sütun "_s + number, this);
    label->setObjectName(u"note-column-label-"_s + QString::number(columnIndex));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    column->addWidget(label);

    // Filled field by field: a braced temporary of the configuration trips GCC's
    // maybe-uninitialized warning on the text style's optional family.
    CreatorEditorViewportConfiguration base;
    base.controller = &pane.document();
    base.richText = true;
    base.clipboard = _options.clipboard;
    base.allowReplace = true;
    base.foldingEnabled = true;
    // Points into the pane, like the controller above, so the view's memory lives with the pane
    // and not with this widget.
    base.viewportMemory = &pane.viewportMemory();
    base.findScopeLabel = u"Sütun "_s + number;
    base.initialPosition = _options.initialPosition;
    base.colors = CreatorEditorViewportColors::fromPalette(palette());
    _viewport = new CreatorEditorViewport(creatorEditorViewportConfigurationFor(pane, std::move(base)), this);
    _viewport->setObjectName(u"note-column-view-"_s + QString::number(columnIndex));
    column->addWidget(_viewport, 1);

    _reload = new QPushButton(u"Güncel belgeyi yükle"_s, this);
    _reload->setObjectName(u"note-column-reload-"_s + QString::number(columnIndex));
    connect(_reload, &QPushButton::clicked, this, [this] {
        if (_options.onReload)
            _options.onReload();
    });
    column->addWidget(_reload, 0, Qt::AlignLeft);

    _error = new QLabel(this);
    _error->setObjectName(u"note-column-error-"_s + QString::number(columnIndex));
    _error->setWordWrap(true);
    QPalette errorPalette = _error->palette();
    errorPalette.setColor(QPalette::WindowText, OrvelTheme::of(palette()).error());
    _error->setPalette(errorPalette);
    column->addWidget(_error);

    _listener = _pane.addListener([this] { _sessionChanged(); });
    // The listener reports later changes; this first call sets the starting state, without which
    // the reload button would show with no conflict.
    _sessionChanged();
}

NotePaneEditor::~NotePaneEditor()
{
    // The listener captures this, so it goes before anything else is torn down.
    _pane.removeListener(_listener);
    // The view is still whole here: its children go only after this body.
    if (_options.onViewDetached) {
        if (const auto position = _viewport->captureViewPosition())
            _options.onViewDetached(*position);
    }
}

EditorDocumentController &NotePaneEditor::document() const { return _pane.document(); }

// Table input can wait in two places, the pane's drafts and the viewport's own cells; either one
// stops the save, which would otherwise leave that input out.
bool NotePaneEditor::flush()
{
    if (_frozen || _pane.pendingTableDrafts().isNotEmpty() || _viewport->hasPendingTableChanges())
        return false;
    return _pane.flush(true);
}

std::optional<EditorViewPosition> NotePaneEditor::captureViewPosition() const { return _viewport->captureViewPosition(); }

void NotePaneEditor::requestKeyboard() { _viewport->requestKeyboard(); }

// Changes nothing, so it can be asked before anything is suspended. A running save, a conflict or
// another pane's controller answers false.
bool NotePaneEditor::prepareForTransition(const EditorDocumentController &controller) const
{
    return &controller == &_pane.document() && !_pane.isSaving() && !_pane.hasConflict()
           && !_viewport->hasUnacceptedTableInput();
}

// The editor is frozen before the viewport answers, so it stays frozen on false as well, until
// resumeInputAfterTransition() gets through.
bool NotePaneEditor::suspendInputForTransition(EditorDocumentController &controller)
{
    _frozen = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const bool suspended = _viewport->suspendInputForTransition(controller);
    // The attribute above stops mouse events only; keys follow the focus, so that is taken away
    // too.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    return suspended;
}

bool NotePaneEditor::resumeInputAfterTransition(EditorDocumentController &controller)
{
    // Someone still holds the controller: the answer is true, but the editor stays frozen, so a
    // caller that needs to know must ask isFrozen().
    if (controller.inputSuspended())
        return true;
    if (!_viewport->resumeInputAfterTransition(controller))
        return false;
    _frozen = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return true;
}

// Visibility follows whether an error is present, not its text, so an empty message would still
// show the label.
void NotePaneEditor::_sessionChanged()
{
    _reload->setVisible(_pane.hasConflict());
    const std::optional<QString> error = _pane.errorMessage();
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
}

} // namespace orvel
