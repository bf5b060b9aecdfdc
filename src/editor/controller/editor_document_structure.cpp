#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_list_markers.h"
#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_text_algorithms.h"

#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Caps the depth indentSelection writes, and the extra depth a parsed line gets on top of the
// start row's depth.
constexpr int kMaxDepth = 100000;

bool isBoxCharacter(QChar c) { return c == u' ' || c == u'x' || c == u'X'; }

// `[ \t]*` counted with a tab as two blanks, in levels of two.
int indentationLevel(const QString &line, qsizetype &length)
{
    // Odd widths round down: a tab and a blank give width 3 and level 1, while length is 2, so the
    // caller still strips both characters.
    int width = 0;
    length = 0;
    while (length < line.size() && (line[length] == u' ' || line[length] == u'\t')) {
        width += line[length] == u'\t' ? 2 : 1;
        ++length;
    }
    return width / 2;
}

// `^(?:[-+*]) \[([ xX])\] ?(.*)$` or `^\[([ xX])\] ?(.*)$`: the box's offset, if any.
std::optional<qsizetype> taskBoxAt(const QString &rest)
{
    // With a leading "- " the box must start at 2, otherwise at 0. The size tests come first so
    // that short lines are not indexed past their end.
    const qsizetype box = rest.size() >= 2 && (rest[0] == u'-' || rest[0] == u'+' || rest[0] == u'*') && rest[1] == u' '
                              ? 2
                              : 0;
    if (rest.size() >= box + 3 && rest[box] == u'[' && isBoxCharacter(rest[box + 1]) && rest[box + 2] == u']')
        return box;
    return std::nullopt;
}

} // namespace

EditorTextSelection EditorDocumentController::_normalizedSelection(const EditorTextSelection &selection) const
{
    // Only the two offsets are clamped. The base may still lie behind the extent, so callers take
    // start() and end() when they need an ordered range.
    EditorTextSelection normalized = selection;
    normalized.baseOffset = _clampOffset(selection.baseOffset);
    normalized.extentOffset = _clampOffset(selection.extentOffset);
    return normalized;
}

QList<int> EditorDocumentController::_selectedRowIndices(const EditorTextSelection &selection) const
{
    QList<int> indices;
    if (rows().isEmpty())
        return indices;
    const EditorTextSelection normalized = _normalizedSelection(selection);
    const int first = rowAtOffset(normalized.start());
    for (int i = first; i <= _lastSelectedRow(normalized); ++i)
        indices.push_back(i);
    return indices;
}

int EditorDocumentController::_lastSelectedRow(const EditorTextSelection &selection) const
{
    const int first = rowAtOffset(selection.start());
    if (selection.isCollapsed())
        return first;
    // The end is exclusive. In "ab\ncd" a selection from 0 to 3 ends at the start of row 1, but
    // offset 2 belongs to row 0, so row 1 is not counted as selected.
    return std::max(first, rowAtOffset(_clampOffset(selection.end() - 1)));
}

void EditorDocumentController::_replaceRange(int start, int end)
{
    // Deletes from start up to end by building the resulting value and sending it through
    // applyEditingValue along with the removed range. The caret lands at start and the composing
    // range is emptied.
    EditorEditingValue value = _value;
    value.text = textWithReplacement(start, end, {});
    value.selection = EditorTextSelection::collapsed(start);
    value.composing = EditorTextRange::empty();
    applyEditingValue(value, false, EditorTextRange{start, end});
}

