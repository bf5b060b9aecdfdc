#include "editor/controller/editor_document_controller.h"

#include "editor/controller/editor_row_list.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Pairs a marker with the formatting it brings. An empty listStyle or headingLevel leaves that
// property of the row as it is, so "# " typed in a quote does not end the quote.
struct TypedBlockRule {
    const char16_t *prefix;
    std::optional<DocumentListStyle> listStyle;
    std::optional<int> headingLevel;
    bool quote;
};

// Tried in this order after the dash and number shortcuts.
const TypedBlockRule kTypedBlockRules[] = {
    {u"* ", DocumentListStyle::bullet, std::nullopt, false},
    {u"+ ", DocumentListStyle::bullet, std::nullopt, false},
    {u"1) ", DocumentListStyle::numbered, std::nullopt, false},
    {u"### ", std::nullopt, 3, false},
    {u"## ", std::nullopt, 2, false},
    {u"# ", std::nullopt, 1, false},
    {u"> ", std::nullopt, std::nullopt, true},
};

bool hasList(const EditorRow &row) { return row.blockStyle().list() != DocumentListStyle::none; }

} // namespace

std::optional<EditorDocumentController::ParsedLine>
EditorDocumentController::_parseTrigger(const QString &line, bool allowBareCheckbox, bool enableListShortcuts)
{
    const auto todo = [&line](int length, bool completed, bool dashed) {
        ParsedLine parsed;
        parsed.text = line.mid(length);
        parsed.blockType = CreatorIdeaBlockType::todo;
        parsed.isCompleted = completed;
        parsed.markerLength = length;
        parsed.hasMarker = dashed;
        parsed.needsTypedCompletion = !dashed;
        // A bare box is meant for a bullet row, so it carries an explicit none that clears the
        // bullet; a dashed box leaves the style unset.
        if (!dashed)
            parsed.listStyle = DocumentListStyle::none;
        return parsed;
    };
    if (line.startsWith(u"- [ ] "_s))
        return todo(6, false, true);
    if (line.startsWith(u"- [x] "_s) || line.startsWith(u"- [X] "_s))
        return todo(6, true, true);
    if (allowBareCheckbox) {
        if (line.startsWith(u"[ ] "_s))
            return todo(4, false, false);
        if (line.startsWith(u"[x] "_s) || line.startsWith(u"[X] "_s))
            return todo(4, true, false);
    }
    if (!enableListShortcuts)
        return std::nullopt;
    const auto typed = [&line](const QString &prefix, std::optional<DocumentListStyle> list,
                               std::optional<int> heading, bool quote) {
        ParsedLine parsed;
        parsed.headingLevel = heading;
        parsed.quote = quote;
        parsed.text = line.mid(prefix.size());
        parsed.markerLength = static_cast<int>(prefix.size());
        parsed.listStyle = list;
        parsed.needsTypedCompletion = true;
        return parsed;
    };
    if (line.startsWith(u"- "_s))
        return typed(u"- "_s, DocumentListStyle::bullet, std::nullopt, false);
    if (line.startsWith(u"1. "_s))
        return typed(u"1. "_s, DocumentListStyle::numbered, std::nullopt, false);
    for (const TypedBlockRule &rule : kTypedBlockRules) {
        const QString prefix = QString::fromUtf16(rule.prefix);
        if (line.startsWith(prefix))
            return typed(prefix, rule.listStyle, rule.headingLevel, rule.quote);
    }
    return std::nullopt;
}

// Tells a marker that was just typed from one that merely stands in the text. For "#" with the
// caret at 1, a typed blank gives "# " with the caret at 2, and inserting that blank into the old
// text reproduces the new one exactly.
bool EditorDocumentController::_isTypedTriggerCompletion(const EditorEditingValue &value, int lineStart,
                                                         const QString &marker) const
{
    const EditorTextSelection &selection = value.selection;
    const int caret = selection.extentOffset;
    if (!selection.isValid() || !selection.isCollapsed() || caret != lineStart + marker.size())
        return false;
    // The final blank was the keystroke.
    const EditorTextSelection &current = _value.selection;
    if (marker.endsWith(u' ') && current.isValid() && current.isCollapsed() && current.extentOffset == caret - 1
        && value.text == QString(_value.text).insert(caret - 1, u' '))
        return true;
    // An input method committed the whole marker at the line's start.
    return _compositionSnapshot && _compositionSnapshot->value.selection.isCollapsed()
        && _compositionSnapshot->value.selection.extentOffset == lineStart
        && value.text == _stateText(*_compositionSnapshot).insert(lineStart, marker);
}

