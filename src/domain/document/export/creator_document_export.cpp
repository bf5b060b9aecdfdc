/*
 * Writes document columns as one string, either plain text or Markdown with inline HTML. Each
 * column is serialized in a single pass over its blocks, which carries list numbers and list
 * indents by depth from one block to the next. The block writers turn that state into lines, and
 * for Markdown the pass also compares neighbouring blocks to choose the separator between them.
 * The state is local to a column, so numbering starts again in the next one.
 */
#include "domain/document/export/creator_document_export.h"

#include "core/errors/errors.h"
#include "domain/document/clipboard/document_inline_html.h"
#include "domain/document/clipboard/document_style_css.h"
#include "domain/document/clipboard/document_table_export.h"
#include "domain/document/clipboard/formatted_text_pieces.h"

#include <QStringList>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// What the writer reads of one block; a block without a format has the empty one.
struct ExportedBlock {
    explicit ExportedBlock(const CreatorIdeaDocumentBlock &source)
        : block(source), format(source.textFormat.value_or(DocumentTextFormat()))
    {
        // Depth is multiplied into counts of blanks below, so a negative one is refused before any
        // text is built.
        if (source.depth < 0)
            throw ArgumentError(u"must be zero or greater"_s, u"block.depth"_s, QString::number(source.depth));
    }

    bool isTodo() const { return block.blockType == CreatorIdeaBlockType::todo; }
    bool isQuote() const { return format.style().block().quote(); }
    DocumentListStyle list() const { return format.style().block().list(); }
    int headingLevel() const { return format.headingLevel(); }

    // A reference, so the source list must outlive this object; it also makes the type impossible
    // to assign.
    const CreatorIdeaDocumentBlock &block;
    DocumentTextFormat format;
};

// Where the items of a list stand: the text before an item's marker and the marker's width,
// its trailing blank included, so a deeper item can line up under the text.
struct ExportListContext {
    QString indent;
    int markerWidth;
};

QString exportBlanks(qint64 count) { return QString(count, u' '); }

QString exportDepthIndent(const ExportedBlock &block) { return exportBlanks(2 * block.block.depth); }

QString exportOrdinalMarker(const std::optional<int> &ordinal) { return QString::number(ordinal.value_or(1)) + u". "_s; }

// HTML's three specials as references, and a backslash before every character Markdown
// could read as syntax.
QString escapeMarkdownText(const QString &text)
{
    static const QString escapedByBackslash = u"\\`*_{}[]()#+-.!|~"_s;
    QString escaped;
    escaped.reserve(text.size());
    // Every special is a single UTF-16 unit, so walking by units leaves pairs whole.
    for (const QChar character : text) {
        // Each source character is looked at once, so the backslashes and ampersands added here
        // are not escaped again: "a*b" becomes "a\*b".
        if (character == u'&')
            escaped += u"&amp;"_s;
        else if (character == u'<')
            escaped += u"&lt;"_s;
        else if (character == u'>')
            escaped += u"&gt;"_s;
        else if (escapedByBackslash.contains(character))
            escaped += u'\\' + QString(character);
        else
            escaped += character;
    }
    return escaped;
}

// The format was checked against the text before the pieces are cut; a style with a link the
// document would not store cannot be built at all.
QString markdownInlineText(const QString &text, const DocumentTextFormat &format)
{
    QString inlineText;
    // Each piece is escaped before it is wrapped; the other order would escape the HTML tags of
    // the wrapping too.
    for (const FormattedTextPiece &piece : formattedTextPieces(text, format))
        inlineText += wrapDocumentInlineHtml(escapeMarkdownText(text.mid(piece.start, piece.end - piece.start)),
                                             piece.marks, piece.style);
    return inlineText;
}

QString plainTextBlock(const ExportedBlock &block, const std::optional<int> &ordinal)
{
    QString marker;
    // A to-do takes its checkbox even when its style also names a list, so a block has one marker
    // at most.
    if (block.isTodo())
        marker = block.block.isCompleted ? u"- [x] "_s : u"- [ ] "_s;
    else if (block.list() == DocumentListStyle::numbered)
        marker = exportOrdinalMarker(ordinal);
    else if (block.list() == DocumentListStyle::bullet)
        marker = u"• "_s;
    const QString prefix = exportDepthIndent(block) + (block.isQuote() ? u"> "_s : QString());
    const QString line = prefix + marker + block.block.title;
    if (!block.block.table)
        return line;
    // The table gets the line's prefix plus blanks as wide as the marker. A quoted item at depth 1
    // numbered 12 has the prefix "  > " and the marker "12. ", so the table gets eight characters.
    const QString table = documentTableToTsv(*block.block.table, prefix + exportBlanks(marker.size()));
    return line.isEmpty() ? table : line + u'\n' + table;
}

