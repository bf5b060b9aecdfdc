#pragma once

#include "domain/document/document_text_format.h"

#include <QString>

namespace orvel {

// One cell of a copied table: its text and the text's format, without an id.
class EditorClipboardTableCell {
public:
    // The format's own FormatError when it does not fit the text.
    EditorClipboardTableCell(QString text, DocumentTextFormat format);

    const QString &text() const { return _text; }
    const DocumentTextFormat &format() const { return _format; }

    bool operator==(const EditorClipboardTableCell &other) const = default;

private:
    QString _text;
    DocumentTextFormat _format;
};

size_t qHash(const EditorClipboardTableCell &cell, size_t seed = 0);

} // namespace orvel