std::optional<EditorDocumentController::TriggerResult>
EditorDocumentController::_normalizeTriggers(const EditorEditingValue &value, bool enableListShortcuts)
{
    // With a composition snapshot the check goes on even if the text is the same, because the
    // marker is then compared with the text from before the composition.
    if (value.text == _value.text && !_compositionSnapshot)
        return std::nullopt;
    // Only the line holding the extent is read: splitting the whole text on every
    // keystroke would cost one string per row.
    const int extent = std::clamp(value.selection.extentOffset, 0, static_cast<int>(value.text.size()));
    // Extent 0 needs its own case: lastIndexOf would take -1 as the end of the text. If no break
    // is found, -1 + 1 gives 0, the first line.
    const int lineStart = extent == 0 ? 0 : static_cast<int>(value.text.lastIndexOf(u'\n', extent - 1)) + 1;
    const qsizetype lineBreak = value.text.indexOf(u'\n', lineStart);
    const QString line = value.text.mid(lineStart, lineBreak < 0 ? -1 : lineBreak - lineStart);
    // Bare boxes are left out of this first pass, since they count only on a bullet row and
    // finding that out needs the reconciled rows.
    std::optional<ParsedLine> parsed = _parseTrigger(line, false, enableListShortcuts);
    const bool bareBox =
        enableListShortcuts && (line.startsWith(u"[ ] "_s) || line.startsWith(u"[x] "_s) || line.startsWith(u"[X] "_s));
    if (!parsed && !bareBox)
        return std::nullopt;
    // Counted only once a marker was seen: most keystrokes type none.
    const int lineIndex = static_cast<int>(QStringView(value.text).left(lineStart).count(u'\n'));
    std::optional<EditorRowList> reconciled;
    if (!parsed) {
        // A bullet item whose text starts with a task box becomes a todo.
        reconciled = _reconcileRows(value.text, value.selection);
        if (lineIndex < reconciled->size() && !(*reconciled)[lineIndex].isTodo()
            && (*reconciled)[lineIndex].blockStyle().list() == DocumentListStyle::bullet)
            parsed = _parseTrigger(line, true, false);
    }
    if (!parsed)
        return std::nullopt;
    if (!reconciled)
        reconciled = _reconcileRows(value.text, value.selection);
    if (lineIndex >= reconciled->size())
        return std::nullopt;
    if (parsed->needsTypedCompletion
        && !_isTypedTriggerCompletion(value, lineStart, line.left(parsed->markerLength)))
        return std::nullopt;

    const EditorRow &row = (*reconciled)[lineIndex];
    if (row.table())
        return std::nullopt;
    if (parsed->listStyle && *parsed->listStyle != DocumentListStyle::none
        && ((row.isTodo() && (row.isCompleted() || !parsed->text.isEmpty())) || hasList(row)))
        return std::nullopt;
    if ((parsed->headingLevel || parsed->quote) && row.isTodo())
        return std::nullopt;

    const int marker = parsed->markerLength;
    // The row's title still contains the marker here. Slicing the format from the same position
    // keeps the formatting aligned with the shortened title.
    DocumentTextFormat format = row.textFormat().slice(
        marker, static_cast<int>(row.title().size()), parsed->headingLevel.value_or(row.textFormat().headingLevel()));
    DocumentBlockStyle block = format.style().block();
    if (parsed->listStyle)
        block = block.copyWith({.list = *parsed->listStyle});
    if (parsed->quote)
        block = block.copyWith({.quote = true});
    format = format.withStyle(format.style().withBlock(block));

    EditorRowList rows = *reconciled;
    rows[lineIndex] = row.copyWith({.title = parsed->text,
                                    .isCompleted = parsed->isCompleted,
                                    .blockType = parsed->blockType,
                                    .textFormat = format});
    // Moves offsets to the text without the marker. With lineStart 10 and marker 2, offset 8
    // stays, 11 falls inside the marker and becomes 10, and 15 becomes 13.
    const auto map = [lineStart, marker](int offset) {
        if (offset <= lineStart)
            return offset;
        return offset <= lineStart + marker ? lineStart : offset - marker;
    };
    EditorEditingValue result = value;
    result.text = QString(value.text).remove(lineStart, marker);
    result.selection.baseOffset = map(value.selection.baseOffset);
    result.selection.extentOffset = map(value.selection.extentOffset);
    if (value.composing.isValid())
        result.composing = {map(value.composing.start), map(value.composing.end)};
    return TriggerResult{std::move(*reconciled), std::move(rows), std::move(result)};
}

