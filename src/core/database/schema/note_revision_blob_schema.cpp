/*
 * Moves note revisions from a table with inline JSON texts to one that stores hashes pointing into
 * a shared blob table, and checks that second form on later runs. The columns of the table decide
 * the path: without snapshot_hash it is copied into a temporary table that then takes its place,
 * otherwise it is verified and only missing parts are added. Any state that does not fit throws a
 * StateError instead of being guessed at. Reading a revision joins the texts back and proves their
 * digests. The code here opens no transaction of its own, so undoing a half-done conversion rests
 * with the caller.
 */
#include "core/database/schema/note_revision_blob_schema.h"

#include "core/database/schema/document_recovery_schema.h"
#include "core/database/schema/document_snapshot_blobs.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <QSet>

namespace orvel {
namespace {

// Several SQL texts below spell these names out instead of using the constants, so a change of
// name has to be made in both places.
const QString kRevisions = QStringLiteral("local_note_revisions");
const QString kTemporary = QStringLiteral("local_note_revisions_v90");
const QString kIndex = QStringLiteral("idx_local_note_revisions_document");
const QString kView = QStringLiteral("local_note_revisions_expanded");

// This text both creates the view and is the reference an existing view is compared with, so
// changing its words makes databases with the earlier view fail in ensureExpandedView. The LEFT
// JOINs keep a revision visible with a NULL text when it has no wire payload.
const QString kViewSql = QStringLiteral("CREATE VIEW local_note_revisions_expanded AS\n"
                                        "SELECT r.rowid AS source_rowid,\n"
                                        "  r.id, r.document_id, r.source_revision,\n"
                                        "  snapshots.snapshot_json AS snapshot_json,\n"
                                        "  wires.snapshot_json AS wire_payload_json,\n"
                                        "  r.reason, r.created_at\n"
                                        "FROM local_note_revisions AS r\n"
                                        "LEFT JOIN local_document_snapshot_blobs AS snapshots\n"
                                        "  ON snapshots.hash = r.snapshot_hash\n"
                                        "LEFT JOIN local_document_snapshot_blobs AS wires\n"
                                        "  ON wires.hash = r.wire_payload_hash\n");

const QString kInconsistentSchema = QStringLiteral("Not sürüm blob şeması tutarsız.");
const QString kTableMissing = QStringLiteral("Not sürüm tablosu bulunamadı; geçiş durduruldu.");
const QString kTemporaryWithoutTable =
    QStringLiteral("Not sürüm geçici tablosu kaldı ancak asıl tablo yok; geçiş güvenle tamamlanamıyor.");
const QString kTemporaryNotTable = QStringLiteral("Not sürüm geçici nesnesi tablo değil.");

[[noreturn]] void fail(const QString &message)
{
    throw StateError(message);
}

// The rowid is part of the comparison because the conversion copies it along with the columns.
const QString kRowColumns =
    QStringLiteral("rowid, id, document_id, source_revision, snapshot_hash, wire_payload_hash, reason, created_at");

// SQL text compared by its words: case, whitespace runs and a final ';' do not count.
QString normalizeSql(const QString &sql)
{
    // "CREATE VIEW x;" and "create  view x" both become "create view x". Lowercasing reaches
    // quoted literals as well, so texts that differ only in the case of a literal count as equal.
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return collapseWhitespace(text).toLower();
}

bool isCanonicalExpandedView(const SqlValue &sql)
{
    return sql.isText() && normalizeSql(sql.toText()) == normalizeSql(kViewSql);
}

// A pragma value as plain text (integers in decimal); NULL as the empty text.
QString plainText(const SqlValue &value)
{
    if (value.isText())
        return value.toText();
    return value.isNull() ? QString() : value.debugText();
}

// The result points into `info` and is valid only while that vector lives unchanged; nullptr means
// there is no such column. The name must match in case too.
const SqlRow *columnByName(const std::vector<SqlRow> &info, const QString &name)
{
    for (const SqlRow &row : info) {
        if (row.value(QStringLiteral("name")) == SqlValue(name))
            return &row;
    }
    return nullptr;
}

bool hasColumn(const std::vector<SqlRow> &info, const QString &name)
{
    return columnByName(info, name) != nullptr;
}

// `flag` names the table_info field to compare, such as "pk" or "notnull". A missing column gives
// false, so callers need no separate check for it.
bool columnIs(const std::vector<SqlRow> &info, const QString &name, const QString &type, const QString &flag,
              qint64 flagValue)
{
    const SqlRow *column = columnByName(info, name);
    return column && column->value(QStringLiteral("type")) == SqlValue(type)
        && column->value(flag) == SqlValue(flagValue);
}

// The name is a parameter so that the temporary table is created in the very form the final one
// has after the rename. It is an ordinary rowid table, which the copy, the paged validation and
// the view's source_rowid depend on.
QString currentTableSql(const QString &name)
{
    return QStringLiteral("CREATE TABLE ") + name
        + QStringLiteral(" (\n"
                         "  id TEXT PRIMARY KEY,\n"
                         "  document_id TEXT NOT NULL,\n"
                         "  source_revision INTEGER NOT NULL CHECK (source_revision > 0),\n"
                         "  snapshot_hash TEXT NOT NULL REFERENCES local_document_snapshot_blobs(hash),\n"
                         "  wire_payload_hash TEXT REFERENCES local_document_snapshot_blobs(hash),\n"
                         "  reason TEXT NOT NULL,\n"
                         "  created_at TEXT NOT NULL\n"
                         ")");
}

// Lists the revisions of one document from the highest source_revision down, with id settling
// ties. ensureRevisionIndex expects exactly these keys and directions, so the two change together.
void createRevisionIndex(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_note_revisions_document "
                                    "ON local_note_revisions(document_id, source_revision DESC, id DESC)"));
}

