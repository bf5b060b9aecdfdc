/*
 * Puts clipboard content in place of the selection, as text or as a fragment of rows. A fragment
 * without tables is spliced into the column's text, its rows come from _reconcileRows, and marks
 * and styles are then laid over the pasted lines. A fragment with tables is built row by row
 * instead, and a selection that covers table rows takes a path of its own that also lifts rows
 * whose parents go. The fragment paths build a complete new row list before _assign, so a paste
 * refused on the way leaves the old rows in place.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "editor/controller/editor_block_lifts.h"
#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_row_offsets.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kPastedDepthLimit = 100000;

// The clipboard's text forms share the HTML form's byte limit: laying out a paste past it
// would hold the window for seconds.
void requirePastableSize(QStringView text)
{
    // UTF-8 takes at most three bytes per UTF-16 unit: below that no count is needed.
    if (text.size() * 3 > EditorClipboardHtmlCodec::kMaxBytes
        && EditorClipboardHtmlCodec::utf8Length(text) > EditorClipboardHtmlCodec::kMaxBytes)
        throw FormatError(u"Pano metni boyut sınırı aşıldı."_s);
}

// Needs at least one row, since it starts from first(). replaceClipboardFragment returns early on
// an empty fragment, before either path gets here.
int shallowestPastedDepth(const EditorClipboardFragment &fragment)
{
    int shallowest = fragment.rows().first().depth();
    for (const EditorClipboardRow &row : fragment.rows())
        shallowest = std::min(shallowest, row.depth());
    return shallowest;
}

// Keeps the nesting within the fragment but moves it to the target depth. With a base of 2, pasted
// depths 1 and 3 and a shallowest of 1, the rows land at 2 and 4. The upper clamp keeps a huge
// pasted depth from running away in the sum.
int pastedDepth(int baseDepth, const EditorClipboardRow &row, int shallowest)
{
    return baseDepth + std::clamp(row.depth() - shallowest, 0, kPastedDepthLimit);
}

// The runs of an ascending, non-overlapping list that reach into [start, end), for lines
// taken in order: `cursor` keeps where the previous line's window began, so laying runs
// onto many pasted lines stays linear.
template <class Run>
QList<Run> runsReaching(const QList<Run> &runs, qsizetype &cursor, int start, int end)
{
    while (cursor < runs.size() && runs[cursor].end <= start)
        ++cursor;
    QList<Run> window;
    for (qsizetype i = cursor; i < runs.size() && runs[i].start < end; ++i)
        window.push_back(runs[i]);
    return window;
}

} // namespace

void EditorDocumentController::replaceSelectionWithClipboardText(const QString &text, bool parseMarkdown)
{
    if (!_editable())
        return;
    // Both limits are checked before replaceSelection begins to change anything.
    requirePastableSize(text);
    EditorClipboardFragment::requireRowLimit(text);
    replaceSelection(text, parseMarkdown);
}

DocumentTable EditorDocumentController::_documentTableFromClipboard(const EditorClipboardTable &table)
{
    // The temporary table lists its ids in the order new ones are drawn: the table, its
    // columns, then each row followed by its cells.
    DocumentTable result = table.toTemporaryDocumentTable().reidentify(newUuidV4);
    result.toDatabaseValue();
    return result;
}

EditorRow EditorDocumentController::_pastedRow(const EditorClipboardRow &row, int depth)
{
    return EditorRow({.localKey = _takeKey(),
                      .depth = depth,
                      .title = row.title(),
                      .isCompleted = row.blockType() == CreatorIdeaBlockType::todo && row.isCompleted(),
                      .createdAt = _options.clock(),
                      .blockType = row.blockType(),
                      .textFormat = row.textFormat(),
                      .table = row.table() ? std::optional(_documentTableFromClipboard(*row.table())) : std::nullopt});
}

void EditorDocumentController::replaceClipboardFragment(const EditorClipboardFragment &fragment, bool plainText)
{
    if (!_editable() || fragment.rows().isEmpty())
        return;
    if (fragment.hasTables()) {
        _replaceClipboardTableFragment(fragment, plainText);
        return;
    }
    const QString inserted = fragment.text();
    if (inserted.isEmpty())
        return;
    requirePastableSize(inserted);
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    _requireSelectionBoundaries(selection);
    // The fragment's runs are checked against their own titles here, because further down they are
    // shifted into column offsets and mixed with the document's runs.
    for (const EditorClipboardRow &row : fragment.rows())
        row.textFormat().validateForText(row.title());

    const int start = selection.start();
    const int end = selection.end();
    const int first = rowAtOffset(start);
    const int last = rowAtOffset(end);
    // These tell whether old text stays before the first pasted line or after the last one. Such a
    // line is a mix of old and pasted text, and keeps the existing row's block settings.
    const bool startsInside = lineStarts()[first] < start;
    const bool endsInside = end < lineStarts()[last] + rows()[last].title().size();
    const int insertedLength = static_cast<int>(inserted.size());
    // The caret goes to the end of the inserted text. Replacing 2..4 of "abcdef" with four units
    // gives a caret at 6, just before "ef".
    const EditorEditingValue value{.text = textWithReplacement(start, end, inserted),
                                   .selection = EditorTextSelection::collapsed(start + insertedLength),
                                   .composing = {}};

    // The column's marks and inline styles with nothing reaching into the pasted text,
    // then the fragment's own laid onto it unless it comes as plain text.
    QList<GlobalTextRun> runs = _rebaseGlobalRuns(_globalRuns(first, last), start, end, insertedLength, 0);
    QList<DocumentStyleRun> styleRuns =
        _globalStyles(first, last).replaceRange(start, end, insertedLength, DocumentInlineStyle()).runs();
    if (!plainText) {
        // Fragment runs count from their own row, so each is shifted by where that row begins in
        // the new text. The extra 1 is the line break between rows.
        int offset = start;
        for (const EditorClipboardRow &row : fragment.rows()) {
            for (const DocumentStyleRun &run : row.textFormat().style().runs())
                styleRuns.push_back({offset + run.start, offset + run.end, run.style});
            for (const DocumentTextRun &run : row.textFormat().runs())
                runs.push_back({offset + run.start, offset + run.end, run.marks});
            offset += static_cast<int>(row.title().size()) + 1;
        }
        // Pasted runs were appended after the document's own, so one lying behind the paste now
        // stands ahead of them in the list. runsReaching relies on ascending order and would stop
        // too early without the sort.
        std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        std::sort(styleRuns.begin(), styleRuns.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    }
    const DocumentTextStyle columnStyle(DocumentBlockStyle(), styleRuns);

    const int baseDepth = rows()[first].depth();
    EditorRowList result = _reconcileRows(value.text, value.selection);
    const int shallowest = shallowestPastedDepth(fragment);
    const int count = static_cast<int>(fragment.rows().size());
    // The old line starts are still right for this row, as nothing before the selection's start
    // has changed. Later starts are counted on from the new titles in the loop.
    int lineStart = lineStarts()[first];
    qsizetype markCursor = 0;
    qsizetype styleCursor = 0;
    for (int i = 0; i < count && first + i < result.size(); ++i) {
        const EditorClipboardRow &pasted = fragment.rows()[i];
        EditorRow target = result[first + i];
        // A pasted line brings its depth, type, heading and block style just when it fills the row
        // by itself. Pasting two lines at "ab|cd" gives "ab" plus the first line and the second
        // line plus "cd", so neither qualifies. A line in the middle of a longer paste does,
        // unless the paste is plain text or the row holds a table. Lines that don't qualify can
        // still bring marks and inline styles.
        const bool wholeLine = (i > 0 || fragment.startsAtLineStart()) && (i < count - 1 || fragment.endsAtLineEnd())
                            && !target.table() && !plainText && !(i == 0 && startsInside)
                            && !(i == count - 1 && endsInside);
        DocumentBlockStyle block = target.blockStyle();
        int headingLevel = target.textFormat().headingLevel();
        if (wholeLine) {
            block = pasted.textFormat().style().block();
            headingLevel = pasted.textFormat().headingLevel();
            target = target.copyWith({.depth = pastedDepth(baseDepth, pasted, shallowest),
                                      .isCompleted = pasted.blockType() == CreatorIdeaBlockType::todo
                                                  && pasted.isCompleted(),
                                      .blockType = pasted.blockType()});
        }
        const int length = static_cast<int>(target.title().size());
        const int lineEnd = lineStart + length;
        const DocumentTextStyle lineStyle(DocumentBlockStyle(),
                                          runsReaching(columnStyle.runs(), styleCursor, lineStart, lineEnd));
        result[first + i] = target.copyWith({.textFormat = _formatForGlobalRange(
                                                 runsReaching(runs, markCursor, lineStart, lineEnd), lineStart, length,
                                                 block, headingLevel, lineStyle)});
        lineStart = lineEnd + 1;
    }
    _assign(std::move(result), value, true);
}

void EditorDocumentController::_replaceClipboardTableFragment(const EditorClipboardFragment &fragment, bool plainText)
{
    // As plain text the tables are written out as characters, so the fragment goes back through
    // the text path and no table row is created.
    if (plainText) {
        replaceClipboardFragment(EditorClipboardFragment::fromPlainText(fragment.toPlainText(false)), true);
        return;
    }
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    _requireSelectionBoundaries(selection);
    const int start = selection.start();
    const int end = selection.end();
    const int first = rowAtOffset(start);
    const int last = rowAtOffset(end);
    bool touchesTable = false;
    for (int i = first; i <= last; ++i) {
        if (!rows()[i].table())
            continue;
        // A table row is replaced as a whole or not at all. A selection that takes in part of one
        // throws here, before any row has been built.
        if (!_selectionCoversWholeRow(selection, i))
            throw FormatError(u"Tablo panosu yalnız tam tablo başlığı seçiliyken uygulanabilir."_s);
        touchesTable = true;
    }
    if (touchesTable) {
        _replaceClipboardTableSelection(fragment, selection, first, last);
        return;
    }

    const EditorRow &firstRow = rows()[first];
    const EditorRow &lastRow = rows()[last];
    // The text outside the selection is split off as head and tail. With the caret at 3 in
    // "abcdef" they are "abc" and "def", and the pasted rows go between them.
    const int headLength = start - lineStarts()[first];
    const int tailStart = end - lineStarts()[last];
    const QString head = firstRow.title().left(headLength);
    const QString tail = lastRow.title().mid(tailStart);
    const auto tailFormat = [&] {
        return lastRow.textFormat().slice(tailStart, static_cast<int>(lastRow.title().size()),
                                          lastRow.textFormat().headingLevel());
    };
    const bool oneRow = first == last;
    int baseDepth = firstRow.depth();
    // When a row with children keeps its head, pasted rows go one level deeper. At depth 0, with
    // children at 1, a row pasted at 0 would come between them and take the children over.
    if (oneRow && !head.isEmpty() && editorSubtreeEnd(rows(), first) > first)
        ++baseDepth;

    EditorRowList result = rows().mid(0, first);
    if (!head.isEmpty())
        result.push_back(firstRow.copyWith(
            {.title = head, .textFormat = firstRow.textFormat().slice(0, headLength, firstRow.textFormat().headingLevel())}));
    const int shallowest = shallowestPastedDepth(fragment);
    // One pasted row that fills a single row with no text left over takes that row's place. It
    // keeps the key, id, creation time, priority and planned date, so the row counts as changed
    // and not as deleted and added.
    const bool takesOverRow = oneRow && head.isEmpty() && tail.isEmpty() && fragment.rows().size() == 1;
    for (const EditorClipboardRow &pasted : fragment.rows()) {
        EditorRow row = _pastedRow(pasted, pastedDepth(baseDepth, pasted, shallowest));
        if (takesOverRow) {
            EditorRowFields fields = row.fields();
            fields.localKey = firstRow.localKey();
            fields.id = firstRow.id();
            fields.createdAt = firstRow.createdAt();
            fields.priority = firstRow.priority();
            fields.plannedDate = firstRow.plannedDate();
            row = EditorRow(std::move(fields));
        }
        result.push_back(std::move(row));
    }
    const int lastPasted = static_cast<int>(result.size()) - 1;
    // Over several rows, the last row survives with its tail, and also when the selection ends
    // right at its start, even if it is empty. A last row selected to its end is dropped. Within
    // one row, a tail behind a kept head needs a new row, because the head already holds the
    // original's identity; without a head the tail keeps the original row.
    if (!oneRow && (!tail.isEmpty() || end == lineStarts()[last]))
        result.push_back(lastRow.copyWith({.title = tail, .textFormat = tailFormat()}));
    else if (oneRow && !tail.isEmpty() && !head.isEmpty())
        result.push_back(_newRow(tail, baseDepth).copyWith({.textFormat = tailFormat()}));
    else if (oneRow && !tail.isEmpty())
        result.push_back(lastRow.copyWith({.title = tail, .textFormat = tailFormat()}));
    result.append(rows().mid(last + 1));
    // The start of the next row minus the line break is the end of the last pasted row. Titles
    // "ab" and "cde" start at 0 and 3, the next row at 7, so the caret goes to 6.
    EditorEditingValue value = editorValueWithCaret(result, editorRowStartIn(result, lastPasted + 1) - 1);
    _assign(std::move(result), std::move(value), true);
}

void EditorDocumentController::_replaceClipboardTableSelection(const EditorClipboardFragment &fragment,
                                                               const EditorTextSelection &selection, int first, int last)
{
    QList<int> removed;
    for (int i = first; i <= last; ++i)
        if (_selectionCoversWholeRow(selection, i))
            removed.push_back(i);
    // Rows nested under a removed row would lose their parent, so the lift for each is worked out
    // from the old list. The lifts are looked up by old row index, not by position in the result.
    const QList<int> lifts = editorLiftsAfterRemoving(rows(), removed);
    const auto isRemoved = [&](int index) { return removed.contains(index); };
    const auto promoted = [&](const EditorRow &row, int index) { return editorLiftedRow(row, lifts[index]); };

    EditorRowList result = rows().mid(0, first);
    const EditorRow &firstRow = rows()[first];
    // A first row that isn't removed keeps the text before the selection, and an empty one stays
    // as it is. The last row is treated the same way below with the text after the selection.
    if (!isRemoved(first)) {
        const int headLength =
            std::clamp(selection.start() - lineStarts()[first], 0, static_cast<int>(firstRow.title().size()));
        if (headLength > 0)
            result.push_back(promoted(
                firstRow.copyWith(
                    {.title = firstRow.title().left(headLength),
                     .textFormat = firstRow.textFormat().slice(0, headLength, firstRow.textFormat().headingLevel())}),
                first));
        else if (firstRow.title().isEmpty())
            result.push_back(promoted(firstRow, first));
    }
    const int shallowest = shallowestPastedDepth(fragment);
    for (const EditorClipboardRow &pasted : fragment.rows())
        result.push_back(_pastedRow(pasted, pastedDepth(firstRow.depth(), pasted, shallowest)));
    const int lastPasted = static_cast<int>(result.size()) - 1;
    const EditorRow &lastRow = rows()[last];
    // The check against first keeps a single row from being added twice, once as head and once as
    // tail.
    if (last != first && !isRemoved(last)) {
        const int length = static_cast<int>(lastRow.title().size());
        const int tailStart = std::clamp(selection.end() - lineStarts()[last], 0, length);
        if (tailStart < length)
            result.push_back(promoted(
                lastRow.copyWith(
                    {.title = lastRow.title().mid(tailStart),
                     .textFormat = lastRow.textFormat().slice(tailStart, length, lastRow.textFormat().headingLevel())}),
                last));
        else if (length == 0)
            result.push_back(promoted(lastRow, last));
    }
    // Rows below the selection are lifted too, since the children of a removed row can lie past
    // its end.
    for (int i = last + 1; i < rows().size(); ++i)
        result.push_back(promoted(rows()[i], i));
    EditorEditingValue value = editorValueWithCaret(result, editorRowStartIn(result, lastPasted + 1) - 1);
    _assign(std::move(result), std::move(value), true);
}

} // namespace orvel
