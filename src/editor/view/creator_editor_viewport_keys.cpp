#include "editor/view/creator_editor_viewport.h"

#include "editor/actions/editor_actions.h"
#include "editor/actions/editor_typed_text.h"
#include "editor/controller/editor_document_controller.h"

#include <QKeyEvent>

namespace orvel {

bool CreatorEditorViewport::event(QEvent *event)
{
    // A bound key is the editor's before any shortcut of the window can take it.
    if (event->type() == QEvent::ShortcutOverride) {
        const EditorShortcutMap map({.allowReplace = _configuration.allowReplace,
                                     .editorHasPrimaryFocus = hasFocus(),
                                     .richText = _configuration.richText});
        if (map.intentFor(EditorKeyPress::of(*static_cast<QKeyEvent *>(event)))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CreatorEditorViewport::keyPressEvent(QKeyEvent *event)
{
    if (_dispatchKey(event))
        event->accept();
    else
        event->ignore();
}

bool CreatorEditorViewport::_dispatchKey(QKeyEvent *event)
{
    // The find panel handles its own keys; what it leaves goes on past the document.
    if (_keyBelongsToFindPanel())
        return false;
    if (_actions->handleKeyPress(EditorKeyPress::of(*event), hasFocus()))
        return true;
    // Keys a table cell left arrive here too; only the editor's own focus types.
    if (!hasFocus() || !keyTypesText(*event))
        return false;
    _typeText(event->text());
    return true;
}

void CreatorEditorViewport::_typeText(const QString &text)
{
    EditorEditingValue value = _controller().value();
    const EditorTextRange replaced = value.isComposing()
                                         ? value.composing
                                         : EditorTextRange{std::max(value.selection.start(), 0),
                                                           std::max(value.selection.end(), 0)};
    value.text = _controller().textWithReplacement(replaced.start, replaced.end, text);
    value.selection = EditorTextSelection::collapsed(replaced.start + static_cast<int>(text.size()));
    value.composing = EditorTextRange::empty();
    _updateEditingValue(value, replaced);
}

} // namespace orvel
