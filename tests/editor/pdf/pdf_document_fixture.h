#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "domain/models/creator/creator_idea_document_block.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel::pdf_test {

inline DocumentBlockStyle blockStyle(DocumentListStyle list, bool quote = false)
{
    return DocumentBlockStyle(quote, list, DocumentAlignment::start, std::nullopt, 0, 0);
}

inline CreatorIdeaDocumentBlock paragraph(const QString &title, qint64 depth = 0)
{
    return {.depth = depth, .title = title, .textFormat = DocumentTextFormat()};
}

inline CreatorIdeaDocumentBlock formatted(const QString &title, DocumentTextFormat format, qint64 depth = 0)
{
    return {.depth = depth, .title = title, .textFormat = std::move(format)};
}

inline CreatorIdeaDocumentBlock heading(const QString &title, int level)
{
    return formatted(title, DocumentTextFormat(level));
}

inline CreatorIdeaDocumentBlock listItem(const QString &title, DocumentListStyle list, qint64 depth = 0)
{
    return formatted(title, DocumentTextFormat(0, {}, DocumentTextStyle(blockStyle(list))), depth);
}

inline CreatorIdeaDocumentBlock quoted(const QString &title)
{
    return formatted(title, DocumentTextFormat(0, {}, DocumentTextStyle(blockStyle(DocumentListStyle::none, true))));
}

inline CreatorIdeaDocumentBlock todo(const QString &title, bool completed, qint64 depth = 0)
{
    return {.depth = depth,
            .title = title,
            .isCompleted = completed,
            .blockType = CreatorIdeaBlockType::todo,
            .textFormat = DocumentTextFormat()};
}

// A table block under an empty caption: `rows` rows of `columns` cells, cell (r, c) holding
// `cellText(r, c)`.
template <class CellText>
CreatorIdeaDocumentBlock tableBlock(const QString &id, int rows, int columns, bool headerRow, CellText cellText)
{
    QStringList columnIds;
    for (int c = 0; c < columns; ++c)
        columnIds.append(id + QStringLiteral("-c%1").arg(c));
    QList<DocumentTableRow> tableRows;
    for (int r = 0; r < rows; ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < columns; ++c)
            cells.append(cellText(id + QStringLiteral("-x%1-%2").arg(r).arg(c), r, c));
        tableRows.append(DocumentTableRow(id + QStringLiteral("-r%1").arg(r), cells));
    }
    return {.title = QString(), .textFormat = DocumentTextFormat(),
            .table = DocumentTable(id, columnIds, tableRows, headerRow)};
}

// `count` short lines joined by soft breaks.
inline QString softLines(const QString &stem, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(stem + QStringLiteral(" %1").arg(i));
    return lines.join(QChar(0x2028));
}

inline QList<CreatorDocumentExportColumn> oneColumn(QList<CreatorIdeaDocumentBlock> blocks)
{
    return {CreatorDocumentExportColumn(0, std::move(blocks))};
}

} // namespace orvel::pdf_test
