#pragma once

#include "domain/models/creator/creator_idea_document_block.h"

#include <QList>

namespace orvel {

// One column of an open document as the export receives it: its zero-based position in the
// document and its blocks in document order, as the editor holds them when the export starts.
class CreatorDocumentExportColumn {
public:
    // ArgumentError "must be zero or greater" named "index" for a negative index.
    CreatorDocumentExportColumn(int index, QList<CreatorIdeaDocumentBlock> blocks);

    int index() const { return _index; }
    const QList<CreatorIdeaDocumentBlock> &blocks() const { return _blocks; }

    bool operator==(const CreatorDocumentExportColumn &other) const = default;

private:
    int _index;
    QList<CreatorIdeaDocumentBlock> _blocks;
};

// The columns ordered by index; columns of equal index keep the order they were given in.
QList<CreatorDocumentExportColumn> creatorDocumentExportColumnsInOrder(QList<CreatorDocumentExportColumn> columns);

} // namespace orvel
