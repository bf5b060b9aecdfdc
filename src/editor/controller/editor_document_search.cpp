/*
 * Finds text in row titles and table cells, and replaces matches in two stages. The prepare
 * methods check the matches against the current revision and build new rows and a new value
 * without changing the controller. The resulting object is later handed to
 * applyPreparedTextReplacements, which installs results for several controllers together or
 * refuses them all. Content matches are split into title matches, which go through the plain text
 * path, and cell matches, which are then applied on top of its rows. Stale input gives an empty
 * result, while malformed input throws FormatError.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_row_list.h"

#include <QHash>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One changed match in the column's joined text; `length` is the replacement's length.
struct TextReplacementSpan {
    int start = 0;
    int end = 0;
    int length = 0;
};

// Carries an old offset over to the replaced text; the spans must be sorted and must not overlap.
// With the span 2 to 5 replaced by 1 character, offset 2 stays 2, offsets 3 to 5 become 3, and
// offset 9 becomes 7.
int mapReplacementOffset(int offset, const QList<TextReplacementSpan> &spans)
{
    int shift = 0;
    for (const TextReplacementSpan &span : spans) {
        if (offset < span.start)
            return offset + shift;
        // An offset at the start of a match stays in front of the replacement, while one inside
        // the match or at its end moves behind it.
        if (offset == span.start)
            return span.start + shift;
        if (offset <= span.end)
            return span.start + shift + span.length;
        shift += span.length - (span.end - span.start);
    }
    return offset + shift;
}

// Both ends are mapped separately, which keeps the direction of the selection.
EditorTextSelection mapReplacementSelection(EditorTextSelection selection, const QList<TextReplacementSpan> &spans)
{
    selection.baseOffset = mapReplacementOffset(selection.baseOffset, spans);
    selection.extentOffset = mapReplacementOffset(selection.extentOffset, spans);
    return selection;
}

// [start, end) lies inside `text`, on text boundaries, within one line.
bool isSearchRangeOf(const QString &text, int start, int end, int previousEnd = 0)
{
    // The order matters: the bounds are established before the text is read at those offsets. The
    // default previousEnd of 0 also turns away a negative start.
    return start >= previousEnd && start < end && end <= text.size() && DocumentTextFormat::isTextBoundary(text, start)
        && DocumentTextFormat::isTextBoundary(text, end)
        && isEditorSearchSingleLine(QStringView(text).mid(start, end - start));
}

} // namespace

// Lists a row's title matches before those in its table cells. Offsets are relative to the title
// or cell, not to the joined text, and each match carries the full text it was found in, so that a
// later replacement can tell whether that text has changed.
QList<EditorContentMatch> EditorDocumentController::findContentMatches(const QString &query, bool caseSensitive) const
{
    QList<EditorContentMatch> result;
    for (const EditorRow &row : rows()) {
        for (const EditorTextMatch &match : findEditorTextMatches(row.title(), query, caseSensitive))
            result.push_back({.rowKey = row.localKey(), .text = row.title(), .start = match.start, .end = match.end});
        if (!row.table())
            continue;
        for (const DocumentTableRow &tableRow : row.table()->rows())
            for (const DocumentTableCell &cell : tableRow.cells())
                for (const EditorTextMatch &match : findEditorTextMatches(cell.text(), query, caseSensitive))
                    result.push_back({.rowKey = row.localKey(),
                                      .text = cell.text(),
                                      .start = match.start,
                                      .end = match.end,
                                      .tableId = row.table()->id(),
                                      .cellId = cell.id()});
    }
    return result;
}

// Takes matches as offsets into the joined text of all rows. An empty result means the request is
// out of date or cannot run now; a result with a count of 0 means that it was valid but changed
// nothing.
std::optional<EditorPreparedTextReplacement>
EditorDocumentController::prepareTextMatchesReplacement(const QList<EditorTextMatch> &matches,
                                                        const QString &replacement, int revision)
{
    if (isDisposed() || compositionIsActive() || revision != _revision)
        return std::nullopt;
    // A line break in the replacement would add rows, while the code below rewrites titles one by
    // one and relies on stable row indexes.
    if (!isEditorSearchSingleLine(replacement))
        throw FormatError(u"Arama değişimi tek satırlı olmalı."_s);
    if (!isEditorSearchTextValid(replacement))
        throw FormatError(u"Arama değişimi geçerli Unicode olmalı."_s);

    const QString &text = _value.text;
    const int replacementLength = static_cast<int>(replacement.size());
    // The changed matches, grouped by row in the order the rows first occur.
    QList<std::pair<int, QList<TextReplacementSpan>>> byRow;
    QList<TextReplacementSpan> spans;
    int previousEnd = 0;
    for (const EditorTextMatch &match : matches) {
        if (match.start < 0 || match.start >= match.end || match.end > text.size())
            throw FormatError(u"Arama eşleşmesi aralığı geçersiz."_s);
        // Matches may touch but not overlap. Their ascending order is also what the grouping by
        // row and the offset mapping depend on.
        if (match.start < previousEnd)
            throw FormatError(u"Arama eşleşmeleri sıralı ve çakışmasız olmalı."_s);
        if (!DocumentTextFormat::isTextBoundary(text, match.start) || !DocumentTextFormat::isTextBoundary(text, match.end))
            throw FormatError(u"Arama eşleşmesi karakter sınırında olmalı."_s);
        const QStringView matched = QStringView(text).mid(match.start, match.end - match.start);
        if (!isEditorSearchSingleLine(matched))
            throw FormatError(u"Arama eşleşmesi tek satırda olmalı."_s);
        const int index = rowAtOffset(match.start);
        if (index < 0 || index >= rows().size())
            throw FormatError(u"Arama eşleşmesi satırla eşleşmiyor."_s);
        // The match has to end within the title of the row it starts in.
        if (match.end > lineStarts()[index] + rows()[index].title().size())
            throw FormatError(u"Arama eşleşmesi tek satırda olmalı."_s);
        // Updated before unchanged matches are skipped, so that they still take part in the order
        // check.
        previousEnd = match.end;
        // Text that already equals the replacement is neither counted nor recorded. Leaving it out
        // does not disturb the mapping, because its length would not change.
        if (matched == replacement)
            continue;
        const TextReplacementSpan span{match.start, match.end, replacementLength};
        spans.push_back(span);
        // Matches arrive in ascending order, so those of one row are adjacent and comparing with
        // the last group is enough.
        if (byRow.isEmpty() || byRow.last().first != index)
            byRow.push_back({index, {}});
        byRow.last().second.push_back(span);
    }
    if (spans.isEmpty())
        return EditorPreparedTextReplacement(*this, rows(), _value, 0);

    EditorRowList result = rows();
    for (const auto &[index, rowSpans] : byRow) {
        const EditorRow &row = result[index];
        QString title = row.title();
        DocumentTextFormat format = row.textFormat();
        // Working from the last match to the first keeps the earlier offsets valid. In "aa bb aa",
        // replacing 6 to 8 first leaves 0 to 2 where it was.
        for (auto span = rowSpans.crbegin(); span != rowSpans.crend(); ++span) {
            const int start = span->start - lineStarts()[index];
            const int end = span->end - lineStarts()[index];
            title.replace(start, end - start, replacement);
            // The format has to follow each title change with the same range, or its runs would no
            // longer line up with the text.
            format = format.replaceRange(start, end, replacementLength);
        }
        result[index] = row.copyWith({.title = title, .textFormat = format});
    }
    result = _normalizedRows(result);
    // The text is rebuilt from the normalized rows, while the selection is mapped through the
    // spans. No composing range is carried over.
    EditorEditingValue value{.text = editorRowsText(result),
                             .selection = mapReplacementSelection(_value.selection, spans),
                             .composing = {}};
    return EditorPreparedTextReplacement(*this, std::move(result), std::move(value), static_cast<int>(spans.size()));
}

// Handles matches in titles and in table cells as one result. If a row, table, cell or its text no
// longer agrees with a match, the whole request yields nothing, so a partly applied replacement
// cannot come out.
std::optional<EditorPreparedTextReplacement>
EditorDocumentController::prepareContentMatchesReplacement(const QList<EditorContentMatch> &matches,
                                                           const QString &replacement, int revision)
{
    if (isDisposed() || compositionIsActive() || revision != _revision)
        return std::nullopt;
    QHash<int, int> indexByKey;
    for (int i = 0; i < rows().size(); ++i)
        indexByKey.insert(rows()[i].localKey(), i);

    QList<EditorTextMatch> titleMatches;
    // The cell matches by row index, then by cell id, each in the given order.
    QMap<int, QHash<QString, QList<EditorContentMatch>>> cellGroups;
    int groupCount = 0;
    for (const EditorContentMatch &match : matches) {
        const auto found = indexByKey.constFind(match.rowKey);
        if (found == indexByKey.cend())
            return std::nullopt;
        // Checks the range against the match's own copy of the text; whether that copy is still
        // current is decided separately.
        if (!isSearchRangeOf(match.text, match.start, match.end))
            throw FormatError(u"Arama metin aralığı geçersiz."_s);
        // A cell match needs both ids and a title match has neither.
        if (match.tableId.has_value() != match.cellId.has_value())
            throw FormatError(u"Arama hücresinin kimliği eksik."_s);
        const int index = *found;
        const EditorRow &row = rows()[index];
        if (!match.tableId) {
            if (row.title() != match.text)
                return std::nullopt;
            // Title offsets become offsets into the joined text, as the text path expects. That
            // path also demands ascending order, so title matches must come in row order.
            titleMatches.push_back({lineStarts()[index] + match.start, lineStarts()[index] + match.end});
            continue;
        }
        if (!row.table() || row.table()->id() != *match.tableId)
            return std::nullopt;
        QList<EditorContentMatch> &group = cellGroups[index][*match.cellId];
        // Counts the distinct cells asked for, which is compared at the end with the cells
        // actually found.
        if (group.isEmpty())
            ++groupCount;
        group.push_back(match);
    }

    // Called even without title matches, because it also validates the replacement string and
    // supplies the starting rows and value.
    std::optional<EditorPreparedTextReplacement> titles =
        prepareTextMatchesReplacement(titleMatches, replacement, revision);
    if (!titles || cellGroups.isEmpty())
        return titles;

    // Cell changes build on the rows with the titles already replaced, so a table row can receive
    // both.
    EditorRowList result = titles->rows();
    int count = titles->replacementCount();
    int groupedCells = 0;
    const int replacementLength = static_cast<int>(replacement.size());
    for (auto rowGroups = cellGroups.cbegin(); rowGroups != cellGroups.cend(); ++rowGroups) {
        const int index = rowGroups.key();
        const DocumentTable &table = *result[index].table();
        bool tableChanged = false;
        QList<DocumentTableRow> tableRows;
        tableRows.reserve(table.rows().size());
        for (const DocumentTableRow &tableRow : table.rows()) {
            QList<DocumentTableCell> cells;
            cells.reserve(tableRow.cells().size());
            for (const DocumentTableCell &cell : tableRow.cells()) {
                const auto group = rowGroups->constFind(cell.id());
                if (group == rowGroups->cend()) {
                    cells.push_back(cell);
                    continue;
                }
                ++groupedCells;
                int previousEnd = 0;
                // The whole group is checked before the cell's text is touched: the copy must
                // equal the current text, and the ranges must be ascending without overlap.
                for (const EditorContentMatch &match : *group) {
                    if (match.text != cell.text())
                        return std::nullopt;
                    if (!isSearchRangeOf(cell.text(), match.start, match.end, previousEnd))
                        throw FormatError(u"Arama hücre aralığı geçersiz."_s);
                    previousEnd = match.end;
                }
                QString text = cell.text();
                DocumentTextFormat format = cell.format();
                // Going backwards leaves the text before each match in its original state, so both
                // the comparison and the offsets still hold.
                for (auto match = group->crbegin(); match != group->crend(); ++match) {
                    if (QStringView(text).mid(match->start, match->end - match->start) == replacement)
                        continue;
                    text.replace(match->start, match->end - match->start, replacement);
                    format = format.replaceRange(match->start, match->end, replacementLength);
                    ++count;
                    tableChanged = true;
                }
                cells.push_back(DocumentTableCell(cell.id(), text, format));
            }
            tableRows.push_back(DocumentTableRow(tableRow.id(), std::move(cells)));
        }
        // If each match already equalled the replacement, the row keeps its existing table.
        if (!tableChanged)
            continue;
        DocumentTable rebuilt(table.id(), table.columns(), std::move(tableRows), table.headerRow());
        rebuilt.toDatabaseValue();
        result[index] = result[index].copyWith({.table = std::move(rebuilt)});
    }
    // A cell id that is not in the table is never met in the loop above. With three cells asked
    // for and one since deleted, the counts are 2 and 3 and the request is dropped.
    if (groupedCells != groupCount)
        return std::nullopt;
    result = _normalizedRows(result);
    // Cell text is not part of the joined text, so the value from the title step is still right.
    return EditorPreparedTextReplacement(*this, std::move(result), titles->value(), count);
}

// Installs all the given replacements or none, and returns the number of replaced matches. One
// that is no longer current makes it return 0 before anything has changed. So does a second one
// for the same controller, as it would have been built on rows that the first one replaces.
int EditorDocumentController::applyPreparedTextReplacements(const QList<EditorPreparedTextReplacement> &replacements)
{
    QSet<const EditorDocumentController *> seen;
    for (const EditorPreparedTextReplacement &replacement : replacements) {
        // isCurrent asks the capability first, so a destroyed controller is never touched.
        if (!replacement.isCurrent() || seen.contains(replacement.controller()))
            return 0;
        seen.insert(replacement.controller());
    }
    int total = 0;
    for (const EditorPreparedTextReplacement &replacement : replacements) {
        if (replacement.replacementCount() == 0)
            continue;
        // Listeners are held back here, so that none of them runs while only some of the documents
        // have been changed.
        replacement.controller()->_assign(replacement.rows(), replacement.value(), true, false);
        total += replacement.replacementCount();
    }
    // The disposed state is asked for each controller in turn, since a listener called earlier in
    // this loop may have disposed of a later one.
    for (const EditorPreparedTextReplacement &replacement : replacements)
        if (replacement.replacementCount() > 0 && !replacement.controller()->isDisposed())
            replacement.controller()->notifyListeners();
    return total;
}

} // namespace orvel
