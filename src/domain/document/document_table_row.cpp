/*
 * Checks a table row as it is built, but only within itself: an id that two rows share passes
 * here.
 */
#include "domain/document/document_table_row.h"

#include "core/errors/errors.h"

#include <QHashFunctions>
#include <QSet>

namespace orvel {

DocumentTableRow::DocumentTableRow(QString id, QList<DocumentTableCell> cells)
    : _id(std::move(id)), _cells(std::move(cells))
{
    if (!isDocumentTableIdentity(_id) || _cells.isEmpty())
        throw documentTableDataError();
    // The set starts with the row's own id, so a cell reusing it is refused like a repeated cell
    // id.
    QSet<QString> ids{_id};
    for (const DocumentTableCell &cell : _cells) {
        if (ids.contains(cell.id()))
            throw documentTableDataError();
        ids.insert(cell.id());
    }
}

size_t qHash(const DocumentTableRow &row, size_t seed)
{
    return qHashMulti(seed, row.id(), qHashRange(row.cells().begin(), row.cells().end()));
}

} // namespace orvel
