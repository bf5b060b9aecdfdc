#pragma once

#include "domain/document/document_text_style.h"

#include <QString>
#include <optional>

namespace orvel {

// The CSS declarations of a style, joined by ";" (empty when there is nothing to say). Each
// validates the style first and lets its FormatError through.
QString documentInlineStyleCss(const DocumentInlineStyle &style);
QString documentBlockStyleCss(const DocumentBlockStyle &style);

// "&", "<", ">", the double quote and "'" as character references, and the control
// characters and noncharacters that the HTML parser would not keep as numeric ones.
QString escapeDocumentHtmlAttribute(const QString &text);

// A CSS number: the shortest text that reads back as the same double, always with a fraction.
QString documentCssNumber(double value);

// An ARGB colour from a keyword, a "#" form or an rgb()/rgba() form; nothing for anything else.
std::optional<qint64> parseDocumentCssColor(const QString &value);
// A length in logical pixels from a number with "px", "pt" or no unit, within
// [minimum, maximum]; nothing for anything else.
std::optional<double> parseDocumentCssLength(const QString &value, double maximum, double minimum);

} // namespace orvel
