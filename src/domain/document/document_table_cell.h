#pragma once

#include "core/errors/errors.h"
#include "domain/document/document_text_format.h"

#include <QString>
#include <optional>

namespace orvel {

struct DocumentTableCellChanges {
    std::optional<QString> text{};
    // Without a format the old one is carried over to the new text.
    std::optional<DocumentTextFormat> format{};
};

// One cell of a table: its id, its rich text and the text's format.
class DocumentTableCell {
public:
    // FormatError "Tablo verisi geçersiz veya desteklenmiyor." for an id that is no
    // identity or a format that does not fit the text.
    DocumentTableCell(QString id, QString text, DocumentTextFormat format = {});

    const QString &id() const { return _id; }
    const QString &text() const { return _text; }
    const DocumentTextFormat &format() const { return _format; }

    DocumentTableCell copyWith(const DocumentTableCellChanges &changes) const;

    bool operator==(const DocumentTableCell &other) const = default;

private:
    QString _id;
    QString _text;
    DocumentTextFormat _format;
};

// An id inside a table: 1 to 256 code units with no whitespace or control character.
bool isDocumentTableIdentity(const QString &id);

// The one message of every refused table value.
FormatError documentTableDataError();

size_t qHash(const DocumentTableCell &cell, size_t seed = 0);

} // namespace orvel
