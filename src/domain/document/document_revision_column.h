#pragma once

#include "domain/document/document_revision_block.h"

#include <QList>

namespace orvel {

// One column of a revision snapshot, known by its position.
class DocumentRevisionColumn {
public:
    // FormatError "Belge kurtarma kopyası geçersiz veya desteklenmiyor." for a weight
    // that is not finite and above 0.
    DocumentRevisionColumn(QList<DocumentRevisionBlock> blocks, double weight);

    const QList<DocumentRevisionBlock> &blocks() const { return _blocks; }
    double weight() const { return _weight; }

    Json toJson() const;
    static DocumentRevisionColumn fromJson(const Json &value, bool allowTables);

private:
    QList<DocumentRevisionBlock> _blocks;
    double _weight;
};

} // namespace orvel
