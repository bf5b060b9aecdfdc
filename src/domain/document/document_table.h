#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/document/document_table_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvel {

// The immutable value of one table block: an id, the ordered column ids, rows of
// cells (the cell at position i belongs to column i) and a header-row flag. Every id
// of a table is unique within it; every edit builds a table that passes all checks.
class DocumentTable {
public:
    // A table's JSON text has at most this many UTF-16 code units and UTF-8 bytes.
    static constexpr qsizetype kStorageBudget = 1048576;
    // Whether the table's JSON text stays within kStorageBudget.
    bool fitsStorageBudget() const;

    // FormatError "Tablo verisi geçersiz veya desteklenmiyor." unless every id is an
    // identity, all are distinct, there is a column and a row, and every row has one
    // cell per column.
    DocumentTable(QString id, QStringList columns, QList<DocumentTableRow> rows, bool headerRow = false);

    const QString &id() const { return _id; }
    const QStringList &columns() const { return _columns; }
    const QList<DocumentTableRow> &rows() const { return _rows; }
    bool headerRow() const { return _headerRow; }

    // A new two-column, two-row table of empty cells under new ids.
    static DocumentTable blank();

    DocumentTable insertRow(int index) const;
    DocumentTable insertColumn(int index) const;
    DocumentTable removeRow(const QString &rowId) const;
    DocumentTable removeColumn(const QString &columnId) const;
    DocumentTable updateCell(const QString &cellId, const DocumentTableCellChanges &changes) const;
    DocumentTable withHeaderRow(bool headerRow) const;
    // The same table under all-new ids, taken from `newId` once per id in the order
    // of identities().
    DocumentTable reidentify(const std::function<QString()> &newId) const;

    // The table id, the column ids, then per row its id and its cell ids.
    QStringList identities() const;

    Json toJson() const;
    QString encode() const;
    // Lowercase hex SHA-256 of the UTF-8 of encode().
    QString fingerprint() const;
    // The JSON text; FormatError "Tablo verisi saklama boyutu sınırını aşıyor." above
    // the storage budget.
    SqlValue toDatabaseValue() const;

    static DocumentTable fromJson(const Json &value);
    static DocumentTable decode(const QString &text);
    static std::optional<DocumentTable> fromDatabaseValue(const SqlValue &value);

    bool operator==(const DocumentTable &other) const = default;

private:
    static DocumentTable readJson(const Json &value);

    QString _id;
    QStringList _columns;
    QList<DocumentTableRow> _rows;
    bool _headerRow = false;
};

size_t qHash(const DocumentTable &table, size_t seed = 0);

} // namespace orvel
