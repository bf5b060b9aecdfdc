/*
 * Turns clipboard HTML into a fragment. The size is checked first, then the UTF-8 bytes are parsed
 * into a node tree, a reader walks the tree into rows, and the rows are wrapped together with
 * their line boundaries. A FormatError passes through unchanged, while other standard exceptions
 * become one general FormatError.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "core/errors/errors.h"
#include "domain/document/clipboard/clipboard_html_reader_detail.h"
#include "domain/document/clipboard/html_fragment.h"

#include <memory>

namespace orvel {
namespace {

FormatError invalidHtmlError() { return FormatError(QStringLiteral("Pano HTML verisi geçersiz.")); }

bool isUsable(const detail::ClipboardReader &reader)
{
    for (const EditorClipboardRow &row : reader.rows())
        if ((!row.title().isEmpty() && row.title() != u"\n") || row.table())
            return true;
    // Without text or a table it takes a seen block and at least two rows, so a single blank row
    // decodes to nothing.
    return reader.sawBlock() && reader.rows().size() > 1;
}

} // namespace

std::optional<EditorClipboardFragment> EditorClipboardHtmlCodec::decode(const QString &html)
{
    if (utf8Length(html) > kMaxBytes)
        throw FormatError(QStringLiteral("Pano HTML boyut sınırı aşıldı."));
    std::unique_ptr<HtmlFragment> fragment;
    try {
        fragment = std::make_unique<HtmlFragment>(html.toUtf8());
    } catch (const FormatError &) {
        throw;
    } catch (const std::exception &) {
        throw invalidHtmlError();
    }
    detail::ClipboardReader reader;
    try {
        reader.read(*fragment);
    } catch (const FormatError &) {
        throw;
    } catch (const std::exception &) {
        throw invalidHtmlError();
    }
    if (reader.rows().isEmpty() || !isUsable(reader))
        return std::nullopt;
    // A boundary the reader found explicitly wins; otherwise each end counts as a line boundary
    // exactly when a block was seen.
    return EditorClipboardFragment(reader.rows(), {.startsAtLineStart = reader.startsAtLineStart().value_or(reader.sawBlock()),
                                                   .endsAtLineEnd = reader.endsAtLineEnd().value_or(reader.sawBlock())});
}

} // namespace orvel