QString markdownBlock(const ExportedBlock &block, const std::optional<QString> &indent,
                      const std::optional<int> &ordinal)
{
    block.format.validateForText(block.block.title);
    QString listMarker;
    if (!block.isTodo() && block.list() == DocumentListStyle::numbered)
        listMarker = exportOrdinalMarker(ordinal);
    else if (!block.isTodo() && block.list() == DocumentListStyle::bullet)
        listMarker = u"- "_s;
    const QString headingMarker =
        block.headingLevel() > 0 ? QString(block.headingLevel(), u'#') + u' ' : QString();
    // A checkbox is Markdown syntax only at the start of a list item, not after a heading's number
    // signs, so a to-do heading shows its state with a ballot box character instead.
    QString todoMarker;
    if (block.isTodo() && block.headingLevel() == 0)
        todoMarker = block.block.isCompleted ? u"- [x] "_s : u"- [ ] "_s;
    else if (block.isTodo())
        todoMarker = block.block.isCompleted ? u"☑ "_s : u"☐ "_s;
    QString inlineText = markdownInlineText(block.block.title, block.format);
    // The span wraps only the text, because the list and heading markers must stay in front of it
    // to be read as Markdown.
    if (const QString css = documentBlockStyleCss(block.format.style().block()); !css.isEmpty())
        inlineText = u"<span style=\""_s + escapeDocumentHtmlAttribute(u"display:block;"_s + css) + u"\">"_s
                   + inlineText + u"</span>"_s;
    // The quote sign goes before the indent, unlike in plain text: four or more blanks ahead of it
    // would make the line a code block.
    const QString quote = block.isQuote() ? u"> "_s : QString();
    const QString leading = quote + indent.value_or(exportDepthIndent(block));
    const QString line = leading + listMarker + headingMarker + todoMarker + inlineText;
    if (!block.block.table)
        return line;
    const QString table = leading + exportBlanks(listMarker.size()) + documentTableToHtml(*block.block.table);
    return line.isEmpty() ? table : line + u"\n\n"_s + table;
}

// The list a block belongs to as Markdown sees it; a to-do that is a heading is in none.
enum class MarkdownListKind { none, todo, numbered, bullet };

MarkdownListKind markdownListKind(const ExportedBlock &block)
{
    if (block.isTodo())
        return block.headingLevel() == 0 ? MarkdownListKind::todo : MarkdownListKind::none;
    switch (block.list()) {
    case DocumentListStyle::numbered:
        return MarkdownListKind::numbered;
    case DocumentListStyle::bullet:
        return MarkdownListKind::bullet;
    case DocumentListStyle::none:
        break;
    }
    return MarkdownListKind::none;
}

// An empty line ends a list or a quote for a Markdown reader; items of one list stay together.
bool needsMarkdownBlankLine(const ExportedBlock &previous, const ExportedBlock &next)
{
    // A table is written as HTML, and a Markdown reader goes on reading HTML until an empty line,
    // so the next block would be swallowed without one.
    if (previous.block.table || next.block.table)
        return true;
    // Also covers a to-do heading, whose list kind is none and which the checks below would treat
    // as a plain block.
    if (previous.isTodo() && !next.isTodo())
        return true;
    const MarkdownListKind previousKind = markdownListKind(previous);
    const MarkdownListKind nextKind = markdownListKind(next);
    const bool quoteChanges = previous.isQuote() != next.isQuote();
    // Without the empty line the paragraph would be read as a continuation of the last item.
    if (previousKind != MarkdownListKind::none && nextKind == MarkdownListKind::none)
        return true;
    if (previousKind == MarkdownListKind::none && nextKind == MarkdownListKind::none)
        return quoteChanges;
    // Different kinds split only at equal depth; a bullet nested under a numbered item follows it
    // directly.
    if (previousKind != MarkdownListKind::none)
        return quoteChanges || (previous.block.depth == next.block.depth && previousKind != nextKind);
    return false;
}

