/*
 * Refuses a negative column index at construction and sorts a by-value list of columns, so the
 * caller's own order stays as it was.
 */
#include "domain/document/export/creator_document_export_column.h"

#include "core/errors/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

CreatorDocumentExportColumn::CreatorDocumentExportColumn(int index, QList<CreatorIdeaDocumentBlock> blocks)
    : _index(index), _blocks(std::move(blocks))
{
    if (index < 0)
        throw ArgumentError(u"must be zero or greater"_s, u"index"_s, QString::number(index));
}

QList<CreatorDocumentExportColumn> creatorDocumentExportColumnsInOrder(QList<CreatorDocumentExportColumn> columns)
{
    // Stability matters for repeated indexes: 1, 0, 1 becomes 0, 1, 1 with the first-given 1 still
    // ahead.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto &left, const auto &right) { return left.index() < right.index(); });
    return columns;
}

} // namespace orvel
