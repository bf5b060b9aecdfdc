/*
 * Implements a table as an immutable value: each edit copies the parts it changes and builds a new
 * table through the constructor, which checks the grid and the identities again. Cells belong to
 * columns by position, so column edits touch every row at the same index. Stored text takes the
 * path fromDatabaseValue(), decode(), fromJson(), readJson(), and toDatabaseValue() is the way
 * back, with the storage budget applied in both directions. Refused edits and refused data have
 * different errors, and the reading functions reduce format and argument errors to the data error.
 */
#include "domain/document/document_table.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "domain/document/document_json.h"

#include <QHashFunctions>
#include <QSet>

namespace orvel {
namespace {

FormatError operationError()
{
    return FormatError(QStringLiteral("Tablo işlemi geçersiz; en az bir satır ve sütun korunmalıdır."));
}

bool withinStorageBudget(qsizetype utf16Units, qsizetype utf8Bytes)
{
    // Both lengths must fit, and a text exactly at the limit still does.
    return utf16Units <= DocumentTable::kStorageBudget && utf8Bytes <= DocumentTable::kStorageBudget;
}

// UTF-16 code units of a UTF-8 text: one per sequence, two for a four-byte one.
qsizetype utf16Length(const std::string &utf8)
{
    qsizetype units = 0;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        // Continuation bytes (10xxxxxx) are skipped, so only the first byte of a sequence counts.
        // "é" (C3 A9) gives 1 unit for 2 bytes; an emoji starting with F0 gives 2 units, its
        // surrogate pair, for 4 bytes.
        if ((c & 0xc0) != 0x80)
            units += c >= 0xf0 ? 2 : 1;
    }
    return units;
}

bool withinStorageBudget(const std::string &utf8)
{
    return withinStorageBudget(utf16Length(utf8), static_cast<qsizetype>(utf8.size()));
}

DocumentTableRow blankRow(qsizetype columnCount)
{
    QString rowId = newUuidV4();
    QList<DocumentTableCell> cells;
    for (qsizetype i = 0; i < columnCount; ++i)
        cells.push_back(DocumentTableCell(newUuidV4(), QString()));
    return DocumentTableRow(std::move(rowId), std::move(cells));
}

} // namespace

DocumentTable::DocumentTable(QString id, QStringList columns, QList<DocumentTableRow> rows, bool headerRow)
    : _id(std::move(id)), _columns(std::move(columns)), _rows(std::move(rows)), _headerRow(headerRow)
{
    if (_columns.isEmpty() || _rows.isEmpty())
        throw documentTableDataError();
    // Each row needs one cell per column, since nothing but the index links a cell to its column.
    for (const DocumentTableRow &row : _rows)
        if (row.cells().size() != _columns.size())
            throw documentTableDataError();
    // Table, columns, rows and cells share one pool of ids, so a row may not reuse the id of a
    // column either.
    const QStringList ids = identities();
    QSet<QString> seen;
    seen.reserve(ids.size());
    for (const QString &each : ids) {
        if (!isDocumentTableIdentity(each) || seen.contains(each))
            throw documentTableDataError();
        seen.insert(each);
    }
}

// Two columns and two rows of empty cells, which makes nine new ids: one table, two columns, two
// rows and four cells.
DocumentTable DocumentTable::blank()
{
    QString id = newUuidV4();
    QStringList columns{newUuidV4(), newUuidV4()};
    QList<DocumentTableRow> rows;
    rows.push_back(blankRow(columns.size()));
    rows.push_back(blankRow(columns.size()));
    return DocumentTable(std::move(id), std::move(columns), std::move(rows));
}

DocumentTable DocumentTable::insertRow(int index) const
{
    // An index equal to the number of rows is valid and appends.
    if (index < 0 || index > _rows.size())
        throw operationError();
    QList<DocumentTableRow> rows = _rows;
    rows.insert(index, blankRow(_columns.size()));
    return DocumentTable(_id, _columns, std::move(rows), _headerRow);
}

DocumentTable DocumentTable::insertColumn(int index) const
{
    if (index < 0 || index > _columns.size())
        throw operationError();
    QStringList columns = _columns;
    columns.insert(index, newUuidV4());
    QList<DocumentTableRow> rows;
    for (const DocumentTableRow &row : _rows) {
        QList<DocumentTableCell> cells = row.cells();
        // Every row gets its new cell at the index of the new column; otherwise the cells after it
        // would move under the wrong headings.
        cells.insert(index, DocumentTableCell(newUuidV4(), QString()));
        rows.push_back(DocumentTableRow(row.id(), std::move(cells)));
    }
    return DocumentTable(_id, std::move(columns), std::move(rows), _headerRow);
}

