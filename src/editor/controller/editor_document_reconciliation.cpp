/*
 * Turns the full text and selection reported after an edit into changes on the document's rows,
 * keeping row keys, marks and styles where the text survives. An incoming value is clamped, its
 * edited range is located, a few Enter and Backspace cases are handled directly, and the rest
 * becomes a replacement for just the touched rows. Marks and styles are moved to whole-text
 * offsets for that work and cut back to line offsets at the end. The calculations read _value,
 * _rows and _lineStarts as they were before the edit, so they must run before the result is
 * assigned. While a composition is open, _compositionSnapshot holds the state from before it.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"
#include "domain/document/document_text_boundary.h"
#include "editor/controller/editor_text_algorithms.h"

#include <QStringView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

// Entry point for an edit given as the complete new value. A caller that passes replaced, in
// offsets of the old text, must have left the text outside it unchanged: only its bounds are
// checked here. An edit that cannot be expressed leaves as a FormatError before any rows are
// assigned.
void EditorDocumentController::applyEditingValue(const EditorEditingValue &incoming, bool enableListShortcuts,
                                                 std::optional<EditorTextRange> replaced)
{
    if (_blocked())
        return;
    // The installed text holds no '\r', so where the new text equals it, it holds none
    // either: only the edited part needs reading, and the range found serves the
    // reconciliation too.
    const EditorEditingValue clamped = _clampValue(incoming);
    const int delta = static_cast<int>(clamped.text.size() - _value.text.size());
    // The last condition keeps the inserted length from going negative. With an old length of 10,
    // a new length of 11 and a replaced range of 3 to 5, delta is 1 and the inserted part is 3
    // characters long. A range that fails a condition is ignored and the selection is tried
    // instead.
    const bool told = replaced && replaced->isValid() && replaced->start <= replaced->end &&
                      replaced->end <= _value.text.size() && replaced->end - replaced->start + delta >= 0;
    std::optional<std::pair<int, int>> edited = told ? std::optional(std::pair{replaced->start, replaced->end})
                                                     : _selectionEditRange(clamped.text, clamped.selection);
    // With no known range the whole new text is searched, since a '\r' could then be anywhere.
    const QStringView changed =
        edited ? QStringView(clamped.text).mid(edited->first, edited->second - edited->first + delta)
               : QStringView(clamped.text);
    const bool lineEndings = changed.contains(u'\r');
    // Normalizing shortens each "\r\n" by one, so a range worked out on the raw text may no longer
    // fit. Without it the reconciliation searches again on the normalized text.
    if (lineEndings)
        edited.reset();
    const EditorEditingValue value = lineEndings ? _normalizeValue(incoming) : clamped;
    const bool composing = value.isComposing();
    // These shortcuts replace the edit altogether, so they are kept away from a composition,
    // including the value that ends one.
    if (!composing && !_compositionSnapshot) {
        if (_applyTableCaptionEnter(value))
            return;
        if (_isBlockMarkerStartBackspace(value)) {
            if (!_removeTodoAtCaret())
                _removeListAtCaret();
            return;
        }
        if (_isEmptyTodoEnter(value)) {
            const int index = rowAtOffset(_value.selection.start());
            // The row is looked up with the old selection, because _rows and _lineStarts still
            // describe the text before Enter.
            EditorRowList left = rows()[index].isTodo() ? _emptyTodoEnterRows(index) : _emptyListEnterRows(index);
            // Starting from _value and not from the incoming value drops the line break that Enter
            // just typed.
            EditorEditingValue caretAtRow = _value;
            caretAtRow.selection = EditorTextSelection::collapsed(lineStarts()[index]);
            _assign(std::move(left), std::move(caretAtRow), true);
            return;
        }
    }
    // Only the first composing value takes a snapshot. Later ones must keep it, or the undo step
    // would start in the middle of the composition.
    const bool beganComposition = composing && !_compositionSnapshot;
    if (beganComposition)
        _compositionSnapshot = _snapshot();

    const EditorEditingValue previous = _value;
    std::optional<TriggerResult> trigger;
    EditorRowReplacement typed;
    try {
        // Triggers wait until composing has ended, as the composed text may still change.
        if (!composing)
            trigger = _normalizeTriggers(value, enableListShortcuts);
        // With a trigger, the typed rows are compared with the current ones to get the same kind
        // of replacement that plain reconciliation yields.
        typed = trigger ? editorRowsDifference(*_rows, _normalizedRows(trigger->typedRows))
                        : _reconcileReplacement(value.text, value.selection, edited);
    } catch (const FormatError &) {
        // A snapshot left behind by a refused edit would make the next plain edit look like the
        // end of a composition. One taken by an earlier call stays, since that composition is
        // still open.
        if (beganComposition)
            _compositionSnapshot.reset();
        throw;
    }

    if (!_compositionSnapshot) {
        // The typed text is installed first and the trigger's result follows as a second
        // assignment. Inline markdown is tried only when no trigger fired, and is given the value
        // from before the typing.
        _assignReplacement(std::move(typed), value, true);
        if (trigger)
            _assign(std::move(trigger->rows), std::move(trigger->value), true);
        else if (enableListShortcuts)
            _applyTypedInlineMarkdown(previous);
        return;
    }
    if (composing) {
        _assignReplacement(std::move(typed), value, false);
        return;
    }
    // The composition ends: all of it becomes one undo step.
    const EditorState before = std::move(*_compositionSnapshot);
    // Moving out of the optional leaves it engaged, so it has to be reset explicitly for the
    // composition to count as closed.
    _compositionSnapshot.reset();
    // A trigger's rows are installed straight away here, without the typed state in between,
    // because the whole composition is recorded as one step below.
    const bool installed = trigger ? _assign(std::move(trigger->rows), std::move(trigger->value), false, false)
                                   : _assignReplacement(std::move(typed), value, false, false);
    // A composition that ends with the content it began with adds no undo step and leaves the redo
    // stack intact.
    if (!_sameContent(before, _snapshot())) {
        _pushUndo(_historyStepTo(before));
        _redoStack.clear();
    }
    // Listeners are told only now, so that they find the history already up to date.
    if (installed)
        notifyListeners();
}

// Turns "\r\n" and a lone '\r' into '\n' and moves the selection and composing offsets along. The
// table gives the new offset for each old one: for "a\r\nb" it is 0, 1, 2, 2, 3, so a caret
// between '\r' and '\n' lands after the single line break.
EditorEditingValue EditorDocumentController::_normalizeValue(const EditorEditingValue &value) const
{
    if (!value.text.contains(u'\r'))
        return _clampValue(value);
    const QString &old = value.text;
    QString text;
    text.reserve(old.size());
    // One entry more than there are characters, because an offset may stand at the very end of the
    // text.
    QList<int> table(old.size() + 1, 0);
    for (qsizetype i = 0; i < old.size(); ++i) {
        table[i] = static_cast<int>(text.size());
        if (old[i] != u'\r') {
            text += old[i];
            continue;
        }
        text += u'\n';
        if (i + 1 < old.size() && old[i + 1] == u'\n') {
            ++i;
            table[i] = static_cast<int>(text.size());
        }
    }
    table[old.size()] = static_cast<int>(text.size());

    EditorEditingValue result = value;
    result.text = text;
    result.selection.baseOffset = mappedOffset(value.selection.baseOffset, table);
    result.selection.extentOffset = mappedOffset(value.selection.extentOffset, table);
    result.composing = value.composing.isValid()
                           ? EditorTextRange{mappedOffset(value.composing.start, table),
                                             mappedOffset(value.composing.end, table)}
                           : EditorTextRange::empty();
    return _clampValue(std::move(result));
}

// Builds the complete row list, working on a copy so that the current rows stay untouched.
EditorRowList EditorDocumentController::_reconcileRows(const QString &text, const EditorTextSelection &selection)
{
    EditorRowReplacement replacement = _rawReconcileReplacement(text, selection);
    EditorRowList rows = *_rows;
    applyEditorRowReplacement(rows, std::move(replacement));
    return _normalizedRows(rows);
}

// Yields only the replaced rows and normalizes just that replacement, so no full list has to be
// built for a keystroke.
EditorRowReplacement EditorDocumentController::_reconcileReplacement(const QString &text,
                                                                    const EditorTextSelection &selection,
                                                                    std::optional<std::pair<int, int>> edited)
{
    return _normalizedReplacement(_rawReconcileReplacement(text, selection, edited));
}

// Finds the range of the old text that was replaced by trusting the selection, then proving it by
// comparing the text on both sides. This settles repeated characters: typing an 'a' at offset 1 of
// "aaa" gives 1 to 1, where a common prefix would put the insertion at the end and could pick up
// the wrong marks. Returns nothing when no guess fits.
std::optional<std::pair<int, int>> EditorDocumentController::_selectionEditRange(const QString &text,
                                                                                const EditorTextSelection &selection) const
{
    const QString &old = _value.text;
    const int oldLength = static_cast<int>(old.size());
    const int delta = static_cast<int>(text.size()) - oldLength;
    const auto fits = [&](int s, int e) {
        // A negative delta + e - s would mean that more text vanished than the range holds.
        if (s < 0 || s > e || e > oldLength || delta + e - s < 0)
            return false;
        return QStringView(old).left(s) == QStringView(text).left(s)
            && QStringView(old).mid(e) == QStringView(text).mid(e + delta);
    };
    const EditorTextSelection &current = _value.selection;
    // Covers typing at a caret and typing or deleting over a selection: the old selection is
    // itself the replaced range.
    if (current.isValid() && fits(current.start(), current.end()))
        return std::pair{current.start(), current.end()};
    // A deletion at a bare caret lies beside it, and the new caret tells on which side. For "abc"
    // with the caret at 2, "ac" with the caret at 1 is a Backspace over 1 to 2, while "ab" with
    // the caret still at 2 is a forward delete of 2 to 3.
    if (current.isValid() && current.isCollapsed() && selection.isValid() && selection.isCollapsed() && delta < 0) {
        const int k = -delta;
        const int caret = current.extentOffset;
        if (selection.extentOffset == caret - k && fits(caret - k, caret))
            return std::pair{caret - k, caret};
        if (selection.extentOffset == caret && fits(caret, caret + k))
            return std::pair{caret, caret + k};
    }
    return std::nullopt;
}

// Works out which rows the edit touches, joins what is left of them with the inserted text, splits
// that at line breaks and decides which old row each line keeps. Nothing is assigned here, though
// new rows use up keys through _takeKey.
EditorRowReplacement EditorDocumentController::_rawReconcileReplacement(const QString &text,
                                                                       const EditorTextSelection &selection,
                                                                       std::optional<std::pair<int, int>> edited)
{
    const QString &old = _value.text;
    if (text == old)
        return {};
    const int oldLength = static_cast<int>(old.size());
    const int delta = static_cast<int>(text.size()) - oldLength;
    // The edited range as the selection explains it; only when it does not, the common
    // prefix and suffix, which a keystroke need not scan the whole text for.
    std::optional<std::pair<int, int>> range = edited ? edited : _selectionEditRange(text, selection);
    if (!range) {
        const int prefix = commonPrefixLength(old, text);
        range = {prefix, oldLength - commonSuffixLength(old, text, prefix)};
    }
    int start = range->first;
    int end = range->second;
    // Both ends move outwards until they are boundaries in the old and the new text alike, so an
    // edit never splits a character. Two emoji that share their first surrogate, for example, have
    // a common prefix that stops inside the pair.
    while (start > 0 && !(isDocumentTextBoundary(old, start) && isDocumentTextBoundary(text, start)))
        --start;
    while (end < oldLength && !(isDocumentTextBoundary(old, end) && isDocumentTextBoundary(text, end + delta)))
        ++end;
    // Computed after the widening, which adds the same characters to the removed and the inserted
    // part.
    const int insertedLength = delta + end - start;
    const QString inserted = text.mid(start, insertedLength);

    const EditorRowList &rows = *_rows;
    const QList<int> &starts = *_lineStarts;
    const int first = rowAtOffset(start);
    const int last = rowAtOffset(end);
    const EditorRow &firstRow = rows[first];
    const EditorRow &lastRow = rows[last];
    // The untouched start of the first row and the untouched end of the last one. For rows "ab"
    // and "cd", deleting the line break is the range 2 to 3, so head is "ab", tail is "cd" and the
    // only line is "abcd".
    const QString head = firstRow.title().left(start - starts[first]);
    const QString tail = lastRow.title().mid(end - starts[last]);
    const QStringList lines = (head + inserted + tail).split(u'\n');

    const bool touchesTable = std::any_of(rows.begin() + first, rows.begin() + last + 1,
                                          [](const EditorRow &row) { return row.table().has_value(); });
    // Editing inside one row without adding a line break only changes a table's caption. Anything
    // else would split or merge the row that carries the table.
    const bool structural = touchesTable && !(first == last && !inserted.contains(u'\n'));
    if (structural) {
        // Only the outer rows can be partly covered; rows between them lie wholly inside the
        // range.
        for (const int index : {first, last}) {
            const EditorRow &row = rows[index];
            if (!row.table())
                continue;
            const int rowStart = starts[index];
            const int rowEnd = rowStart + static_cast<int>(row.title().size());
            bool covered = rowStart >= start && rowEnd <= end;
            // An empty caption is covered only with a line break taken on each side.
            if (row.title().isEmpty())
                covered = covered && (index == 0 || start < rowStart)
                       && (index == rows.size() - 1 || end > rowEnd);
            if (!covered)
                throw FormatError(u"Tablo bloğu bu şekilde değiştirilemez."_s);
        }
    }

    // Mark runs and styles never reach across a line break, so the touched rows' own are
    // all the reconciliation reads.
    const bool continues = _markdownContinuation && _markdownContinuation->revision == _revision && start == end
                        && start == _markdownContinuation->offset;
    const QList<GlobalTextRun> runs =
        _rebaseGlobalRuns(_globalRuns(first, last), start, end, insertedLength,
                          continues ? std::optional<int>(_markdownContinuation->marks) : std::nullopt);
    DocumentTextStyle style = _globalStyles(first, last).replaceRange(start, end, insertedLength);
    if (continues && insertedLength > 0)
        style = style.applyRange(start, start + insertedLength, [](const DocumentInlineStyle &inline_) {
            return inline_.copyWith({.link = nullptr});
        });

    // The row each line keeps, as an index into rows, or -1 for a new row.
    const int lineCount = static_cast<int>(lines.size());
    const int touchedCount = last - first + 1;
    const bool spansRows = first != last;
    // A row kept by a line passes on its key, block style and other properties, so this choice
    // decides what survives a split or merge.
    QList<int> chosen(lineCount, -1);
    if (lineCount == 1) {
        // When rows merge, the one that still contributes text wins. Deleting from the start of
        // one row to the start of the next keeps the second row, not the emptied first.
        chosen[0] = spansRows && head.isEmpty() && !tail.isEmpty() ? last : first;
    } else if (!spansRows || lineCount != touchedCount) {
        // Enter at the start of "abc" gives the lines "" and "abc". The old row stays with its
        // text and the new empty row goes above it.
        if (start == end && head.isEmpty() && !firstRow.title().isEmpty()) {
            chosen[lineCount - 1] = first;
        } else {
            // Otherwise the first line keeps the first row, and the last line keeps the last row
            // if some of its text remains. Lines between them become new rows.
            chosen[0] = first;
            if (spansRows && !tail.isEmpty())
                chosen[lineCount - 1] = last;
        }
    } else {
        // With as many lines as touched rows, each line keeps the row at its own position.
        for (int i = 0; i < lineCount; ++i)
            chosen[i] = first + i;
    }
    // A fully covered table is removed with the edit, so no line may inherit its key or its table.
    if (structural)
        for (int &index : chosen)
            if (index >= 0 && rows[index].table())
                index = -1;

    EditorRowList result;
    result.reserve(lineCount);
    // Text before the first touched row is unchanged, so this start holds in the new text too.
    int lineStart = starts[first];
    for (int i = 0; i < lineCount; ++i) {
        const QString &line = lines[i];
        const int index = chosen[i];
        // A row whose title did not change is taken over whole, with its own format.
        if (index >= 0 && rows[index].title() == line) {
            result.push_back(rows[index]);
        } else {
            const EditorRow &source = index >= 0 ? rows[index] : firstRow;
            // A kept row retains its heading level, while a new one starts at level 0 with the
            // first row's block style.
            const DocumentTextFormat format =
                _formatForGlobalRange(runs, lineStart, static_cast<int>(line.size()), source.blockStyle(),
                                      index >= 0 ? source.textFormat().headingLevel() : 0, style);
            if (index >= 0)
                result.push_back(source.copyWith({.title = line, .textFormat = format}));
            else
                result.push_back(EditorRow({.localKey = _takeKey(),
                                            .depth = firstRow.depth(),
                                            .title = singleLineText(line),
                                            .createdAt = _options.clock(),
                                            .blockType = firstRow.blockType(),
                                            .textFormat = format}));
        }
        lineStart += static_cast<int>(line.size()) + 1;
    }
    // The end of the replaced row range is exclusive.
    return {first, last + 1, std::move(result)};
}

// Shifts each row's runs by its line start, so that runs from several rows can be edited with one
// set of offsets.
QList<EditorDocumentController::GlobalTextRun> EditorDocumentController::_globalRuns(int first, int last) const
{
    QList<GlobalTextRun> runs;
    for (int i = first; i <= last; ++i) {
        const int shift = (*_lineStarts)[i];
        for (const DocumentTextRun &run : (*_rows)[i].textFormat().runs())
            runs.push_back({run.start + shift, run.end + shift, run.marks});
    }
    return runs;
}

// Cuts the replaced range out of the runs, shifts what follows and gives the inserted text its
// marks. For a run from 2 to 8 and 5 characters replacing 4 to 6, the pieces are 2 to 4 and 9 to
// 11; the insertion, 4 to 9, takes the same marks and all three merge into 2 to 11.
QList<EditorDocumentController::GlobalTextRun>
EditorDocumentController::_rebaseGlobalRuns(const QList<GlobalTextRun> &runs, int start, int end, int insertedLength,
                                            std::optional<int> marks)
{
    QList<GlobalTextRun> result;
    const int shift = insertedLength - (end - start);
    for (const GlobalTextRun &run : runs) {
        if (run.start < std::min(run.end, start))
            result.push_back({run.start, std::min(run.end, start), run.marks});
        const int tailStart = std::max(run.start, end);
        if (tailStart < run.end)
            result.push_back({tailStart + shift, run.end + shift, run.marks});
    }
    // A plain insertion takes the marks of the character before it, so typing at the end of a
    // marked word extends it. A replacement takes those of the first replaced character. Marks
    // that are passed in win, even when they are 0.
    const int insertedMarks = marks ? *marks : _marksAtGlobal(runs, start, start == end && start > 0);
    if (insertedLength > 0 && insertedMarks != 0)
        result.push_back({start, start + insertedLength, insertedMarks});
    // The inserted run was appended last, and the merge below only compares neighbours.
    std::sort(result.begin(), result.end(), [](const GlobalTextRun &a, const GlobalTextRun &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    QList<GlobalTextRun> merged;
    for (const GlobalTextRun &run : result) {
        if (!merged.isEmpty() && merged.last().end == run.start && merged.last().marks == run.marks)
            merged.last().end = run.end;
        else
            merged.push_back(run);
    }
    return merged;
}

// Upstream looks at the character before the offset, otherwise at the one after it. At offset 3, a
// run from 0 to 3 therefore counts only upstream.
int EditorDocumentController::_marksAtGlobal(const QList<GlobalTextRun> &runs, int offset, bool upstream)
{
    for (const GlobalTextRun &run : runs) {
        const bool covers = upstream ? run.start < offset && offset <= run.end : run.start <= offset && offset < run.end;
        if (covers)
            return run.marks;
    }
    return 0;
}

DocumentTextStyle EditorDocumentController::_globalStyles(int first, int last) const
{
    QList<DocumentStyleRun> runs;
    for (int i = first; i <= last; ++i) {
        const int shift = (*_lineStarts)[i];
        for (const DocumentStyleRun &run : (*_rows)[i].textFormat().style().runs())
            runs.push_back({run.start + shift, run.end + shift, run.style});
    }
    // The block style is a placeholder: each line supplies its own when its slice is taken.
    return DocumentTextStyle(DocumentBlockStyle(), runs);
}

// Clips the whole-text runs to one line and makes them relative to it. A run from 6 to 12 on a
// line that starts at 8 with length 3 becomes 0 to 3. An empty line gets no mark runs.
DocumentTextFormat EditorDocumentController::_formatForGlobalRange(const QList<GlobalTextRun> &runs, int start,
                                                                   int length, const DocumentBlockStyle &block,
                                                                   int headingLevel,
                                                                   const DocumentTextStyle &columnStyle)
{
    QList<DocumentTextRun> lineRuns;
    const int end = start + length;
    if (length > 0)
        for (const GlobalTextRun &run : runs)
            if (run.start < end && start < run.end)
                lineRuns.push_back({std::max(run.start, start) - start, std::min(run.end, end) - start, run.marks});
    return DocumentTextFormat(headingLevel, lineRuns, columnStyle.slice(start, end, block));
}

// Builds the value for a changed row list, keeping each selection end at its place within the row
// with the same key. If a row moves from offset 3 to 7, a caret at 4 goes to 8. It reads the old
// rows and line starts, so it must run before the new rows are installed.
EditorEditingValue EditorDocumentController::_valueForRows(const EditorRowList &rows) const
{
    QHash<int, int> newStarts;
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += u'\n';
        newStarts.insert(rows[i].localKey(), static_cast<int>(text.size()));
        text += rows[i].title();
    }
    const int length = static_cast<int>(text.size());
    const EditorTextSelection &selection = _value.selection;
    const auto map = [&](int offset, bool isSelectionEnd) {
        int row = rowAtOffset(offset);
        // A range that ends at the start of a row covers only the line break before it, so its end
        // follows the previous row and does not move away with the next one.
        if (isSelectionEnd && row > 0 && offset == (*_lineStarts)[row])
            --row;
        const EditorRow &source = (*_rows)[row];
        // The extra 1 allows the place just after the row's line break, which the step above
        // produces.
        const int position =
            std::clamp(offset - (*_lineStarts)[row], 0, static_cast<int>(source.title().size()) + 1);
        const auto found = newStarts.constFind(source.localKey());
        // If the row is gone, the old offset is kept as far as the new length allows.
        return std::clamp(found != newStarts.cend() ? *found + position : offset, 0, length);
    };
    const bool ranged = !selection.isCollapsed();
    EditorEditingValue value = _value;
    value.text = text;
    value.selection.baseOffset = map(selection.baseOffset, ranged && selection.baseOffset == selection.end());
    value.selection.extentOffset = map(selection.extentOffset, ranged && selection.extentOffset == selection.end());
    value.composing = EditorTextRange::empty();
    return value;
}

} // namespace orvel
