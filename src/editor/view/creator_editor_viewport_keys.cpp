#include "editor/view/creator_editor_viewport.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_text_algorithms.h"

#include <QKeyEvent>
#include <algorithm>

namespace orvel {
namespace {

constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Text a key press types: printable characters, and no shortcut chord (AltGr, which some
// systems report as Ctrl+Alt, still types).
bool typesText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool altGr = modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
    if ((modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !altGr)
        return false;
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        return QChar::isPrint(codePoint) || QChar::category(codePoint) == QChar::Other_Format;
    });
}

// The caret's neighbouring grapheme cluster boundary; a row's end and the next row's start
// are one step apart, across the "\n".
int stepBeside(const EditorDocumentController &controller, int offset, bool forward)
{
    const int row = controller.rowAtOffset(offset);
    const int start = controller.lineStarts()[row];
    const QString &title = controller.rows()[row].title();
    const int local = std::clamp(offset - start, 0, static_cast<int>(title.size()));
    const int textLength = static_cast<int>(controller.value().text.size());
    if (forward && local == title.size())
        return std::min(offset + 1, textLength);
    if (!forward && local == 0)
        return std::max(offset - 1, 0);
    const QList<int> boundaries = graphemeBoundaries(title);
    if (forward)
        return start + *std::upper_bound(boundaries.cbegin(), boundaries.cend(), local);
    return start + *std::prev(std::lower_bound(boundaries.cbegin(), boundaries.cend(), local));
}

} // namespace

void CreatorEditorViewport::keyPressEvent(QKeyEvent *event)
{
    if (_dispatchKey(event))
        event->accept();
    else
        event->ignore();
}

bool CreatorEditorViewport::_dispatchKey(QKeyEvent *event)
{
    if (_inputSuspended())
        return false;
    struct KeyBinding {
        int key;
        Qt::KeyboardModifiers modifiers;
        void (*run)(CreatorEditorViewport &view);
    };
    // Every key the view answers itself. Each binding wants its modifiers exactly.
    static const KeyBinding kBindings[] = {
        {Qt::Key_Backspace, Qt::NoModifier, [](CreatorEditorViewport &view) { view._delete(false); }},
        {Qt::Key_Delete, Qt::NoModifier, [](CreatorEditorViewport &view) { view._delete(true); }},
        {Qt::Key_Return, Qt::NoModifier, [](CreatorEditorViewport &view) { view._insertNewline(); }},
        {Qt::Key_Enter, Qt::NoModifier, [](CreatorEditorViewport &view) { view._insertNewline(); }},
        {Qt::Key_Left, Qt::NoModifier, [](CreatorEditorViewport &view) { view._moveCaretHorizontally(false, false); }},
        {Qt::Key_Right, Qt::NoModifier, [](CreatorEditorViewport &view) { view._moveCaretHorizontally(true, false); }},
        {Qt::Key_Left, Qt::ShiftModifier,
         [](CreatorEditorViewport &view) { view._moveCaretHorizontally(false, true); }},
        {Qt::Key_Right, Qt::ShiftModifier,
         [](CreatorEditorViewport &view) { view._moveCaretHorizontally(true, true); }},
        {Qt::Key_Up, Qt::NoModifier, [](CreatorEditorViewport &view) { view._moveCaretVertically(false, false); }},
        {Qt::Key_Down, Qt::NoModifier, [](CreatorEditorViewport &view) { view._moveCaretVertically(true, false); }},
        {Qt::Key_Up, Qt::ShiftModifier, [](CreatorEditorViewport &view) { view._moveCaretVertically(false, true); }},
        {Qt::Key_Down, Qt::ShiftModifier, [](CreatorEditorViewport &view) { view._moveCaretVertically(true, true); }},
    };
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kChordModifiers;
    for (const KeyBinding &binding : kBindings) {
        if (binding.key == event->key() && binding.modifiers == modifiers) {
            binding.run(*this);
            return true;
        }
    }
    if (!typesText(*event))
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
    value.text.replace(replaced.start, replaced.end - replaced.start, text);
    value.selection = EditorTextSelection::collapsed(replaced.start + static_cast<int>(text.size()));
    value.composing = EditorTextRange::empty();
    _updateEditingValue(value);
}

void CreatorEditorViewport::_delete(bool forward)
{
    if (hasActiveComposition())
        return;
    _applyRejectableEdit([&] {
        if (forward)
            _controller().deleteForward();
        else
            _controller().deleteBackward();
    });
    _syncAfterCommand();
}

void CreatorEditorViewport::_insertNewline()
{
    if (hasActiveComposition())
        return;
    _controller().insertNewline();
    _syncAfterCommand();
}

void CreatorEditorViewport::_moveCaretHorizontally(bool forward, bool extend)
{
    const EditorTextSelection &selection = _controller().value().selection;
    if (!selection.isValid() || hasActiveComposition())
        return;
    if (extend) {
        EditorTextSelection extended{selection.baseOffset,
                                     stepBeside(_controller(), selection.extentOffset, forward),
                                     EditorTextAffinity::downstream, true};
        _setSelection(extended);
        return;
    }
    // A selection collapses to its edge in the direction of the move.
    const int target = !selection.isCollapsed() ? (forward ? selection.end() : selection.start())
                                                : stepBeside(_controller(), selection.extentOffset, forward);
    _setSelection(EditorTextSelection::collapsed(target), true);
}

void CreatorEditorViewport::_moveCaretVertically(bool down, bool extend)
{
    const EditorTextSelection &selection = _controller().value().selection;
    if (!selection.isValid() || hasActiveComposition() || !_layoutMatchesController())
        return;
    const EditorTextPosition extent{selection.extentOffset, selection.affinity};
    const QRectF caret = _layout->getCaretRect(extent);
    EditorTextPosition target;
    if (auto *paged = dynamic_cast<EditorPagedViewportLayout *>(_layout.get())) {
        target = paged->moveVertical(extent, down, caret.center().x());
    } else {
        // Aim at the middle of the neighbouring line, in this row or just outside it.
        const int index = _controller().rowAtOffset(extent.offset);
        const EditorRowLayout row = _layout->layoutRow(index);
        const QList<EditorLineMetrics> &lines = row.painter->lineMetrics();
        const double caretY = caret.center().y() - row.textTop;
        int line = static_cast<int>(lines.size()) - 1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].baseline + lines[i].descent + 0.01 > caretY) {
                line = i;
                break;
            }
        }
        const int next = line + (down ? 1 : -1);
        const double y = next >= 0 && next < lines.size()
                             ? row.textTop + lines[next].baseline + (lines[next].descent - lines[next].ascent) / 2
                             : (down ? row.top + row.height + 0.5 : row.top - 0.5);
        target = {_layout->getPositionForOffset(QPointF(caret.center().x(), y)).offset};
    }
    if (extend)
        _setSelection({selection.baseOffset, target.offset, target.affinity, true});
    else
        _setSelection(EditorTextSelection::collapsed(target.offset, target.affinity), true);
}

} // namespace orvel