// Two blanks at the end of a plain paragraph's line are a hard line break, so consecutive
// paragraphs stay on lines of their own.
bool takesMarkdownHardBreak(const ExportedBlock &block)
{
    return block.block.blockType == CreatorIdeaBlockType::paragraph && !block.block.table
        && block.list() == DocumentListStyle::none && block.headingLevel() == 0;
}

template <class Map>
void forgetDeeperThan(Map &map, qint64 depth)
{
    // The entry at `depth` itself stays, so siblings go on counting while nested lists start
    // afresh: numbered items at depths 0, 1, 1, 0, 1 get 1, 1, 2, 2, 1.
    map.erase(map.upper_bound(depth), map.end());
}

QString serializeColumn(const QList<CreatorIdeaDocumentBlock> &blocks, CreatorDocumentExportFormat format)
{
    std::map<qint64, int> ordinals;
    std::map<qint64, ExportListContext> contexts;
    std::optional<ExportedBlock> previous;
    QString text;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ExportedBlock block(blocks[i]);
        const qint64 depth = block.block.depth;
        forgetDeeperThan(ordinals, depth);
        forgetDeeperThan(contexts, depth);

        std::optional<int> ordinal;
        // Any block that is not a numbered item ends the count at its own depth; a deeper one
        // leaves it running.
        if (block.isTodo() || block.list() != DocumentListStyle::numbered) {
            ordinals.erase(depth);
        } else {
            const auto counter = ordinals.find(depth);
            ordinal = (counter == ordinals.end() ? 0 : counter->second) + 1;
            ordinals[depth] = *ordinal;
        }

        std::optional<QString> indent;
        // Blocks without a Markdown list marker leave `indent` unset, and markdownBlock then falls
        // back to two blanks per depth level.
        if ((block.isTodo() && block.headingLevel() != 0) || (!block.isTodo() && block.list() == DocumentListStyle::none)) {
            contexts.erase(depth);
        } else {
            // Deeper entries are already gone, so the one before this position is the nearest
            // shallower item; a sibling's entry at the same depth is passed over.
            const auto shallower = contexts.lower_bound(depth);
            if (shallower == contexts.begin()) {
                indent = exportDepthIndent(block);
            } else {
                const auto &[parentDepth, parent] = *std::prev(shallower);
                // Each skipped level adds two blanks. Under "10. " at depth 0, whose marker is 4
                // wide, an item at depth 1 gets 4 blanks and one at depth 2 gets 6.
                indent = parent.indent + exportBlanks(parent.markerWidth + 2 * (depth - parentDepth - 1));
            }
            // The width is the digits plus the dot and blank, or 2 for "- ". A to-do's brackets
            // are not counted, as they belong to the item's content.
            contexts[depth] = {*indent, ordinal ? int(QString::number(*ordinal).size()) + 2 : 2};
        }

        if (format == CreatorDocumentExportFormat::text) {
            if (i > 0)
                text += u'\n';
            text += plainTextBlock(block, ordinal);
            continue;
        }
        if (previous)
            text += needsMarkdownBlankLine(*previous, block) ? u"\n\n"_s : u"\n"_s;
        text += markdownBlock(block, indent, ordinal);
        // The blanks must come before the separator added on the next pass; the last block has no
        // following line to break from.
        if (takesMarkdownHardBreak(block) && i + 1 < blocks.size())
            text += u"  "_s;
        // Built in place because the reference member rules out assignment.
        previous.emplace(blocks[i]);
    }
    return text;
}

} // namespace

QString exportCreatorDocument(const QList<CreatorDocumentExportColumn> &columns, CreatorDocumentExportFormat format)
{
    const QList<CreatorDocumentExportColumn> ordered = creatorDocumentExportColumnsInOrder(columns);
    // A single column is written without a heading line.
    if (ordered.size() == 1)
        return serializeColumn(ordered.first().blocks(), format);
    QStringList parts;
    for (const CreatorDocumentExportColumn &column : ordered) {
        // Index 0 is shown as 1. The index is widened before the addition, so the largest int does
        // not overflow.
        QString part = u"--- "_s + QString::number(qint64(column.index()) + 1) + u". sütun ---"_s;
        // A column with no text keeps its heading, without an empty line under it.
        if (const QString text = serializeColumn(column.blocks(), format); !text.isEmpty())
            part += u'\n' + text;
        parts.push_back(part);
    }
    return parts.join(u"\n\n"_s);
}

} // namespace orvel
