#pragma once

#include "domain/document/clipboard/editor_clipboard_fragment.h"

#include <QString>
#include <optional>

namespace orvel {

// The clipboard's HTML form of a fragment: standard elements with inline CSS, plus
// "data-orvel-" attributes for what plain HTML cannot say. `decode` also reads HTML that
// other programs put on the clipboard.
class EditorClipboardHtmlCodec {
public:
    // The most UTF-8 bytes the HTML form may have, written or read.
    static constexpr qsizetype kMaxBytes = 2097152;

    // FormatError "Pano HTML boyut sınırı aşıldı." past kMaxBytes, "Pano HTML derinlik
    // sınırı aşıldı." for lists nested too deep to read back, and the style writers' errors.
    static QString encode(const EditorClipboardFragment &fragment);
    // Nothing when the HTML holds nothing usable; a FormatError for HTML past the limits,
    // malformed metadata attributes or a table that cannot be represented.
    static std::optional<EditorClipboardFragment> decode(const QString &html);

    // UTF-8 bytes of the text, an unpaired surrogate counting as the 3 bytes of U+FFFD.
    static qsizetype utf8Length(QStringView text);
};

} // namespace orvel
