/*
 * Converts fragments to the clipboard's text and HTML forms and back. An ordinary read prefers
 * HTML and falls back on the text, and the result tells whether an announced HTML form yielded
 * nothing. With rich text off, HTML still counts when it holds a table, which is what the markup
 * scan is for.
 */
#include "editor/actions/editor_clipboard_forms_detail.h"

#include "core/utils/text.h"
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

namespace orvel::detail {
namespace {

bool isAsciiWordUnit(QChar unit)
{
    const char16_t c = unit.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isNonEmpty(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// The HTML form's fragment, and whether an announced HTML form gave nothing.
std::pair<std::optional<EditorClipboardFragment>, bool> decodedHtml(const EditorClipboardData &data, bool richText,
                                                                    bool plain)
{
    if (data.htmlAvailable && !data.html)
        return {std::nullopt, true};
    // Usable text is enough for a plain paste, so HTML that is present is neither decoded nor
    // reported as unreadable.
    if (plain && isNonEmpty(data.text))
        return {std::nullopt, false};
    // The first test has returned for HTML announced but absent, so past this line data.html is
    // set.
    if ((!richText && !htmlHasTableMarkup(data.html)) || !data.htmlAvailable)
        return {std::nullopt, false};
    try {
        std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(*data.html);
        return {fragment, !fragment};
    } catch (const std::exception &) {
        return {std::nullopt, true};
    }
}

} // namespace

EditorClipboardData clipboardDataFor(const EditorClipboardFragment &fragment, bool includeHtml, bool richText)
{
    EditorClipboardData data{.text = fragment.toPlainText(true)};
    if (includeHtml && (richText || fragment.hasTables()))
        data.html = EditorClipboardHtmlCodec::encode(fragment);
    // Derived from the form itself, so HTML left out is not announced.
    data.htmlAvailable = data.html.has_value();
    return data;
}

DecodedClipboardFragment decodeClipboardData(const EditorClipboardData &data, bool richText, bool plain)
{
    const auto [decoded, unreadable] = decodedHtml(data, richText, plain);
    // With rich text off a decoded table is rebuilt from text, the clipboard's own before the
    // decoded one.
    if (plain || (!richText && decoded && decoded->hasTables())) {
        const QString text = isNonEmpty(data.text) ? *data.text : (decoded ? decoded->text() : QString());
        if (text.isEmpty())
            return {.formatUnreadable = unreadable};
        return {.fragment = EditorClipboardFragment::fromPlainText(text), .formatUnreadable = unreadable};
    }
    if (decoded && (!decoded->text().isEmpty() || decoded->hasTables()))
        return {.fragment = decoded};
    if (isNonEmpty(data.text))
        return {.plainText = data.text, .formatUnreadable = unreadable};
    return {.formatUnreadable = unreadable};
}

bool htmlHasTableMarkup(const std::optional<QString> &html)
{
    if (!html)
        return false;
    static const QString table = QStringLiteral("table");
    const QString &text = *html;
    // Whitespace after the bracket and letter case are ignored, so a bracket, a space and "TABLE"
    // match; "tables" does not, as a word character follows the name, nor does a closing tag,
    // whose slash comes first.
    for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', open + 1)) {
        qsizetype at = open + 1;
        while (at < text.size() && isEcmaWhitespace(text.at(at).unicode()))
            ++at;
        if (QStringView(text).mid(at, table.size()).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = at + table.size();
        if (after == text.size() || !isAsciiWordUnit(text.at(after)))
            return true;
    }
    return false;
}

} // namespace orvel::detail