void assertBlobStoreSchema(SqlConnection &database)
{
    // An absent object has no type and therefore fails here as well.
    if (schemaObjectType(database, QStringLiteral("local_document_snapshot_blobs")) != QStringLiteral("table"))
        fail(QStringLiteral("Not sürüm blob nesnesi tablo değil; geçiş durduruldu."));
    const auto info = schemaTableInfo(database, QStringLiteral("local_document_snapshot_blobs"));
    // Further columns are tolerated; only the hash key and the mandatory text are required.
    if (info.size() < 2 || !columnIs(info, QStringLiteral("hash"), QStringLiteral("TEXT"), QStringLiteral("pk"), 1)
        || !columnIs(info, QStringLiteral("snapshot_json"), QStringLiteral("TEXT"), QStringLiteral("notnull"), 1))
        fail(QStringLiteral("Not sürüm blob tablosu tutarsız; geçiş durduruldu."));
}

void assertNoteRevisionColumns(const std::vector<SqlRow> &info)
{
    const auto text = QStringLiteral("TEXT");
    const auto notnull = QStringLiteral("notnull");
    // The id is checked by its place in the primary key, not by notnull: SQLite reports notnull as
    // 0 for a TEXT PRIMARY KEY that is not declared NOT NULL. The wire hash must be nullable, as a
    // revision may have no wire payload.
    if (!columnIs(info, QStringLiteral("id"), text, QStringLiteral("pk"), 1)
        || !columnIs(info, QStringLiteral("document_id"), text, notnull, 1)
        || !columnIs(info, QStringLiteral("source_revision"), QStringLiteral("INTEGER"), notnull, 1)
        || !columnIs(info, QStringLiteral("snapshot_hash"), text, notnull, 1)
        || !columnIs(info, QStringLiteral("wire_payload_hash"), text, notnull, 0)
        || !columnIs(info, QStringLiteral("reason"), text, notnull, 1)
        || !columnIs(info, QStringLiteral("created_at"), text, notnull, 1))
        fail(kInconsistentSchema);
}