// Gives the row only if a collapsed caret stands exactly at its start, the one place where
// Backspace acts on the marker instead of the text.
std::optional<int> EditorDocumentController::_rowStartingAtCaret() const
{
    const EditorTextSelection &selection = _value.selection;
    if (!selection.isValid() || !selection.isCollapsed())
        return std::nullopt;
    const int index = rowAtOffset(selection.extentOffset);
    if (lineStarts()[index] != selection.extentOffset)
        return std::nullopt;
    return index;
}

bool EditorDocumentController::_isEmptyTodoEnter(const EditorEditingValue &value) const
{
    const EditorTextSelection &selection = _value.selection;
    if (!selection.isValid() || !selection.isCollapsed() || value.text.size() != _value.text.size() + 1)
        return false;
    const int caret = selection.extentOffset;
    const EditorRow &row = rows()[rowAtOffset(caret)];
    if ((!row.isTodo() && !hasList(row)) || !isEditorBlankTitle(row.title()))
        return false;
    return value.text[caret] == u'\n' && QStringView(value.text).left(caret) == QStringView(_value.text).left(caret)
        && QStringView(value.text).mid(caret + 1) == QStringView(_value.text).mid(caret);
}

EditorRowList EditorDocumentController::_emptyTodoEnterRows(int index) const
{
    EditorRowList result = rows();
    const EditorRow &row = result[index];
    if (row.depth() == 0) {
        result[index] = row.copyWith({.isCompleted = false,
                                      .blockType = CreatorIdeaBlockType::paragraph,
                                      .textFormat = _withoutListStyle(row.textFormat())});
        return result;
    }
    // The todo and its subtree move one level up.
    const int depth = row.depth();
    result[index] = row.copyWith({.depth = depth - 1});
    // The loop compares with the depth from before the change. Depths 1, 2, 1 become 0, 1, 1: the
    // child follows, and the next row at the old depth ends the subtree.
    for (int i = index + 1; i < result.size() && result[i].depth() > depth; ++i)
        result[i] = result[i].copyWith({.depth = result[i].depth() - 1});
    return result;
}

EditorRowList EditorDocumentController::_emptyListEnterRows(int index) const
{
    EditorRowList result = rows();
    result[index] = result[index].copyWith({.textFormat = _withoutListStyle(result[index].textFormat())});
    return result;
}

bool EditorDocumentController::_isBlockMarkerStartBackspace(const EditorEditingValue &value) const
{
    const std::optional<int> index = _rowStartingAtCaret();
    const int caret = _value.selection.extentOffset;
    if (!index || caret == 0 || value.text.size() != _value.text.size() - 1
        || !value.selection.isCollapsed() || value.selection.extentOffset != caret - 1)
        return false;
    const EditorRow &row = rows()[*index];
    if (!row.isTodo() && !hasList(row))
        return false;
    return QStringView(value.text).left(caret - 1) == QStringView(_value.text).left(caret - 1)
        && QStringView(value.text).mid(caret - 1) == QStringView(_value.text).mid(caret);
}

bool EditorDocumentController::_removeTodoAtCaret()
{
    const std::optional<int> index = _rowStartingAtCaret();
    if (!index || !rows()[*index].isTodo())
        return false;
    EditorRowList result = rows();
    const EditorRow &row = result[*index];
    result[*index] = row.copyWith({.isCompleted = false,
                                   .blockType = CreatorIdeaBlockType::paragraph,
                                   .textFormat = _withoutListStyle(row.textFormat())});
    _assign(std::move(result), _value, true);
    return true;
}

// Does nothing during an active composition. Otherwise it drops the list style and keeps the row's
// depth and text.
bool EditorDocumentController::_removeListAtCaret()
{
    if (compositionIsActive())
        return false;
    const std::optional<int> index = _rowStartingAtCaret();
    if (!index || !hasList(rows()[*index]))
        return false;
    _assign(_emptyListEnterRows(*index), _value, true);
    return true;
}

DocumentTextFormat EditorDocumentController::_withoutListStyle(const DocumentTextFormat &format)
{
    const DocumentTextStyle &style = format.style();
    return format.withStyle(style.withBlock(style.block().copyWith({.list = DocumentListStyle::none})));
}

} // namespace orvel
