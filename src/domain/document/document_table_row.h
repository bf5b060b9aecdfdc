#pragma once

#include "domain/document/document_table_cell.h"

#include <QList>
#include <QString>

namespace orvel {

// One row of a table: its id and at least one cell, all ids distinct.
class DocumentTableRow {
public:
    // FormatError "Tablo verisi geçersiz veya desteklenmiyor." otherwise.
    DocumentTableRow(QString id, QList<DocumentTableCell> cells);

    const QString &id() const { return _id; }
    const QList<DocumentTableCell> &cells() const { return _cells; }

    bool operator==(const DocumentTableRow &other) const = default;

private:
    QString _id;
    QList<DocumentTableCell> _cells;
};

size_t qHash(const DocumentTableRow &row, size_t seed = 0);

} // namespace orvel
