#pragma once

#include "domain/document/document_text_format.h"

#include <QList>
#include <QString>

namespace orvel {

// A piece [start, end) of a text over which the marks and the inline style do not change.
struct FormattedTextPiece {
    int start;
    int end;
    int marks;
    DocumentInlineStyle style;
};

// The text cut at 0, its length and every edge of a mark run or an inline style run; each
// piece carries the marks and the style of the runs that cover it. An empty text has no piece.
QList<FormattedTextPiece> formattedTextPieces(const QString &text, const DocumentTextFormat &format);

} // namespace orvel
