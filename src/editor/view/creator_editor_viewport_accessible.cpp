/*
 * Presents an editor view to Qt's accessibility layer as an editable text field. A factory
 * registered through install() wraps a view in this object, which keeps no text of its own:
 * queries read the current value from the view's controller. Text edits end in the view's
 * _replaceTextForAccessibility with the complete new text and a caret offset, while caret and
 * selection changes end in its _setSelection. Questions about screen positions go to the view's
 * layout and are answered only while that layout matches the controller.
 */
#include "editor/view/creator_editor_viewport_accessible.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/view/creator_editor_viewport.h"

#include <algorithm>

namespace orvel {
namespace {

// The cast decides, not the class name Qt passes in, so subclasses of the view are accepted too. A
// null result tells Qt that this factory does not handle the object.
QAccessibleInterface *accessibleEditorView(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<CreatorEditorViewport *>(object))
        return new CreatorEditorViewportAccessible(view);
    return nullptr;
}

} // namespace

CreatorEditorViewportAccessible::CreatorEditorViewportAccessible(CreatorEditorViewport *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void CreatorEditorViewportAccessible::install()
{
    // The initialiser of a function-local static runs once, so calling install() again registers
    // nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleEditorView);
        return true;
    }();
    Q_UNUSED(installed);
}

CreatorEditorViewport &CreatorEditorViewportAccessible::_view() const
{
    return *static_cast<CreatorEditorViewport *>(widget());
}

QAccessible::State CreatorEditorViewportAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    // editable and readOnly come from the same test and are always opposites; both follow the
    // view's suspension at the moment of the query.
    state.editable = !_view()._inputSuspended();
    state.readOnly = _view()._inputSuspended();
    state.focusable = true;
    state.focused = _view().hasFocus();
    return state;
}

QString CreatorEditorViewportAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return _view()._controller().value().text;
    return QAccessibleWidget::text(kind);
}

void CreatorEditorViewportAccessible::setText(QAccessible::Text kind, const QString &text)
{
    if (kind == QAccessible::Value)
        _view()._replaceTextForAccessibility(text, static_cast<int>(text.size()));
    else
        QAccessibleWidget::setText(kind, text);
}

void *CreatorEditorViewportAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // With several base classes, each interface sits at its own address inside the object. The
    // caller casts the void pointer straight back to the interface it asked for, so the matching
    // static_cast is needed; a plain this could point at the wrong base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void CreatorEditorViewportAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction())
        _view().requestKeyboard();
    else
        QAccessibleWidget::doAction(actionName);
}

void CreatorEditorViewportAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const EditorTextSelection &selection = _view()._controller().value().selection;
    // There is at most one selection, index 0. A bare caret is no selection: a caret at 3 gives 0
    // and 0, not 3 and 3.
    const bool shown = selectionIndex == 0 && selection.isValid() && !selection.isCollapsed();
    *startOffset = shown ? selection.start() : 0;
    *endOffset = shown ? selection.end() : 0;
}

int CreatorEditorViewportAccessible::selectionCount() const
{
    const EditorTextSelection &selection = _view()._controller().value().selection;
    // Must stay the same test as in selection(), so that a count of 1 means index 0 has a real
    // range.
    return selection.isValid() && !selection.isCollapsed() ? 1 : 0;
}

void CreatorEditorViewportAccessible::addSelection(int startOffset, int endOffset)
{
    // With a single selection to offer, adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void CreatorEditorViewportAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto its extent and leaves the text alone: base 2 and extent 7
    // become a caret at 7.
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void CreatorEditorViewportAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        _view()._setSelection(EditorTextSelection::range(startOffset, endOffset));
}

int CreatorEditorViewportAccessible::cursorPosition() const
{
    return std::max(_view()._controller().value().selection.extentOffset, 0);
}

void CreatorEditorViewportAccessible::setCursorPosition(int position)
{
    _view()._setSelection(EditorTextSelection::collapsed(position), true);
}

QString CreatorEditorViewportAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range such as 5 to 3 gives length 0 and so an empty string; a negative length
    // would make mid() return everything up to the end.
    return _view()._controller().value().text.mid(startOffset, std::max(endOffset - startOffset, 0));
}

int CreatorEditorViewportAccessible::characterCount() const
{
    return static_cast<int>(_view()._controller().value().text.size());
}

QRect CreatorEditorViewportAccessible::characterRect(int offset) const
{
    CreatorEditorViewport &view = _view();
    // Offsets refer to the controller's text, so a layout built for other text would give a wrong
    // place; an empty rectangle is returned instead.
    if (!view._layoutMatchesController())
        return {};
    const QRectF caret = view._layout->getCaretRect({offset});
    // The layout answers in canvas coordinates. Taking off the scroll offsets gives viewport
    // coordinates, which are then mapped to the screen: a caret at canvas y 500 with the view
    // scrolled to 420 lies 80 below the viewport's top.
    const QPointF inViewport = caret.topLeft() - QPointF(view._horizontalOffset, view._verticalOffset);
    return QRect(view.viewport()->mapToGlobal(inViewport.toPoint()), caret.size().toSize());
}

int CreatorEditorViewportAccessible::offsetAtPoint(const QPoint &point) const
{
    CreatorEditorViewport &view = _view();
    if (!view._layoutMatchesController())
        return -1;
    // The reverse of characterRect: screen to viewport, viewport to canvas, canvas to text offset.
    return view._positionForPoint(view._canvasPoint(view.viewport()->mapFromGlobal(point))).offset;
}

void CreatorEditorViewportAccessible::scrollToSubstring(int startIndex, int)
{
    CreatorEditorViewport &view = _view();
    // Scrolling works by whole rows, so only the row holding the start counts and the end index is
    // ignored.
    view.scrollToRow(view._controller().rowAtOffset(startIndex));
}

QString CreatorEditorViewportAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

void CreatorEditorViewportAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

void CreatorEditorViewportAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void CreatorEditorViewportAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    QString replaced = _view()._controller().value().text;
    const int length = static_cast<int>(replaced.size());
    const int start = std::clamp(startOffset, 0, length);
    // The lower bound is start, so a reversed range turns into an insertion: in 10 characters, 8
    // to 3 becomes 8 to 8.
    const int end = std::clamp(endOffset, start, length);
    replaced.replace(start, end - start, text);
    // The caret lands behind the new text: 4 characters put in at 2 leave it at 6.
    _view()._replaceTextForAccessibility(replaced, start + static_cast<int>(text.size()));
}

} // namespace orvel
