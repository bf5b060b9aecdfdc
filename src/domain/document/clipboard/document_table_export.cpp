/*
 * Writes a document table as HTML or as tab-separated text. For HTML, each cell is cut into pieces
 * of uniform format, every piece is escaped and wrapped on its own, and the joined result is then
 * enclosed in elements for heading, paragraph style, list and quote. The tab-separated form takes
 * only the cell texts and relies on tsvCell to keep tabs and line breaks inside a cell from
 * looking like separators.
 */
#include "domain/document/clipboard/document_table_export.h"

#include "domain/document/clipboard/document_inline_html.h"
#include "domain/document/clipboard/document_style_css.h"
#include "domain/document/clipboard/formatted_text_pieces.h"

#include <QStringList>

namespace orvel {
namespace {

QString markedSegment(const QString &text, int marks, const DocumentInlineStyle &style)
{
    // Escaping comes first, as it would turn the br elements added below into visible text.
    QString html = escapeDocumentHtmlAttribute(text);
    // The CR LF pair is replaced before the single characters, or it would give two breaks.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
        .replace(u'\r', QStringLiteral("<br>"))
        .replace(u'\n', QStringLiteral("<br>"));
    return wrapDocumentInlineHtml(std::move(html), marks, style);
}

QString htmlCell(const QString &text, const DocumentTextFormat &format)
{
    // Throws before the runs of the format are used to cut the text.
    format.validateForText(text);
    QString html;
    for (const FormattedTextPiece &piece : formattedTextPieces(text, format))
        html += markedSegment(text.mid(piece.start, piece.end - piece.start), piece.marks, piece.style);
    const DocumentBlockStyle &block = format.style().block();
    // Text without heading or paragraph style needs no wrapper. A style with only a list or a
    // quote still gets a div.
    if (format.headingLevel() != 0 || !block.isEmpty()) {
        const QString tag = format.headingLevel() > 0 ? QStringLiteral("h%1").arg(format.headingLevel())
                                                      : QStringLiteral("div");
        // Always present, so the block CSS can follow after a semicolon: a centred level 2 heading
        // gets "white-space:pre-wrap;text-align:center".
        QString style = QStringLiteral("white-space:pre-wrap");
        const QString blockCss = documentBlockStyleCss(block);
        if (!blockCss.isEmpty())
            style += u';' + blockCss;
        html = u'<' + tag + QStringLiteral(" style=\"") + escapeDocumentHtmlAttribute(style) + QStringLiteral("\">") + html
            + QStringLiteral("</") + tag + u'>';
    }
    // The whole cell becomes one list item, even when its text has several lines. The quote goes
    // around the list, so a quoted numbered cell is a blockquote holding an ol.
    if (block.list() == DocumentListStyle::numbered)
        html = QStringLiteral("<ol><li>") + html + QStringLiteral("</li></ol>");
    else if (block.list() == DocumentListStyle::bullet)
        html = QStringLiteral("<ul><li>") + html + QStringLiteral("</li></ul>");
    if (block.quote())
        html = QStringLiteral("<blockquote>") + html + QStringLiteral("</blockquote>");
    return html;
}

void writeHtmlRow(QString &html, const DocumentTableRow &row, bool header)
{
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    html += QStringLiteral("<tr>");
    for (const DocumentTableCell &cell : row.cells())
        html += u'<' + tag + QStringLiteral(" style=\"white-space:pre-wrap\">") + htmlCell(cell.text(), cell.format())
            + QStringLiteral("</") + tag + u'>';
    html += QStringLiteral("</tr>");
}

} // namespace

QString documentTableToHtml(const DocumentTable &table)
{
    QString html = QStringLiteral("<table>");
    qsizetype first = 0;
    if (table.headerRow()) {
        html += QStringLiteral("<thead>");
        // Reads the first row unchecked, so a table with a header row must have at least one row.
        writeHtmlRow(html, table.rows().first(), true);
        html += QStringLiteral("</thead>");
        first = 1;
    }
    html += QStringLiteral("<tbody>");
    for (qsizetype i = first; i < table.rows().size(); ++i)
        writeHtmlRow(html, table.rows()[i], false);
    html += QStringLiteral("</tbody></table>");
    return html;
}

QString tsvCell(const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    // The inner quotation marks are doubled before the outer ones are added, or those would be
    // doubled too: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString documentTableToTsv(const DocumentTable &table, const QString &linePrefix)
{
    QStringList lines;
    lines.reserve(table.rows().size());
    for (const DocumentTableRow &row : table.rows()) {
        QStringList cells;
        for (const DocumentTableCell &cell : row.cells())
            cells.push_back(tsvCell(cell.text()));
        // The prefix goes before the row once. A quoted cell with a line break carries the row
        // over several lines of output, and the later ones have no prefix.
        lines.push_back(linePrefix + cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

} // namespace orvel
