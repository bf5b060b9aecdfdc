/*
 * Writes a fragment as HTML in one pass over its rows. Each row becomes a paragraph, heading or
 * table, wrapped in a blockquote when quoted, and the main loop opens and closes list elements
 * around the rows by comparing their depths with a stack of open lists. Inside a row the title is
 * cut into pieces of constant formatting, each with its own link and span. The finished markup
 * goes through one output buffer that enforces the byte limit, so an oversized fragment fails
 * during writing.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/document/clipboard/document_style_css.h"
#include "domain/document/clipboard/document_table_export.h"
#include "domain/document/clipboard/formatted_text_pieces.h"

#include <QStringList>
#include <map>
#include <vector>

namespace orvel {
namespace {

// The reader refuses nesting past 256 levels; each open list costs two (list and item)
// above the six the deepest row and its pieces may need.
constexpr int kMaxNestingLevels = 256;

// Collects the markup and keeps its UTF-8 size beside it, so the limit is tested without
// converting the whole text again for each piece. The test comes before the append, and `take`
// moves the text out, so it has to be the last call.
class HtmlOutput {
public:
    void append(const QString &piece)
    {
        _bytes += EditorClipboardHtmlCodec::utf8Length(piece);
        if (_bytes > EditorClipboardHtmlCodec::kMaxBytes)
            throw FormatError(QStringLiteral("Pano HTML boyut sınırı aşıldı."));
        _text += piece;
    }
    QString take() { return std::move(_text); }

private:
    QString _text;
    qsizetype _bytes = 0;
};

// A list element whose last item is still open. Depths grow strictly from the bottom of the stack
// to the top, because a list is pushed only after those as deep or deeper have been closed or
// reused.
struct OpenList {
    int depth;
    DocumentListStyle kind;
};

QString marksCss(int marks)
{
    QStringList declarations;
    if (marks & static_cast<int>(DocumentTextMark::bold))
        declarations << QStringLiteral("font-weight:700");
    if (marks & static_cast<int>(DocumentTextMark::italic))
        declarations << QStringLiteral("font-style:italic");
    QStringList decorations;
    if (marks & static_cast<int>(DocumentTextMark::underline))
        decorations << QStringLiteral("underline");
    if (marks & static_cast<int>(DocumentTextMark::strikeThrough))
        decorations << QStringLiteral("line-through");
    // Both lines share one declaration, since a second text-decoration in the same style would
    // replace the first: underline and strike-through together give "text-decoration:underline
    // line-through".
    if (!decorations.isEmpty())
        declarations << QStringLiteral("text-decoration:") + decorations.join(u' ');
    return declarations.join(u';');
}

// Each piece is closed before the next begins, so tags cannot overlap even where mark and style
// runs do. A link goes outside the span, and a link that covers several pieces is written as
// several anchors with the same address.
QString formattedText(const QString &title, const DocumentTextFormat &format)
{
    QString html;
    for (const FormattedTextPiece &piece : formattedTextPieces(title, format)) {
        QStringList css;
        if (const QString marks = marksCss(piece.marks); !marks.isEmpty())
            css << marks;
        if (const QString inlineCss = documentInlineStyleCss(piece.style); !inlineCss.isEmpty())
            css << inlineCss;
        if (piece.style.link())
            html += QStringLiteral("<a href=\"") + escapeDocumentHtmlAttribute(*piece.style.link()) + QStringLiteral("\">");
        if (!css.isEmpty())
            html += QStringLiteral("<span style=\"") + css.join(u';') + QStringLiteral("\">");
        html += escapeDocumentHtmlAttribute(title.mid(piece.start, piece.end - piece.start));
        if (!css.isEmpty())
            html += QStringLiteral("</span>");
        if (piece.style.link())
            html += QStringLiteral("</a>");
    }
    return html;
}

QString attribute(const char16_t *name, const QString &value)
{
    return QStringView(name).toString() + QStringLiteral("=\"") + value + u'"';
}

// The row's attributes in their fixed order; a table carries no to-do attributes.
QStringList rowAttributes(const EditorClipboardFragment &fragment, qsizetype index)
{
    const EditorClipboardRow &row = fragment.rows()[index];
    const DocumentBlockStyle &block = row.textFormat().style().block();
    QStringList attributes;
    if (!row.table() && row.blockType() == CreatorIdeaBlockType::todo) {
        attributes << attribute(u"data-orvel-block", QStringLiteral("todo"));
        if (row.isCompleted())
            attributes << attribute(u"data-orvel-completed", QStringLiteral("true"));
        // A to-do row gets no list element from `encode`, so its list style would be lost without
        // this attribute.
        if (block.list() != DocumentListStyle::none)
            attributes << attribute(u"data-orvel-list", toCode(block.list()));
    }
    if (row.depth() != 0)
        attributes << attribute(u"data-orvel-depth", QString::number(row.depth()));
    if (index == 0 && !fragment.startsAtLineStart())
        attributes << attribute(u"data-orvel-starts-at-line-start", QStringLiteral("false"));
    // With a single row both boundary attributes can land on the same element, as it is first and
    // last at once.
    if (index == fragment.rows().size() - 1 && !fragment.endsAtLineEnd())
        attributes << attribute(u"data-orvel-ends-at-line-end", QStringLiteral("false"));
    // Keeps runs of spaces and tabs from collapsing when the HTML is rendered. It also means the
    // attribute list is never empty, which the callers rely on when they put a space after the tag
    // name.
    QString style = QStringLiteral("white-space:pre-wrap");
    if (const QString blockCss = documentBlockStyleCss(block); !blockCss.isEmpty())
        style += u';' + blockCss;
    attributes << attribute(u"style", style);
    return attributes;
}

// Lets the table exporter write the grid, then splices the row's attributes and a caption holding
// its title into the result.
QString tableRowHtml(const EditorClipboardRow &row, const QStringList &attributes)
{
    QString html = documentTableToHtml(row.table()->toTemporaryDocumentTable());
    const DocumentTextFormat &format = row.textFormat();
    QString caption;
    // An empty title still gets a caption when it carries a heading level or formatting, so that
    // these are not dropped.
    if (!row.title().isEmpty() || format.headingLevel() != 0 || !format.runs().isEmpty() || !format.style().isEmpty()) {
        const QString level = QString::number(format.headingLevel());
        caption = QStringLiteral("<caption style=\"white-space:pre-wrap\">");
        if (format.headingLevel() > 0)
            caption += QStringLiteral("<h") + level + u'>';
        caption += formattedText(row.title(), format);
        if (format.headingLevel() > 0)
            caption += QStringLiteral("</h") + level + u'>';
        caption += QStringLiteral("</caption>");
    }
    const QString opening = QStringLiteral("<table>");
    // Only the first match is replaced, and the exporter must write its opening tag as exactly
    // this text. The caption follows at once because HTML wants it as the table's first child.
    html.replace(html.indexOf(opening), opening.size(),
                 QStringLiteral("<table ") + attributes.join(u' ') + u'>' + caption);
    return html;
}

QString rowHtml(const EditorClipboardFragment &fragment, qsizetype index)
{
    const EditorClipboardRow &row = fragment.rows()[index];
    const bool quote = row.textFormat().style().block().quote();
    QString html = quote ? QStringLiteral("<blockquote>") : QString();
    const QStringList attributes = rowAttributes(fragment, index);
    if (row.table()) {
        html += tableRowHtml(row, attributes);
    } else {
        const int level = row.textFormat().headingLevel();
        // Level 0 is a plain paragraph; level 2, for example, gives "h2".
        const QString tag = level == 0 ? QStringLiteral("p") : QStringLiteral("h") + QString::number(level);
        html += u'<' + tag + u' ' + attributes.join(u' ') + u'>' + formattedText(row.title(), row.textFormat())
            + QStringLiteral("</") + tag + u'>';
    }
    if (quote)
        html += QStringLiteral("</blockquote>");
    return html;
}

} // namespace

qsizetype EditorClipboardHtmlCodec::utf8Length(QStringView text)
{
    // An unpaired surrogate counts as U+FFFD, the most it can take.
    return orvel::utf8Length(text, LoneSurrogateInUtf8::replacementCharacter);
}

// List elements show nesting only relative to the lists already open: a row at depth 3 after one
// at depth 0 opens one list, not three. The exact depth travels in the row's own attribute.
QString EditorClipboardHtmlCodec::encode(const EditorClipboardFragment &fragment)
{
    HtmlOutput output;
    std::vector<OpenList> openLists;
    std::map<int, int> numbers; // depth -> the last number given at that depth
    // Ends the innermost list together with its open item; the stack must not be empty.
    const auto closeList = [&] {
        output.append(openLists.back().kind == DocumentListStyle::numbered ? QStringLiteral("</li></ol>")
                                                                           : QStringLiteral("</li></ul>"));
        openLists.pop_back();
    };
    for (qsizetype index = 0; index < fragment.rows().size(); ++index) {
        const EditorClipboardRow &row = fragment.rows()[index];
        const int depth = row.depth();
        // Forgets the counters of deeper levels, so a nested list starts again under each new
        // parent: numbered rows at depths 0, 1, 1, 0, 1 get 1, 1, 2, 2, 1.
        numbers.erase(numbers.upper_bound(depth), numbers.end());
        const DocumentListStyle kind = row.blockType() == CreatorIdeaBlockType::todo
            ? DocumentListStyle::none
            : row.textFormat().style().block().list();
        int number = 0;
        if (kind == DocumentListStyle::numbered) {
            number = numbers[depth] + 1;
            numbers[depth] = number;
        } else {
            // A row of another kind at the same depth ends the numbering there, while counters of
            // shallower depths stay.
            numbers.erase(depth);
        }
        if (kind == DocumentListStyle::none) {
            while (!openLists.empty())
                closeList();
        } else {
            while (!openLists.empty() && openLists.back().depth > depth)
                closeList();
            // A bullet list and a numbered list at one depth need different elements, so a change
            // of kind closes the old list before a new one opens.
            if (!openLists.empty() && openLists.back().depth == depth && openLists.back().kind != kind)
                closeList();
            if (!openLists.empty() && openLists.back().depth == depth) {
                output.append(QStringLiteral("</li><li>"));
            } else {
                // 125 open lists give 125 * 2 + 6 = 256 and still fit; the 126th gives 258 and is
                // refused.
                if ((static_cast<int>(openLists.size()) + 1) * 2 + 6 > kMaxNestingLevels)
                    throw FormatError(QStringLiteral("Pano HTML derinlik sınırı aşıldı."));
                // The start value lets numbering go on after an interruption. A numbered row at
                // depth 0, a plain row at depth 1 and another numbered row at depth 0 make two
                // lists, the second with start="2". A new nested list lands inside the parent's
                // item, which is still open.
                output.append(kind == DocumentListStyle::bullet
                                  ? QStringLiteral("<ul><li>")
                                  : QStringLiteral("<ol start=\"") + QString::number(number) + QStringLiteral("\"><li>"));
                openLists.push_back({depth, kind});
            }
        }
        output.append(rowHtml(fragment, index));
    }
    while (!openLists.empty())
        closeList();
    return output.take();
}

} // namespace orvel