DocumentTable DocumentTable::removeRow(const QString &rowId) const
{
    const auto found = std::find_if(_rows.begin(), _rows.end(), [&](const DocumentTableRow &row) { return row.id() == rowId; });
    // The last row is kept by refusing here. The constructor would refuse an empty table too, but
    // with the data error instead of the message about the operation.
    if (_rows.size() == 1 || found == _rows.end())
        throw operationError();
    QList<DocumentTableRow> rows = _rows;
    rows.removeAt(found - _rows.begin());
    return DocumentTable(_id, _columns, std::move(rows), _headerRow);
}

DocumentTable DocumentTable::removeColumn(const QString &columnId) const
{
    // The index found in the column list also selects the cell to drop from each row below.
    const qsizetype index = _columns.indexOf(columnId);
    if (_columns.size() == 1 || index < 0)
        throw operationError();
    QStringList columns = _columns;
    columns.removeAt(index);
    QList<DocumentTableRow> rows;
    for (const DocumentTableRow &row : _rows) {
        QList<DocumentTableCell> cells = row.cells();
        cells.removeAt(index);
        rows.push_back(DocumentTableRow(row.id(), std::move(cells)));
    }
    return DocumentTable(_id, std::move(columns), std::move(rows), _headerRow);
}

DocumentTable DocumentTable::updateCell(const QString &cellId, const DocumentTableCellChanges &changes) const
{
    for (qsizetype r = 0; r < _rows.size(); ++r) {
        const QList<DocumentTableCell> &cells = _rows[r].cells();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c].id() != cellId)
                continue;
            const DocumentTableCell updated = cells[c].copyWith(changes);
            // A change without effect returns the table as it is and skips the rebuild.
            if (updated == cells[c])
                return *this;
            QList<DocumentTableCell> newCells = cells;
            newCells[c] = updated;
            QList<DocumentTableRow> rows = _rows;
            rows[r] = DocumentTableRow(_rows[r].id(), std::move(newCells));
            return DocumentTable(_id, _columns, std::move(rows), _headerRow);
        }
    }
    // Reached only when no cell has the id. Ids are unique within a table, so the first match
    // above was the only one.
    throw operationError();
}

DocumentTable DocumentTable::withHeaderRow(bool headerRow) const
{
    if (headerRow == _headerRow)
        return *this;
    return DocumentTable(_id, _columns, _rows, headerRow);
}

DocumentTable DocumentTable::reidentify(const std::function<QString()> &newId) const
{
    // The old ids are gathered first, and a generator that returns one of them is refused. A
    // repeat among the new ids is not noticed here but by the constructor at the end.
    const QStringList current = identities();
    const QSet<QString> used(current.begin(), current.end());
    const auto take = [&] {
        QString id = newId();
        if (used.contains(id))
            throw documentTableDataError();
        return id;
    };
    // The generator is called in the order of identities(): the table, the columns, then each row
    // followed by its cells. Texts and formats are carried over unchanged.
    QString id = take();
    QStringList columns;
    for (qsizetype i = 0; i < _columns.size(); ++i)
        columns.push_back(take());
    QList<DocumentTableRow> rows;
    for (const DocumentTableRow &row : _rows) {
        QString rowId = take();
        QList<DocumentTableCell> cells;
        for (const DocumentTableCell &cell : row.cells())
            cells.push_back(DocumentTableCell(take(), cell.text(), cell.format()));
        rows.push_back(DocumentTableRow(std::move(rowId), std::move(cells)));
    }
    return DocumentTable(std::move(id), std::move(columns), std::move(rows), _headerRow);
}

QStringList DocumentTable::identities() const
{
    QStringList ids{_id};
    // Columns come before rows, and each row is directly followed by its own cells. The list has 1
    // + columns + rows + rows × columns entries.
    ids += _columns;
    for (const DocumentTableRow &row : _rows) {
        ids.push_back(row.id());
        for (const DocumentTableCell &cell : row.cells())
            ids.push_back(cell.id());
    }
    return ids;
}

Json DocumentTable::toJson() const
{
    Json columns = Json::array();
    for (const QString &column : _columns)
        columns.push_back(jsonString(column));
    Json rows = Json::array();
    for (const DocumentTableRow &row : _rows) {
        Json cells = Json::array();
        for (const DocumentTableCell &cell : row.cells()) {
            Json map = Json::object();
            map["id"] = jsonString(cell.id());
            map["text"] = jsonString(cell.text());
            map["format"] = cell.format().toNullableJson();
            cells.push_back(std::move(map));
        }
        Json map = Json::object();
        map["id"] = jsonString(row.id());
        map["cells"] = std::move(cells);
        rows.push_back(std::move(map));
    }
    Json map = Json::object();
    map["version"] = 1;
    map["id"] = jsonString(_id);
    map["header_row"] = _headerRow;
    map["columns"] = std::move(columns);
    map["rows"] = std::move(rows);
    return map;
}

