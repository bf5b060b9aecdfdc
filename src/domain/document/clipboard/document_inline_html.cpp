/*
 * Nests a piece of escaped text in HTML elements by rewriting one string from the inside out.
 */
#include "domain/document/clipboard/document_inline_html.h"

#include "domain/document/clipboard/document_style_css.h"
#include "domain/document/document_text_format.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString wrapDocumentInlineHtml(QString html, int marks, const DocumentInlineStyle &style)
{
    // Encloses everything built so far, so the order of the tests below is the nesting order: bold
    // and italic on x give an em around a strong around x.
    const auto wrap = [&html](const QString &tag) { html = u'<' + tag + u'>' + html + u"</"_s + tag + u'>'; };
    if (marks & static_cast<int>(DocumentTextMark::bold))
        wrap(u"strong"_s);
    if (marks & static_cast<int>(DocumentTextMark::italic))
        wrap(u"em"_s);
    if (marks & static_cast<int>(DocumentTextMark::underline))
        wrap(u"u"_s);
    if (marks & static_cast<int>(DocumentTextMark::strikeThrough))
        wrap(u"s"_s);
    // This call also validates the style, and does so before the link is read.
    const QString css = documentInlineStyleCss(style);
    if (!css.isEmpty())
        html = u"<span style=\""_s + escapeDocumentHtmlAttribute(css) + u"\">"_s + html + u"</span>"_s;
    if (style.link())
        html = u"<a href=\""_s + escapeDocumentHtmlAttribute(*style.link()) + u"\">"_s + html + u"</a>"_s;
    return html;
}

} // namespace orvel