void assertBlobReferences(SqlConnection &database)
{
    QStringList references;
    // Each reference becomes a text like "snapshot_hash|local_document_snapshot_blobs|hash". A
    // reference declared without a target column has a NULL "to", which turns into an empty last
    // part and so does not match.
    for (const SqlRow &row : database.query(QStringLiteral("PRAGMA foreign_key_list(local_note_revisions)")))
        references << plainText(row.value(QStringLiteral("from"))) + QLatin1Char('|')
                + plainText(row.value(QStringLiteral("table"))) + QLatin1Char('|')
                + plainText(row.value(QStringLiteral("to")));
    const QSet<QString> expected = {QStringLiteral("snapshot_hash|local_document_snapshot_blobs|hash"),
                                    QStringLiteral("wire_payload_hash|local_document_snapshot_blobs|hash")};
    // Exactly the two expected references must exist, in whichever order SQLite lists them.
    if (references.size() != 2 || references.at(0) == references.at(1)
        || QSet<QString>(references.begin(), references.end()) != expected)
        fail(QStringLiteral("Not sürüm blob referansları eksik; geçiş güvenle onarılamıyor."));

    // Declared references do not prove the rows, since SQLite enforces them only while
    // foreign_keys is on. One dangling hash is enough to stop; a NULL wire hash is not dangling.
    const auto missing = database.query(QStringLiteral(
        "SELECT 1 FROM local_note_revisions AS r "
        "WHERE NOT EXISTS (SELECT 1 FROM local_document_snapshot_blobs AS b WHERE b.hash = r.snapshot_hash) "
        "OR (r.wire_payload_hash IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM local_document_snapshot_blobs AS b WHERE b.hash = r.wire_payload_hash)) LIMIT 1"));
    if (!missing.empty())
        fail(QStringLiteral("Not sürümü blob referansı eksik; geçiş güvenle onarılamıyor."));
}

// Creates the index when its name is free. An object that already has the name must be the right
// one; it is refused rather than replaced.
void ensureRevisionIndex(SqlConnection &database)
{
    const std::optional<QString> type = schemaObjectType(database, kIndex);
    if (!type) {
        createRevisionIndex(database);
        return;
    }
    if (*type != u"index")
        fail(QStringLiteral("Not sürüm sıralama indeksi bir indeks değil."));
    // Index names are shared by the whole schema, so this one could sit on another table.
    // index_list shows only the indexes of the revisions table.
    bool onTable = false;
    for (const SqlRow &row : database.query(QStringLiteral("PRAGMA index_list(local_note_revisions)")))
        onTable = onTable || row.value(QStringLiteral("name")) == SqlValue(kIndex);
    if (!onTable)
        fail(QStringLiteral("Not sürüm sıralama indeksi yanlış tabloya bağlı."));
    QStringList keys;
    for (const SqlRow &row : database.query(QStringLiteral("PRAGMA index_xinfo('idx_local_note_revisions_document')"))) {
        // Rows with key 0 are the appended rowid and not part of the declared order. The others
        // become "name:desc", where 1 means descending.
        if (row.value(QStringLiteral("key")) == SqlValue(1))
            keys << plainText(row.value(QStringLiteral("name"))) + QLatin1Char(':')
                    + plainText(row.value(QStringLiteral("desc")));
    }
    if (keys != QStringList{QStringLiteral("document_id:0"), QStringLiteral("source_revision:1"), QStringLiteral("id:1")})
        fail(QStringLiteral("Not sürüm sıralama indeksi tutarsız."));
}

void ensureExpandedView(SqlConnection &database)
{
    // sqlite_master keeps the text of the CREATE statement, which allows the comparison with
    // kViewSql below.
    const auto rows = database.query(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? LIMIT 1"),
                                     {kView});
    if (rows.empty()) {
        database.execute(kViewSql);
        return;
    }
    if (rows.front().value(QStringLiteral("type")) != SqlValue(QStringLiteral("view")))
        fail(QStringLiteral("Not sürüm genişletilmiş görünümü tablo değil."));
    if (!isCanonicalExpandedView(rows.front().value(QStringLiteral("sql"))))
        fail(QStringLiteral("Not sürüm genişletilmiş görünümü tutarsız."));
}

