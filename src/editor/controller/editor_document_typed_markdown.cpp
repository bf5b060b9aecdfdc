/*
 * Reacts to a single typed character in a document row: when it closes an inline Markdown span,
 * the row's title and format are rewritten without the delimiters. The whole-document text is
 * patched at the same place, the caret moves to the end of the content, and both go through one
 * _assign. Table rows are left alone.
 */
#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_inline_markdown.h"

namespace orvel {

void EditorDocumentController::_applyTypedInlineMarkdown(const EditorEditingValue &previous)
{
    const EditorTextSelection &before = previous.selection;
    const EditorTextSelection &after = _value.selection;
    // One code unit more with the caret one further means a typed character; deletions, longer
    // pastes and typed-over selections stop here.
    if (!before.isValid() || !before.isCollapsed() || !after.isValid() || !after.isCollapsed()
        || _value.text.size() != previous.text.size() + 1 || after.extentOffset != before.extentOffset + 1)
        return;
    const int index = rowAtOffset(after.extentOffset);
    const EditorRow &row = rows()[index];
    if (row.table())
        return;
    const int rowStart = lineStarts()[index];
    const auto match = matchInlineMarkdownBeforeCaret(row.title(), after.extentOffset - rowStart);
    if (!match)
        return;
    const auto rewrite = applyInlineMarkdown(row.title(), row.textFormat(), *match);
    if (!rewrite)
        return;
    // Text typed on right after the span takes what came before the span, not its mark or link.
    const int marks = match->start == 0 ? 0 : row.textFormat().marksAt(match->start, true);

    EditorRowList rewritten = rows();
    rewritten[index] = row.copyWith({.title = rewrite->text, .textFormat = rewrite->format});
    EditorEditingValue value = _value;
    value.text.replace(rowStart, row.title().size(), rewrite->text);
    value.selection = EditorTextSelection::collapsed(rowStart + rewrite->caret);
    value.composing = EditorTextRange::empty();
    _assign(std::move(rewritten), std::move(value), true);
    // Built after _assign, so the caret offset and revision are read from the controller's state
    // following the rewrite.
    _markdownContinuation = MarkdownContinuation{marks, _value.selection.extentOffset, _revision};
}

} // namespace orvel