QString DocumentTable::encode() const
{
    return writeJson(toJson());
}

QString DocumentTable::fingerprint() const
{
    // The ids are part of the hashed text, so a copy made by reidentify() has another fingerprint
    // although its cells read the same.
    return sha256Hex(QByteArray::fromStdString(writeJsonUtf8(toJson())));
}

bool DocumentTable::fitsStorageBudget() const { return withinStorageBudget(writeJsonUtf8(toJson())); }

SqlValue DocumentTable::toDatabaseValue() const
{
    // Serialised once, so the text that is measured is the very text that is stored.
    const std::string text = writeJsonUtf8(toJson());
    if (!withinStorageBudget(text))
        throw FormatError(QStringLiteral("Tablo verisi saklama boyutu sınırını aşıyor."));
    return SqlValue(QString::fromStdString(text));
}

DocumentTable DocumentTable::readJson(const Json &value)
{
    // Measured on the value written out again, before any row or cell is built, because a caller
    // of fromJson() may have no source text to measure.
    if (!withinStorageBudget(writeJsonUtf8(value)))
        throw documentTableDataError();
    // The key check comes first, so the lookups after it find their keys. A version that is not an
    // integer gives an empty optional, which is unequal to 1 and refused as well.
    if (!jsonHasExactKeys(value, {"version", "id", "header_row", "columns", "rows"})
        || jsonInteger(value["version"]) != 1 || !value["id"].is_string() || !value["header_row"].is_boolean()
        || !value["columns"].is_array() || !value["rows"].is_array())
        throw documentTableDataError();
    QStringList columns;
    for (const Json &column : value["columns"]) {
        if (!column.is_string())
            throw documentTableDataError();
        columns.push_back(jsonQString(column));
    }
    QList<DocumentTableRow> rows;
    for (const Json &row : value["rows"]) {
        if (!jsonHasExactKeys(row, {"id", "cells"}) || !row["id"].is_string() || !row["cells"].is_array())
            throw documentTableDataError();
        QList<DocumentTableCell> cells;
        for (const Json &cell : row["cells"]) {
            if (!jsonHasExactKeys(cell, {"id", "text", "format"}) || !cell["id"].is_string()
                || !cell["text"].is_string())
                throw documentTableDataError();
            const QString text = jsonQString(cell["text"]);
            // The format is read against the text of its cell, so the text has to be decoded
            // before it.
            DocumentTextFormat format = DocumentTextFormat::fromJson(cell["format"], text, true);
            cells.push_back(DocumentTableCell(jsonQString(cell["id"]), text, std::move(format)));
        }
        rows.push_back(DocumentTableRow(jsonQString(row["id"]), std::move(cells)));
    }
    // Row lengths, empty lists and repeated ids are not checked while reading; the constructor
    // refuses them here.
    return DocumentTable(jsonQString(value["id"]), std::move(columns), std::move(rows), value["header_row"].get<bool>());
}

DocumentTable DocumentTable::fromJson(const Json &value)
{
    // Whatever the inner cause, a refused table reads as one message.
    try {
        return readJson(value);
    } catch (const FormatError &) {
        throw documentTableDataError();
    } catch (const ArgumentError &) {
        throw documentTableDataError();
    }
}

DocumentTable DocumentTable::decode(const QString &text)
{
    // Checked before parsing, so an oversized text costs no parse. This counts the text as given,
    // including any whitespace between tokens, while readJson() measures the rewritten form.
    if (!withinStorageBudget(text.size(), text.toUtf8().size()))
        throw documentTableDataError();
    try {
        return fromJson(parseJson(text));
    } catch (const FormatError &) {
        throw documentTableDataError();
    }
}

std::optional<DocumentTable> DocumentTable::fromDatabaseValue(const SqlValue &value)
{
    // A null column means that there is no table, which is not an error; any other value that is
    // not text is.
    if (value.isNull())
        return std::nullopt;
    if (!value.isText())
        throw documentTableDataError();
    return decode(value.toText());
}

size_t qHash(const DocumentTable &table, size_t seed)
{
    // The rows are hashed as an ordered range, so the same rows in another order generally give
    // another hash.
    return qHashMulti(seed, table.id(), table.headerRow(), table.columns(),
                      qHashRange(table.rows().begin(), table.rows().end()));
}

} // namespace orvel