// Verifies the converted table and repairs only what can be repaired without guessing:
// a missing wire column, index or view.
void ensureCurrentNoteRevisionSchema(SqlConnection &database, const std::vector<SqlRow> &columns)
{
    // table_info also returns columns for a view, so finding columns does not yet prove that this
    // is a table.
    if (schemaObjectType(database, kRevisions) != QStringLiteral("table"))
        fail(QStringLiteral("Not sürüm tablosu tablo değil; geçiş durduruldu."));
    std::vector<SqlRow> info = columns;
    if (!hasColumn(info, QStringLiteral("wire_payload_hash"))) {
        // Existing rows get NULL, which reads as "no wire payload". With foreign keys on, SQLite
        // accepts an added REFERENCES column only if its default is NULL, as it is here.
        database.execute(QStringLiteral("ALTER TABLE local_note_revisions ADD COLUMN wire_payload_hash TEXT "
                                        "REFERENCES local_document_snapshot_blobs(hash)"));
        info = schemaTableInfo(database, kRevisions);
    }
    for (const QString &required :
         {QStringLiteral("id"), QStringLiteral("document_id"), QStringLiteral("source_revision"),
          QStringLiteral("snapshot_hash"), QStringLiteral("wire_payload_hash"), QStringLiteral("reason"),
          QStringLiteral("created_at")}) {
        if (!hasColumn(info, required))
            fail(kInconsistentSchema);
    }
    // Hashes next to inline texts would leave two sources for one snapshot, so such a mixed table
    // is refused. Other extra columns pass.
    if (hasColumn(info, QStringLiteral("snapshot_json")) || hasColumn(info, QStringLiteral("wire_payload_json")))
        fail(kInconsistentSchema);
    assertNoteRevisionColumns(schemaTableInfo(database, kRevisions));
    // The references are proved before the index and the view are added, so a table with dangling
    // hashes is rejected without gaining either.
    assertBlobReferences(database);
    ensureRevisionIndex(database);
    ensureExpandedView(database);
}

// The stored CREATE text with the table's own name replaced by a placeholder, so that two tables
// can be compared: "create table local_note_revisions_v90 (" becomes "create table
// __note_revisions__ (". The name is searched in lower case because normalizeSql has lowered the
// text. Gives nullopt when the table has no stored text.
std::optional<QString> canonicalTableSql(SqlConnection &database, const QString &table)
{
    const auto rows =
        database.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (rows.size() != 1 || !rows.front().value(QStringLiteral("sql")).isText())
        return std::nullopt;
    QString sql = normalizeSql(rows.front().value(QStringLiteral("sql")).toText());
    const qsizetype at = sql.indexOf(table.toLower());
    if (at >= 0)
        sql.replace(at, table.size(), QStringLiteral("__note_revisions__"));
    return sql;
}

std::vector<std::vector<SqlValue>> pragmaSignature(SqlConnection &database, const QString &pragma, const QString &table,
                                                   const QStringList &fields, bool withoutRepeats)
{
    std::vector<std::vector<SqlValue>> signature;
    for (const SqlRow &row :
         database.query(QStringLiteral("PRAGMA ") + pragma + QLatin1Char('(') + quoteSqlIdentifier(table) + QLatin1Char(')'))) {
        std::vector<SqlValue> values;
        for (const QString &field : fields)
            values.push_back(row.value(field));
        if (!withoutRepeats || std::find(signature.begin(), signature.end(), values) == signature.end())
            signature.push_back(std::move(values));
    }
    return signature;
}

// Decides whether the leftover temporary table may be dropped. It compares definitions first, then
// row counts, and reads the rows themselves only when all of that agrees.
bool noteRevisionTablesAreEquivalent(SqlConnection &database)
{
    const auto mainSql = canonicalTableSql(database, kRevisions);
    const auto temporarySql = canonicalTableSql(database, kTemporary);
    if (!mainSql || !temporarySql || *mainSql != *temporarySql)
        return false;
    const QStringList columnFields = {QStringLiteral("cid"),     QStringLiteral("name"),       QStringLiteral("type"),
                                      QStringLiteral("notnull"), QStringLiteral("dflt_value"), QStringLiteral("pk")};
    if (pragmaSignature(database, QStringLiteral("table_info"), kRevisions, columnFields, false)
        != pragmaSignature(database, QStringLiteral("table_info"), kTemporary, columnFields, false))
        return false;
    const QStringList keyFields = {QStringLiteral("id"),        QStringLiteral("seq"),       QStringLiteral("table"),
                                   QStringLiteral("from"),      QStringLiteral("to"),        QStringLiteral("on_update"),
                                   QStringLiteral("on_delete"), QStringLiteral("match")};
    if (pragmaSignature(database, QStringLiteral("foreign_key_list"), kRevisions, keyFields, true)
        != pragmaSignature(database, QStringLiteral("foreign_key_list"), kTemporary, keyFields, true))
        return false;
    if (schemaRowCount(database, kRevisions) != schemaRowCount(database, kTemporary))
        return false;
    // Finds a row of one table that the other lacks, so it is asked in both directions. EXCEPT
    // treats two NULLs as equal, which lets revisions without a wire hash match.
    const auto missingFrom = [&](const QString &from, const QString &in) {
        return !database
                    .query(QStringLiteral("SELECT ") + kRowColumns + QStringLiteral(" FROM ") + from
                           + QStringLiteral(" EXCEPT SELECT ") + kRowColumns + QStringLiteral(" FROM ") + in
                           + QStringLiteral(" LIMIT 1"))
                    .empty();
    };
    return !missingFrom(kRevisions, kTemporary) && !missingFrom(kTemporary, kRevisions);
}

