/*
 * Collects the headings, search hits and metrics of the chosen columns into flat lists of targets,
 * and later tells whether a target still fits the live document. A target keeps a row key,
 * optional table and cell ids, offsets and text instead of pointers into rows, so it can be looked
 * up again after edits. That lookup is resolveContentMatch; resolve turns its answer into a text
 * selection, and isCurrent picks whichever of the two suits the target. Targets also keep a raw
 * controller pointer, which is compared for identity.
 */
#include "features/shared/document/dialogs/creator_overview_data.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// True when an offset falls between the two halves of a surrogate pair. The bounds make both index
// accesses valid, so 0 and the text's end count as outside.
bool insidePair(const QString &text, int offset)
{
    return offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() && text[offset].isLowSurrogate();
}

// The pointer leads into the controller's rows, so use it before they can change.
const EditorRow *rowWithKey(const EditorDocumentController &controller, int rowKey)
{
    for (const EditorRow &row : controller.rows())
        if (row.localKey() == rowKey)
            return &row;
    return nullptr;
}

} // namespace

QString CreatorOverviewTarget::label() const
{
    return QString::number(columnIndex + 1) + u". sütun"_s + (cellId ? u" · Tablo hücresi"_s : QString());
}

std::optional<EditorContentMatch> CreatorOverviewTarget::resolveContentMatch(const EditorDocumentController &target) const
{
    // A target belongs to the one controller it was built from, and it does not resolve while a
    // composition is active there.
    if (&target != controller || target.compositionIsActive())
        return std::nullopt;
    const EditorRow *row = rowWithKey(target, rowKey);
    if (!row)
        return std::nullopt;
    QString searched;
    int level = 0;
    if (!cellId) {
        if (tableId)
            return std::nullopt;
        searched = row->title();
        level = row->textFormat().headingLevel();
    } else {
        // The row may have lost its table or hold a different one since the target was built. A
        // target with a cell id but no table id fails here too.
        if (!row->table() || row->table()->id() != tableId)
            return std::nullopt;
        const DocumentTableCell *found = nullptr;
        for (const DocumentTableRow &tableRow : row->table()->rows())
            for (const DocumentTableCell &cell : tableRow.cells())
                if (!found && cell.id() == *cellId)
                    found = &cell;
        if (!found)
            return std::nullopt;
        searched = found->text();
        level = found->format().headingLevel();
    }
    // A heading stays valid while its row or cell is still some heading, even if its wording
    // changed. A search hit needs exactly the text it was found in, because its offsets are
    // meaningless in any other.
    if (isHeading ? level <= 0 : searched != text)
        return std::nullopt;
    // The end may equal the text's size. Headings carry offsets 0 and 0, which pass even on an
    // empty text.
    if (start < 0 || end < start || end > searched.size() || insidePair(searched, start) || insidePair(searched, end))
        return std::nullopt;
    return EditorContentMatch{rowKey, searched, start, end, tableId, cellId};
}

std::optional<EditorTextSelection> CreatorOverviewTarget::resolve(const EditorDocumentController &target) const
{
    // Table targets have no selection here, which is why isCurrent asks resolveContentMatch for
    // cells.
    if (tableId || cellId)
        return std::nullopt;
    const std::optional<EditorContentMatch> match = resolveContentMatch(target);
    if (!match)
        return std::nullopt;
    // The search cannot run past the end: resolveContentMatch has just found a row with the same
    // key.
    const int rowIndex = int(std::find_if(target.rows().begin(), target.rows().end(),
                                          [this](const EditorRow &row) { return row.localKey() == rowKey; }) -
                             target.rows().begin());
    // Offsets within the row become offsets in the whole text: a row starting at 120 with a hit at
    // 3 to 8 gives 123 to 128.
    const int lineStart = target.lineStarts()[rowIndex];
    return EditorTextSelection{lineStart + start, lineStart + end};
}

bool CreatorOverviewTarget::isCurrent(const EditorDocumentController &target) const
{
    return cellId ? resolveContentMatch(target).has_value() : resolve(target).has_value();
}

CreatorOverviewData CreatorOverviewData::fromColumns(const QList<CreatorOverviewColumn> &columns, bool caseSensitive,
                                                     std::optional<int> columnIndex, const QString &query)
{
    CreatorOverviewData data;
    for (const CreatorOverviewColumn &column : columns)
        if (!columnIndex || column.index == *columnIndex)
            data.columns.push_back(column);
    std::stable_sort(data.columns.begin(), data.columns.end(),
                     [](const CreatorOverviewColumn &a, const CreatorOverviewColumn &b) { return a.index < b.index; });
    for (const CreatorOverviewColumn &column : data.columns) {
        // Columns in scope must have a controller; it is dereferenced without a test.
        const EditorDocumentController &controller = *column.controller;
        data.metrics = data.metrics + editorDocumentMetrics(controller);
        for (const EditorRow &row : controller.rows()) {
            // A table row can add a heading for its own title as well as one for each heading
            // cell, so the table is examined either way.
            if (row.textFormat().headingLevel() > 0)
                data.headings.push_back({column.index, &controller, row.localKey(), 0, 0, row.title(), true,
                                         row.textFormat().headingLevel()});
            if (!row.table())
                continue;
            for (const DocumentTableRow &tableRow : row.table()->rows())
                for (const DocumentTableCell &cell : tableRow.cells())
                    if (cell.format().headingLevel() > 0)
                        data.headings.push_back({column.index, &controller, row.localKey(), 0, 0, cell.text(), true,
                                                 cell.format().headingLevel(), row.table()->id(), cell.id()});
        }
        for (const EditorContentMatch &match : controller.findContentMatches(query, caseSensitive))
            data.matches.push_back({column.index, &controller, match.rowKey, match.start, match.end, match.text, false,
                                    0, match.tableId, match.cellId});
    }
    return data;
}

QString creatorOverviewScopeLabel(std::optional<int> columnIndex, int columnCount)
{
    return columnIndex ? QString::number(*columnIndex + 1) + u". sütun"_s
                       : u"Tüm sütunlar ("_s + QString::number(columnCount) + u')';
}

CreatorOverviewPreview creatorOverviewMatchPreview(const QString &text, int start, int end)
{
    // With 200 code units and a hit at 100 to 105, the window is 58 to 169 and both ends get an
    // ellipsis. With 50 units and a hit at 10 to 15 it is 0 to 50 and neither does.
    int from = std::max(0, start - 42);
    int to = std::min(int(text.size()), end + 64);
    // The window grows by one unit to take in the whole pair. It cannot go below 0, as offset 0
    // never counts as inside a pair.
    if (insidePair(text, from))
        --from;
    if (insidePair(text, to))
        ++to;
    return {(from > 0 ? u"…"_s : QString()) + text.mid(from, start - from), text.mid(start, end - start),
            text.mid(end, to - end) + (to < text.size() ? u"…"_s : QString())};
}

} // namespace orvel
