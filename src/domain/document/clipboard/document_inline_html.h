#pragma once

#include "domain/document/document_text_style.h"

#include <QString>

namespace orvel {

// `html`, a piece of text already escaped for HTML, inside the elements of its marks (bold in
// "strong" innermost, then italic "em", underline "u", strike-through "s"), then in a span with
// the inline style's CSS when there is any, then in a link. The style's FormatError comes
// through.
QString wrapDocumentInlineHtml(QString html, int marks, const DocumentInlineStyle &style);

} // namespace orvel