bool blobMatches(const SqlValue &hash, const SqlValue &json)
{
    // A blob that the LEFT JOIN did not find arrives as a NULL text and gives false before
    // anything is hashed.
    return hash.isText() && json.isText() && documentSnapshotHash(json.toText()) == hash.toText();
}

// The revision `row` (its `id`, `snapshot_json` and `wire_payload_json` joined to the hash
// columns named) has each blob it refers to, and each blob hashes to its reference.
void verifyRevisionBlobs(const SqlRow &row, const QString &snapshotHashColumn, const QString &wireHashColumn)
{
    const QString id = plainText(row.value(QStringLiteral("id")));
    if (!blobMatches(row.value(snapshotHashColumn), row.value(QStringLiteral("snapshot_json"))))
        fail(QStringLiteral("Not sürümü ") + id + QStringLiteral(" snapshot blobu eksik veya bozuk."));
    if (!row.value(wireHashColumn).isNull()
        && !blobMatches(row.value(wireHashColumn), row.value(QStringLiteral("wire_payload_json"))))
        fail(QStringLiteral("Not sürümü ") + id + QStringLiteral(" wire blobu eksik veya bozuk."));
}

// Reads every revision with its blobs, 16 at a time, and proves each digest.
void validateNoteRevisionBlobRows(SqlConnection &database)
{
    const QString select = QStringLiteral(
        "SELECT r.rowid AS source_rowid, r.id AS id, r.snapshot_hash AS snapshot_hash, "
        "r.wire_payload_hash AS wire_payload_hash, snapshots.snapshot_json AS snapshot_json, "
        "wires.snapshot_json AS wire_payload_json FROM local_note_revisions AS r "
        "LEFT JOIN local_document_snapshot_blobs AS snapshots ON snapshots.hash = r.snapshot_hash "
        "LEFT JOIN local_document_snapshot_blobs AS wires ON wires.hash = r.wire_payload_hash ");
    // Empty for the first batch, so no smallest rowid has to be assumed. If that batch ends at
    // rowid 20, the next one asks for rowids above 20. Continuing by rowid instead of an offset
    // neither skips nor repeats rows when there are gaps.
    std::optional<qint64> after;
    for (;;) {
        const auto batch = after ? database.query(select + QStringLiteral("WHERE r.rowid > ? ORDER BY r.rowid LIMIT 16"),
                                                  {*after})
                                 : database.query(select + QStringLiteral("ORDER BY r.rowid LIMIT 16"));
        if (batch.empty())
            return;
        for (const SqlRow &row : batch)
            verifyRevisionBlobs(row, QStringLiteral("snapshot_hash"), QStringLiteral("wire_payload_hash"));
        after = batch.back().integer(QStringLiteral("source_rowid"));
    }
}

