/*
 * Flattens a span tree into plain text, parent before children, by recursion.
 */
#include "editor/layout/editor_text_span.h"

namespace orvel {

QString EditorTextSpan::toPlainText() const
{
    QString plain = text;
    for (const EditorTextSpan &child : children)
        plain += child.toPlainText();
    return plain;
}

} // namespace orvel