QList<EditorDocumentController::ParsedLine> EditorDocumentController::_parseMarkdownLines(const QString &text)
{
    QList<ParsedLine> lines;
    // Splitting an empty string still yields one empty line, so the result has at least one entry;
    // replaceSelection relies on that when it calls lines.first().
    for (const QString &line : text.split(u'\n')) {
        ParsedLine parsed;
        qsizetype indentLength = 0;
        parsed.indent = indentationLevel(line, indentLength);
        const QString rest = line.mid(indentLength);
        if (const auto box = taskBoxAt(rest)) {
            parsed.blockType = CreatorIdeaBlockType::todo;
            parsed.isCompleted = rest[*box + 1] != u' ';
            qsizetype textStart = *box + 3;
            // At most one blank after the box is dropped; further blanks stay in the text.
            if (textStart < rest.size() && rest[textStart] == u' ')
                ++textStart;
            parsed.text = rest.mid(textStart);
            parsed.hasMarker = true;
        } else if (const auto marker = parseEditorListMarker(rest)) {
            parsed.text = rest.mid(marker->length);
            parsed.listStyle = marker->style;
            parsed.hasMarker = true;
        } else {
            parsed.text = rest;
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

// Replaces the selection in the text, then lets reconciliation derive the rows. Parsed Markdown
// additionally has its depth, block type, completion and list style laid over the rows the
// inserted lines land in.
void EditorDocumentController::replaceSelection(const QString &rawText, bool parseMarkdown)
{
    if (!_editable())
        return;
    QString text = normalizeLineEndings(rawText);
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    const int start = selection.start();
    const int end = selection.end();
    const int startRow = rowAtOffset(start);
    const int endRow = rowAtOffset(end);
    if (text == u"\n"_s && startRow == endRow && rows()[startRow].table()) {
        _splitTableCaption(startRow, start, end);
        return;
    }
    // These two flags tell whether old text survives before the insertion in the first row and
    // behind it in the last row. Such rows already have a style of their own, which the loop below
    // protects.
    const bool startsInside = lineStarts()[startRow] < start;
    const bool endsInside = end < lineStarts()[endRow] + rows()[endRow].title().size();
    // A single line is parsed only at the start of a row and only if _parseTrigger finds a marker
    // in it; text with a line break is parsed wherever it lands, except when it starts in a table
    // row.
    const bool parsed = parseMarkdown && !rows()[startRow].table()
                     && (text.contains(u'\n') || (!startsInside && _parseTrigger(text)));
    QList<ParsedLine> lines;
    if (parsed) {
        lines = _parseMarkdownLines(text);
        QStringList texts;
        for (const ParsedLine &line : lines)
            texts.push_back(line.text);
        // Markers and indentation are gone from here on, so the caret computed from text.size()
        // below fits the text that is really inserted.
        text = texts.join(u'\n');
    }

    EditorEditingValue value = _value;
    value.text = textWithReplacement(start, end, text);
    value.selection = EditorTextSelection::collapsed(start + static_cast<int>(text.size()));
    value.composing = EditorTextRange::empty();
    if (!parsed) {
        // Plain text replaces only the rows it touches.
        EditorRowReplacement replacement = _reconcileReplacement(value.text, value.selection);
        _assignReplacement(std::move(replacement), std::move(value), true);
        return;
    }
    EditorRowList result = _reconcileRows(value.text, value.selection);
    // The text before start is unchanged, so the number of line breaks in it is the index of the
    // row receiving the first inserted line.
    const int firstRow = static_cast<int>(QStringView(value.text).left(start).count(u'\n'));
    const int baseDepth = rows()[startRow].depth();
    // Indents are taken relative to the shallowest line. Lines with levels 2, 3 and 2 pasted into
    // a row of depth 1 get depths 1, 2 and 1.
    int leastIndent = lines.first().indent;
    for (const ParsedLine &line : lines)
        leastIndent = std::min(leastIndent, line.indent);
    for (int i = 0; i < lines.size(); ++i) {
        const ParsedLine &line = lines[i];
        // A first line that continues existing text keeps that row's attributes. So does a last
        // line that runs into existing text, unless it brought a marker of its own.
        if ((i == 0 && startsInside) || (i == lines.size() - 1 && endsInside && !line.hasMarker))
            continue;
        const int index = firstRow + i;
        if (index >= result.size())
            break;
        const EditorRow &row = result[index];
        DocumentTextFormat format = row.textFormat();
        if (line.listStyle)
            format = format.withStyle(
                format.style().withBlock(format.style().block().copyWith({.list = *line.listStyle})));
        result[index] = row.copyWith({.depth = baseDepth + std::clamp(line.indent - leastIndent, 0, kMaxDepth),
                                      .isCompleted = line.isCompleted,
                                      .blockType = line.blockType,
                                      .textFormat = format});
    }
    _assign(std::move(result), std::move(value), true);
}

void EditorDocumentController::insertNewline()
{
    if (!_editable())
        return;
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    const int index = rowAtOffset(selection.start());
    const EditorRow &row = rows()[index];
    if (row.table() && rowAtOffset(selection.end()) == index) {
        _splitTableCaption(index, selection.start(), selection.end());
        return;
    }
    if (selection.isCollapsed() && isEditorBlankTitle(row.title())) {
        if (row.isTodo()) {
            _assign(_emptyTodoEnterRows(index), _value, true);
            return;
        }
        if (row.blockStyle().list() != DocumentListStyle::none) {
            _assign(_emptyListEnterRows(index), _value, true);
            return;
        }
    }
    replaceSelection(u"\n"_s);
}

void EditorDocumentController::insertSoftBreak()
{
    if (!_editable())
        return;
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    // Both ends must be text boundaries, or nothing is inserted. U+2028 is not the '\n' that
    // separates rows.
    if (DocumentTextFormat::isTextBoundary(_value.text, selection.baseOffset)
        && DocumentTextFormat::isTextBoundary(_value.text, selection.extentOffset))
        replaceSelection(u"\u2028"_s);
}

// Returns the caret only when nothing was selected. An empty result means the selection has just
// been deleted or editing is not allowed, and callers must stop in both cases.
std::optional<int> EditorDocumentController::_caretAfterDeletingSelection()
{
    if (!_editable())
        return std::nullopt;
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (selection.isCollapsed())
        return selection.extentOffset;
    replaceSelection(QString());
    return std::nullopt;
}

void EditorDocumentController::deleteBackward()
{
    const std::optional<int> collapsed = _caretAfterDeletingSelection();
    if (!collapsed || _removeTodoAtCaret() || _removeListAtCaret())
        return;
    const int caret = *collapsed;
    if (caret == 0)
        return;
    const int index = rowAtOffset(caret);
    // Deleting this break would join a table row with its neighbour. The index - 1 is valid
    // because a caret above 0 that sits at a row start cannot be in row 0.
    if (lineStarts()[index] == caret && (rows()[index].table() || rows()[index - 1].table()))
        return;
    _replaceRange(_graphemeBoundaryBeside(caret, true), caret);
}

void EditorDocumentController::deleteForward()
{
    const std::optional<int> collapsed = _caretAfterDeletingSelection();
    if (!collapsed)
        return;
    const int caret = *collapsed;
    if (caret == _value.text.size())
        return;
    const int index = rowAtOffset(caret);
    const int rowEnd = lineStarts()[index] + static_cast<int>(rows()[index].title().size());
    // A caret at the row end but not at the text end has a line break behind it, so row index + 1
    // exists.
    if (caret == rowEnd && (rows()[index].table() || rows()[index + 1].table()))
        return;
    _replaceRange(caret, _graphemeBoundaryBeside(caret, false));
}

// Finds where the character beside the caret begins or ends, so that a cluster of several code
// units is deleted as a whole. At the row's edge the neighbour is the line break, one unit away;
// the same single step is the fallback when the finder reports no boundary.
int EditorDocumentController::_graphemeBoundaryBeside(int caret, bool before) const
{
    // A cluster never spans a line break, so the caret's row is all the finder reads.
    const int index = rowAtOffset(caret);
    const int rowStart = lineStarts()[index];
    const QString &title = rows()[index].title();
    const int offset = caret - rowStart;
    const int step = before ? -1 : 1;
    if (offset == (before ? 0 : title.size()))
        return caret + step;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    finder.setPosition(offset);
    const qsizetype boundary = before ? finder.toPreviousBoundary() : finder.toNextBoundary();
    return boundary < 0 ? caret + step : rowStart + static_cast<int>(boundary);
}

// Keeps the caption up to start in the table row and moves the part from end on to a new row; the
// selected part is dropped. With "abcdef" and a selection from 2 to 4 the caption becomes "ab" and
// the new row "ef". Nothing happens if the range leaves the caption or cuts a text boundary.
void EditorDocumentController::_splitTableCaption(int rowIndex, int start, int end)
{
    if (rowIndex < 0 || rowIndex >= rows().size() || !rows()[rowIndex].table())
        return;
    const EditorRow &row = rows()[rowIndex];
    const QString &caption = row.title();
    const int from = start - lineStarts()[rowIndex];
    const int to = end - lineStarts()[rowIndex];
    if (from < 0 || from > to || to > caption.size() || !DocumentTextFormat::isTextBoundary(caption, from)
        || !DocumentTextFormat::isTextBoundary(caption, to))
        return;
    EditorRowList result = rows();
    const DocumentTextFormat &format = row.textFormat();
    result[rowIndex] = row.copyWith(
        {.title = caption.left(from), .textFormat = format.slice(0, from, format.headingLevel())});
    // The tail keeps its inline formatting but gets heading level 0 and a default block style, so
    // the new row does not inherit the caption's heading or list.
    const DocumentTextFormat tail = format.slice(to, static_cast<int>(caption.size()), 0);
    EditorRow fresh = _newRow(caption.mid(to), row.depth())
                          .copyWith({.textFormat = tail.withStyle(tail.style().withBlock(DocumentBlockStyle()))});
    // The new row has the table's depth, so placing it directly below would make it the parent of
    // the table's children. It goes behind the whole subtree instead.
    const int at = editorSubtreeEnd(result, rowIndex) + 1;
    result.insert(at, fresh);
    int caret = 0;
    for (int i = 0; i < at; ++i)
        caret += static_cast<int>(result[i].title().size()) + 1;
    EditorEditingValue value = _value;
    value.text = editorRowsText(result);
    value.selection = EditorTextSelection::collapsed(std::min(caret, static_cast<int>(value.text.size())));
    value.composing = EditorTextRange::empty();
    _assign(std::move(result), std::move(value), true);
}

// Recognises an incoming value that equals the current text with the selection replaced by one
// line break inside a single table row. True means the value was dealt with here, even when
// _splitTableCaption declines to split.
bool EditorDocumentController::_applyTableCaptionEnter(const EditorEditingValue &value)
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    const int index = rowAtOffset(selection.start());
    if (rowAtOffset(selection.end()) != index || !rows()[index].table())
        return false;
    if (value.text != _value.text.left(selection.start()) + u'\n' + _value.text.mid(selection.end()))
        return false;
    _splitTableCaption(index, selection.start(), selection.end());
    return true;
}

void EditorDocumentController::indentSelection(bool outdent)
{
    if (!_editable() || rows().isEmpty())
        return;
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    const int first = rowAtOffset(selection.start());
    const int last = editorSubtreeEnd(rows(), _lastSelectedRow(selection));
    // A row may be at most one level deeper than the row above it. With depth 1 above, a row at 1
    // may move to 2, but a row already at 2 is refused.
    if (!outdent && (first == 0 || rows()[first].depth() >= rows()[first - 1].depth() + 1))
        return;
    // Outdenting is all or nothing: one row at depth 0 in the range stops it, since moving only
    // the others would change how the rows nest.
    if (outdent)
        for (int i = first; i <= last; ++i)
            if (rows()[i].depth() == 0)
                return;
    EditorRowList result = rows();
    for (int i = first; i <= last; ++i)
        result[i] = result[i].copyWith(
            {.depth = i == 0 ? 0 : std::clamp(result[i].depth() + (outdent ? -1 : 1), 0, kMaxDepth)});
    _assign(std::move(result), _value, true);
}

// Describes the selected rows, extended by the last one's subtree, and steps through them subtree
// by subtree to see whether they form whole siblings under one parent.
std::optional<EditorDocumentController::StructuralSelection> EditorDocumentController::_structuralSelection() const
{
    if (rows().isEmpty())
        return std::nullopt;
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    StructuralSelection result;
    result.first = rowAtOffset(selection.start());
    result.last = editorSubtreeEnd(rows(), _lastSelectedRow(selection));
    result.depth = rows()[result.first].depth();
    result.parent = editorParentIndex(rows(), result.first);
    bool contiguous = true;
    bool siblings = true;
    for (int i = result.first; i <= result.last;) {
        const int end = editorSubtreeEnd(rows(), i);
        // With depths 0, 1 and 1 and rows 0 and 1 selected, the first subtree ends at row 2,
        // beyond the range. Such a partly selected block cannot be moved.
        if (end > result.last) {
            contiguous = false;
            break;
        }
        siblings = siblings && rows()[i].depth() == result.depth && editorParentIndex(rows(), i) == result.parent;
        i = end + 1;
    }
    result.isSiblingRun = contiguous && siblings;
    return result;
}

std::optional<EditorDocumentController::StructuralMoveTarget>
EditorDocumentController::_moveTarget(const StructuralSelection &selection, bool down) const
{
    const EditorRowList &list = rows();
    if (down) {
        const int candidate = selection.last + 1;
        if (candidate >= list.size() || list[candidate].depth() != selection.depth
            || editorParentIndex(list, candidate) != selection.parent)
            return std::nullopt;
        return StructuralMoveTarget{candidate, editorSubtreeEnd(list, candidate)};
    }
    int candidate = selection.first - 1;
    // Walks up over the descendants of the preceding sibling to its head. With depths 0, 1, 1, 0
    // and row 3 selected, it stops at row 0 and the target is rows 0 to 2.
    while (candidate >= 0 && list[candidate].depth() > selection.depth)
        --candidate;
    if (candidate < 0 || list[candidate].depth() != selection.depth
        || editorParentIndex(list, candidate) != selection.parent
        || editorSubtreeEnd(list, candidate) != selection.first - 1)
        return std::nullopt;
    return StructuralMoveTarget{candidate, selection.first - 1};
}

// Swaps the selected run with the neighbouring sibling's whole subtree. Both lie side by side
// under the same parent, so no depth has to change.
bool EditorDocumentController::moveSelectedBlocks(bool down)
{
    if (!_editable())
        return false;
    const auto selection = _structuralSelection();
    if (!selection || !selection->isSiblingRun)
        return false;
    const auto target = _moveTarget(*selection, down);
    if (!target)
        return false;
    const EditorRowList &list = rows();
    const auto range = [&list](int first, int last) { return list.mid(first, last - first + 1); };
    EditorRowList result;
    if (down) {
        result = list.mid(0, selection->first) + range(target->first, target->last)
               + range(selection->first, selection->last) + list.mid(target->last + 1);
    } else {
        result = list.mid(0, target->first) + range(selection->first, selection->last)
               + range(target->first, target->last) + list.mid(selection->last + 1);
    }
    EditorEditingValue value = _valueForRows(result);
    _assign(std::move(result), std::move(value), true);
    return true;
}

void EditorDocumentController::convertToTodo(int rowIndex)
{
    if (!_editable() || rowIndex < 0 || rowIndex >= rows().size())
        return;
    const EditorRow &row = rows()[rowIndex];
    if (row.isTodo() || row.table())
        return;
    EditorRowList result = rows();
    result[rowIndex] = row.copyWith({.isCompleted = false,
                                     .blockType = CreatorIdeaBlockType::todo,
                                     .textFormat = _withoutListStyle(row.textFormat())});
    _assign(std::move(result), _value, true);
}

void EditorDocumentController::toggleTodo(int rowIndex)
{
    if (!_editable() || rowIndex < 0 || rowIndex >= rows().size() || !rows()[rowIndex].isTodo())
        return;
    EditorRowList result = rows();
    result[rowIndex] = result[rowIndex].copyWith({.isCompleted = !result[rowIndex].isCompleted()});
    _assign(std::move(result), _value, true);
}

void EditorDocumentController::setSelectionBlockType()
{
    if (!_editable())
        return;
    EditorRowList result = rows();
    for (const int index : _selectedRowIndices(_value.selection)) {
        const EditorRow &row = result[index];
        if (row.table())
            continue;
        result[index] = row.copyWith(
            {.blockType = CreatorIdeaBlockType::todo, .textFormat = _withoutListStyle(row.textFormat())});
    }
    _assign(std::move(result), _value, true);
}

} // namespace orvel
