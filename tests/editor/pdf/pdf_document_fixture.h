#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "domain/models/creator/creator_idea_document_block.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel::pdf_test {

// The pool threads a test lends a projection or a render beside its own.
inline constexpr int kHelpers = 3;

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

// Every kind of row, a paragraph and two tables that run over page breaks, `sections` times.
inline QList<CreatorIdeaDocumentBlock> sectionedBlocks(const QString &stem, int sections)
{
    using namespace Qt::StringLiterals;
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int s = 0; s < sections; ++s) {
        const QString styled = u"%1 %2: kalın ve eğik sözcükler bir satırda."_s.arg(stem).arg(s);
        blocks.append(heading(u"%1 bölüm %2"_s.arg(stem).arg(s), 1 + s % 3));
        blocks.append(formatted(styled, DocumentTextFormat(0, {{int(styled.indexOf(u"kalın"_s)),
                                                                int(styled.indexOf(u"kalın"_s)) + 5,
                                                                int(DocumentTextMark::bold)},
                                                               {int(styled.indexOf(u"eğik"_s)),
                                                                int(styled.indexOf(u"eğik"_s)) + 4,
                                                                int(DocumentTextMark::italic)}})));
        blocks.append(listItem(u"Birinci madde"_s, DocumentListStyle::numbered));
        blocks.append(listItem(u"İç madde, sayfanın sağ kenarına kadar uzanıp bir alt satıra sarılacak kadar "
                               u"uzun bir metin taşıyan bir liste maddesi"_s,
                               DocumentListStyle::bullet, 1));
        blocks.append(todo(u"Bitmiş iş"_s, true));
        blocks.append(quoted(u"Alıntı"_s));
        blocks.append(paragraph(softLines(u"%1 satır"_s.arg(stem), 24)));
        blocks.append(tableBlock(u"%1-t%2"_s.arg(stem).arg(s), 9, 3, s % 2 == 0, [](const QString &id, int r, int c) {
            return DocumentTableCell(id, c == 1 ? u"Uzun bir hücre metni, iki satıra sarılır"_s
                                                : u"Hücre %1.%2"_s.arg(r).arg(c));
        }));
    }
    return blocks;
}

// A column long enough to be laid out in stages (200 blocks) whose first stage (25 blocks) ends
// with a row on the last page of a table that runs over a page break: 23 short paragraphs, the
// table, the row, then short paragraphs.
inline QList<CreatorIdeaDocumentBlock> stagedColumnBlocks()
{
    using namespace Qt::StringLiterals;
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 0; i < 23; ++i)
        blocks.append(paragraph(u"Giriş %1"_s.arg(i)));
    blocks.append(tableBlock(u"uzun"_s, 40, 3, true, [](const QString &id, int r, int c) {
        return DocumentTableCell(id, u"Hücre %1.%2"_s.arg(r).arg(c));
    }));
    blocks.append(paragraph(u"Tablodan sonra"_s));
    while (blocks.size() < 200)
        blocks.append(paragraph(u"Son %1"_s.arg(blocks.size())));
    return blocks;
}

// Two columns, the second given first: each starts on pages of its own, in index order.
inline QList<CreatorDocumentExportColumn> twoColumns()
{
    return {CreatorDocumentExportColumn(1, sectionedBlocks(QStringLiteral("Sağ"), 2)),
            CreatorDocumentExportColumn(0, sectionedBlocks(QStringLiteral("Sol"), 3))};
}

} // namespace orvel::pdf_test
