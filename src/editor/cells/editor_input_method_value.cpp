/*
 * Computes the editing value that follows input method events or typed text, and answers the input
 * method's questions about the current value. Both kinds of input are reduced to one
 * `InputMethodText`, and `applyInputMethodText` picks the range to replace, splices in commit and
 * preedit, and sets composition and selection. The given value is never changed; a new one is
 * returned.
 */
#include "editor/cells/editor_input_method_value.h"

#include <QInputMethodEvent>
#include <algorithm>
#include <optional>

namespace orvel {
namespace {

struct InputMethodText {
    QString commit{};
    QString preedit{};
    int replacementStart = 0;
    int replacementLength = 0;
    std::optional<int> cursorInPreedit{};
    std::optional<EditorTextSelection> selection{}; // in the text after the commit
};

EditorEditingValue applyInputMethodText(const EditorEditingValue &value, const InputMethodText &input)
{
    const int length = static_cast<int>(value.text.size());
    // Without a composition or a valid selection, the input is appended at the end.
    int from = length;
    int to = length;
    // An open composition wins over the selection, so each new preedit replaces the previous one
    // instead of piling up beside it.
    if (value.isComposing()) {
        from = value.composing.start;
        to = value.composing.end;
    } else if (value.selection.isValid()) {
        from = value.selection.start();
        to = value.selection.end();
    }
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    // The replacement start is relative to `from`, and the result is joined with the range already
    // chosen. In "hello" with the caret at 5, a start of -2, a length of 2 and the commit "y"
    // replace 3 to 5, giving "hely" with the caret at 4.
    if (input.replacementStart != 0 || input.replacementLength != 0) {
        const int start = std::clamp(from + input.replacementStart, 0, length);
        const int end = std::clamp(start + input.replacementLength, start, length);
        from = std::min(from, start);
        to = std::max(to, end);
    }

    EditorEditingValue next;
    next.text = value.text.left(from) + input.commit + input.preedit + value.text.mid(to);
    const int preeditStart = from + static_cast<int>(input.commit.size());
    const int preeditLength = static_cast<int>(input.preedit.size());
    if (preeditLength > 0)
        next.composing = {preeditStart, preeditStart + preeditLength};
    // Without a cursor attribute the caret goes after the preedit. With `from` 1, commit "ab",
    // preedit "cd" and cursor 1, the preedit starts at 3 and the caret is at 4.
    const int caret = preeditStart + std::clamp(input.cursorInPreedit.value_or(preeditLength), 0, preeditLength);
    next.selection = EditorTextSelection::collapsed(caret);
    // A requested selection is ignored while a preedit is present, as the caret then belongs
    // inside it. Its offsets count from the start of the new text and are clamped to it.
    if (input.selection && preeditLength == 0) {
        const int textLength = static_cast<int>(next.text.size());
        next.selection = {std::clamp(input.selection->baseOffset, 0, textLength),
                          std::clamp(input.selection->extentOffset, 0, textLength), EditorTextAffinity::downstream,
                          false};
    }
    return next;
}

} // namespace

EditorEditingValue editorValueAfterInputMethodEvent(const EditorEditingValue &value, const QInputMethodEvent &event)
{
    InputMethodText input{.commit = event.commitString(),
                          .preedit = event.preeditString(),
                          .replacementStart = event.replacementStart(),
                          .replacementLength = event.replacementLength()};
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            input.cursorInPreedit = attribute.start;
        else if (attribute.type == QInputMethodEvent::Selection)
            input.selection = EditorTextSelection::range(attribute.start, attribute.start + attribute.length);
    }
    return applyInputMethodText(value, input);
}

// With no preedit the result is not composing: typing "X" over the "b" of "abc" gives "aXc" with
// the caret at 2.
EditorEditingValue editorValueAfterTypedText(const EditorEditingValue &value, const QString &text)
{
    return applyInputMethodText(value, {.commit = text});
}

QVariant editorInputMethodQuery(const EditorEditingValue &value, Qt::InputMethodQuery query, const QRectF &cursorRect)
{
    const EditorTextSelection &selection = value.selection;
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return cursorRect;
    case Qt::ImSurroundingText:
        return value.text;
    case Qt::ImCursorPosition:
        // The surrounding text is the whole cell text, so offsets need no shifting; a negative one
        // is reported as 0.
        return std::max(selection.extentOffset, 0);
    case Qt::ImAnchorPosition:
        return std::max(selection.baseOffset, 0);
    case Qt::ImCurrentSelection:
        return selection.isValid() ? value.text.mid(selection.start(), selection.end() - selection.start())
                                   : QString();
    default:
        return {};
    }
}

} // namespace orvel
