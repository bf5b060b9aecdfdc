#pragma once

#include "core/platform/editor_clipboard_data.h"
#include "domain/document/clipboard/editor_clipboard_fragment.h"

#include <optional>

// How the editor view turns a fragment into the clipboard's forms and the clipboard's
// forms back into something to paste.
namespace orvel::detail {

// What a paste inserts: a structured fragment, or a text read with Markdown; never both.
// `formatUnreadable`: the clipboard announced an HTML form that gave no content.
struct DecodedClipboardFragment {
    std::optional<EditorClipboardFragment> fragment{};
    std::optional<QString> plainText{};
    bool formatUnreadable = false;
};

// The Markdown-like plain text always; the HTML form only when asked for and either the
// view is rich or the fragment holds a table.
EditorClipboardData clipboardDataFor(const EditorClipboardFragment &fragment, bool includeHtml, bool richText);
// A rich view pastes the HTML form as structure; a plain paste, and a view without rich
// text, take the plain text (the HTML is read then only to notice a table, or when there
// is no text). Throws what the fragment's constructors throw.
DecodedClipboardFragment decodeClipboardData(const EditorClipboardData &data, bool richText, bool plain);
// Whether the HTML has a table start tag anywhere, in any case.
bool htmlHasTableMarkup(const std::optional<QString> &html);

} // namespace orvel::detail
