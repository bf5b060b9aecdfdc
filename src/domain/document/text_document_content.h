#pragma once

#include "domain/document/text_document_column.h"

#include <QList>
#include <QString>
#include <functional>

namespace orvel {

// The immutable content of one note: columns of rich-text blocks, some carrying a
// table. Every id is unique across the whole content and depths never skip a level.
// Equal contents encode the same; a copy compares equal without looking at its blocks.
class TextDocumentContent {
public:
    // FormatError "Document content is invalid or unsupported." without a column,
    // with a repeated id or with a depth that skips a level.
    explicit TextDocumentContent(QList<TextDocumentColumn> columns);

    const QList<TextDocumentColumn> &columns() const { return _columns; }

    Json toJson() const;
    QString encode() const;
    // Lowercase hex SHA-256 of the UTF-8 of encode(), keys in the encoder's order.
    QString fingerprint() const;
    // Block texts and, after a block with a table, its cell texts, joined by "\n".
    QString plainText() const;
    // A copy under ids taken from `newId`; each must be a valid id not used before.
    TextDocumentContent withFreshIdentities(const std::function<QString()> &newId) const;

    static TextDocumentContent fromJson(const Json &value);
    static TextDocumentContent decode(const QString &text);

    bool operator==(const TextDocumentContent &other) const = default;

private:
    friend class IncrementalTextDocumentContent;
    // Columns that IncrementalTextDocumentContent has checked already.
    struct Checked {};
    TextDocumentContent(Checked, QList<TextDocumentColumn> columns) : _columns(std::move(columns)) {}

    QList<TextDocumentColumn> _columns;
};

} // namespace orvel