void convertFirstForm(SqlConnection &database, const std::vector<SqlRow> &columns,
                      const std::optional<QString> &temporaryType)
{
    // The source still holds the inline texts at this point, so a leftover temporary table has
    // nothing that cannot be copied again. It is dropped and built anew.
    if (temporaryType) {
        if (*temporaryType != u"table")
            fail(kTemporaryNotTable);
        database.execute(QStringLiteral("DROP TABLE local_note_revisions_v90"));
    }
    if (!hasColumn(columns, QStringLiteral("snapshot_json")) || !hasColumn(columns, QStringLiteral("wire_payload_json")))
        fail(QStringLiteral("Not sürüm kaynak şeması desteklenmiyor."));
    // Counted before the source is dropped, as the check at the end needs the number.
    const qint64 rowCount = schemaRowCount(database, kRevisions);
    database.execute(currentTableSql(kTemporary));
    std::vector<qint64> rowids;
    for (const SqlRow &row : database.query(QStringLiteral("SELECT rowid AS r FROM local_note_revisions ORDER BY rowid")))
        rowids.push_back(row.integer(QStringLiteral("r")));
    // One revision at a time, so only a few snapshot texts are held at once.
    for (const qint64 rowid : rowids) {
        const SqlRow row = database
                               .query(QStringLiteral("SELECT rowid AS source_rowid, * FROM local_note_revisions "
                                                     "WHERE rowid = ?"),
                                      {rowid})
                               .front();
        // The blobs are stored before the revision that refers to them, since an enforced foreign
        // key would reject the insert otherwise.
        const QString snapshotHash = storeDocumentSnapshotBlob(database, row.text(QStringLiteral("snapshot_json")));
        const std::optional<QString> wire = row.optionalText(QStringLiteral("wire_payload_json"));
        // A NULL wire payload stays a NULL hash instead of becoming a blob of an empty text.
        const SqlValue wireHash = wire ? SqlValue(storeDocumentSnapshotBlob(database, *wire)) : SqlValue();
        // The rowid is written explicitly. The key is a TEXT id, so SQLite would otherwise hand
        // out new rowids and close the gaps in the old ones.
        database.execute(QStringLiteral("INSERT INTO local_note_revisions_v90(rowid, id, document_id, source_revision, "
                                        "snapshot_hash, wire_payload_hash, reason, created_at) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {rowid, row[QStringLiteral("id")], row[QStringLiteral("document_id")],
                          row[QStringLiteral("source_revision")], snapshotHash, wireHash, row[QStringLiteral("reason")],
                          row[QStringLiteral("created_at")]});
    }
    // Dropping the table also removes its index. That frees the index name; before the drop, the
    // "IF NOT EXISTS" in createRevisionIndex would have found the old index and created none.
    database.execute(QStringLiteral("DROP TABLE local_note_revisions"));
    database.execute(QStringLiteral("ALTER TABLE local_note_revisions_v90 RENAME TO local_note_revisions"));
    createRevisionIndex(database);
    // The table now has snapshot_hash, so this call verifies the new schema and does not lead back
    // into the conversion.
    ensureNoteRevisionExpandedView(database);

    const SqlRow check =
        database
            .query(QStringLiteral(
                "SELECT count(*) AS n, "
                "sum(CASE WHEN snapshots.hash IS NULL THEN 1 ELSE 0 END) AS missing_snapshots, "
                "sum(CASE WHEN r.wire_payload_hash IS NOT NULL AND wires.hash IS NULL THEN 1 ELSE 0 END) "
                "AS missing_wires FROM local_note_revisions AS r "
                "LEFT JOIN local_document_snapshot_blobs AS snapshots ON snapshots.hash = r.snapshot_hash "
                "LEFT JOIN local_document_snapshot_blobs AS wires ON wires.hash = r.wire_payload_hash"))
            .front();
    // sum() over an empty table is NULL, not 0, so a table without revisions passes through
    // value_or(0). The hash is the primary key of the blob table, so the joins add no rows and n
    // is the number of copied revisions.
    if (check.integer(QStringLiteral("n")) != rowCount
        || check.optionalInteger(QStringLiteral("missing_snapshots")).value_or(0) != 0
        || check.optionalInteger(QStringLiteral("missing_wires")).value_or(0) != 0)
        fail(QStringLiteral("Not sürüm blobları doğrulanamadı; geçiş durduruldu."));
    // The query above only shows that the blobs exist; this pass hashes each text and compares it
    // with its reference.
    validateNoteRevisionBlobRows(database);
}

} // namespace

