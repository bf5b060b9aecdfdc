#pragma once

#include "domain/document/text_document_block.h"

#include <QList>
#include <QString>

namespace orvel {

// One column of a note: its id, its relative weight and its blocks (maybe none).
class TextDocumentColumn {
public:
    // FormatError "Document content is invalid or unsupported." for a bad id or a
    // weight that is not finite and above 0.
    TextDocumentColumn(QString id, double weight, QList<TextDocumentBlock> blocks);

    const QString &id() const { return _id; }
    double weight() const { return _weight; }
    const QList<TextDocumentBlock> &blocks() const { return _blocks; }

    Json toJson() const;
    static TextDocumentColumn fromJson(const Json &value);

    // Equal columns write the same JSON.
    bool operator==(const TextDocumentColumn &other) const = default;

private:
    QString _id;
    double _weight;
    QList<TextDocumentBlock> _blocks;
};

} // namespace orvel