// Brings the revisions table to the hashed form from whichever state it is found in. Running it on
// a converted table verifies that table and fills in a missing wire column, index or view.
void migrateNoteRevisionBlobs(SqlConnection &database)
{
    // The blob table has to exist first, because both the new revisions table and an added wire
    // column refer to it.
    createDocumentSnapshotBlobTable(database);
    assertBlobStoreSchema(database);
    const std::vector<SqlRow> columns = schemaTableInfo(database, kRevisions);
    const std::optional<QString> temporaryType = schemaObjectType(database, kTemporary);
    // table_info returns no rows for a missing table. If the temporary table is there without it,
    // the message says so, and that table is left untouched.
    if (columns.empty())
        fail(temporaryType ? kTemporaryWithoutTable : kTableMissing);

    // A missing snapshot_hash marks the form with inline texts; convertFirstForm itself checks
    // that both JSON columns are there.
    if (!hasColumn(columns, QStringLiteral("snapshot_hash"))) {
        convertFirstForm(database, columns, temporaryType);
        return;
    }
    if (hasColumn(columns, QStringLiteral("snapshot_json")) || hasColumn(columns, QStringLiteral("wire_payload_json")))
        fail(kInconsistentSchema);
    if (!temporaryType) {
        ensureCurrentNoteRevisionSchema(database, columns);
        return;
    }
    if (*temporaryType != u"table")
        fail(kTemporaryNotTable);
    // Here a converted table and a temporary one exist side by side. The main table is verified
    // first, and the other is dropped only after it proves to hold the same definition and rows;
    // any difference stops with both kept.
    ensureCurrentNoteRevisionSchema(database, columns);
    if (!noteRevisionTablesAreEquivalent(database))
        fail(QStringLiteral(
            "Not sürüm geçici tablosu kanonik tabloyla eşleşmiyor; geçiş güvenle tamamlanamıyor."));
    database.execute(QStringLiteral("DROP TABLE local_note_revisions_v90"));
}

// Does more than its name says: it verifies the whole revisions schema, and a table still in the
// inline form is converted first. That conversion calls back here once the renamed table has
// snapshot_hash, so the two functions do not loop.
void ensureNoteRevisionExpandedView(SqlConnection &database)
{
    createDocumentSnapshotBlobTable(database);
    assertBlobStoreSchema(database);
    const std::vector<SqlRow> columns = schemaTableInfo(database, kRevisions);
    if (columns.empty())
        fail(kTableMissing);
    if (hasColumn(columns, QStringLiteral("snapshot_hash")))
        ensureCurrentNoteRevisionSchema(database, columns);
    else
        migrateNoteRevisionBlobs(database);
}

// Returns one row, or none when the revision does not exist or belongs to another note.
std::vector<SqlRow> readExpandedNoteRevision(SqlConnection &database, const QString &noteId,
                                             const QString &revisionId)
{
    // Joins the tables itself instead of using the view, because the view leaves out the hashes
    // needed to verify the texts.
    const std::vector<SqlRow> rows = database.query(
        QStringLiteral("SELECT r.id, r.document_id, r.source_revision, r.snapshot_hash AS revision_snapshot_hash, "
                       "r.wire_payload_hash AS revision_wire_payload_hash, snapshots.snapshot_json AS snapshot_json, "
                       "wires.snapshot_json AS wire_payload_json, r.reason, r.created_at "
                       "FROM local_note_revisions AS r "
                       "LEFT JOIN local_document_snapshot_blobs AS snapshots ON snapshots.hash = r.snapshot_hash "
                       "LEFT JOIN local_document_snapshot_blobs AS wires ON wires.hash = r.wire_payload_hash "
                       "WHERE r.id = ? AND r.document_id = ? LIMIT 1"),
        {revisionId, noteId});
    if (rows.empty())
        return {};
    const SqlRow &row = rows.front();
    // Throws when a blob is missing or does not hash to its reference, so a damaged text is not
    // returned.
    verifyRevisionBlobs(row, QStringLiteral("revision_snapshot_hash"), QStringLiteral("revision_wire_payload_hash"));
    // The hash columns served only the check. The caller gets the view's columns without
    // source_rowid.
    SqlRow expanded;
    for (const char *column : {"id", "document_id", "source_revision", "snapshot_json", "wire_payload_json", "reason",
                               "created_at"})
        expanded.set(QString::fromLatin1(column), row.value(QString::fromLatin1(column)));
    return {expanded};
}

} // namespace orvel
