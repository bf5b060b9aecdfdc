/*
 * Checks the move of note revisions from inline JSON to hashes that point into a shared table of
 * snapshot blobs. Most tests start from the first form of the table, add revisions and convert
 * them, then damage one part of the result and run the migration again. That second run either
 * repairs the part, leaves it alone or stops with a specific message, and the tests fix which of
 * these applies. The expanded view and the single-revision read are the two ways back from hashes
 * to JSON text.
 */
#include "bare_schema_database.h"

#include "core/database/schema/document_recovery_schema.h"
#include "core/database/schema/note_revision_blob_schema.h"
#include "core/database/schema/notes_schema.h"
#include "core/utils/json.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

class NoteRevisionBlobs : public ::testing::Test {
protected:
    // Starts each test with the first form, in which a revision carries its JSON in its own row.
    // The migration is left to the tests, so they can add rows before it.
    void SetUp() override { createNotesTables(db.db()); }

    // Works only on the first form, because it names the JSON columns that conversion replaces
    // with hashes. The rowid is given by hand so that tests can leave gaps, and it also serves as
    // the source revision.
    void addRevision(qint64 rowid, const QString &id, const QString &snapshot, const SqlValue &wire)
    {
        db.run(QStringLiteral("INSERT INTO local_note_revisions(rowid, id, document_id, source_revision, snapshot_json, "
                              "wire_payload_json, reason, created_at) VALUES (?, ?, 'note-1', ?, ?, ?, 'edit', 't')"),
               {rowid, id, rowid, snapshot, wire});
    }

    // A converted table with two revisions, the second with a wire payload.
    void convertTwo()
    {
        // Leaves three blobs, since the two snapshots and the one wire payload all differ. The
        // migration is called directly here and not through migrate(), so an unexpected error ends
        // the test at once.
        addRevision(1, QStringLiteral("r1"), QStringLiteral("{\"s\":1}"), SqlValue());
        addRevision(2, QStringLiteral("r2"), QStringLiteral("{\"s\":2}"), QStringLiteral("{\"w\":2}"));
        migrateNoteRevisionBlobs(db.db());
    }

    // Returns the error text of a run, or "<no error>" when nothing was thrown, so success and
    // refusal are checked by the same comparison.
    QString migrate()
    {
        return errorMessage([&] { migrateNoteRevisionBlobs(db.db()); });
    }

    BareSchemaDatabase db;
};

TEST_F(NoteRevisionBlobs, ConvertsTheFirstFormRowByRowKeepingRowidsAndIds)
{
    // The rowids 3, 7 and 9 have gaps, so a conversion that renumbers the rows would be noticed.
    // The first two revisions share one snapshot text.
    addRevision(3, QStringLiteral("r3"), QStringLiteral("{\"s\":\"aynı\"}"), QStringLiteral("{\"w\":1}"));
    addRevision(7, QStringLiteral("r7"), QStringLiteral("{\"s\":\"aynı\"}"), SqlValue());
    addRevision(9, QStringLiteral("r9"), QStringLiteral("{\"s\":\"başka\"}"), SqlValue());

    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));

    EXPECT_EQ(db.columns(QStringLiteral("local_note_revisions")),
              names({"id", "document_id", "source_revision", "snapshot_hash", "wire_payload_hash", "reason",
                     "created_at"}));
    const auto rows = db.db().query(QStringLiteral(
        "SELECT source_rowid, id, snapshot_json, wire_payload_json FROM local_note_revisions_expanded "
        "ORDER BY source_rowid"));
    // An assertion that ends the test, because the loop below indexes both lists by position.
    ASSERT_EQ(rows.size(), 3u);
    const std::tuple<qint64, const char *, const char *, const char *> expected[] = {
        {3, "r3", "{\"s\":\"aynı\"}", "{\"w\":1}"},
        {7, "r7", "{\"s\":\"aynı\"}", nullptr},
        {9, "r9", "{\"s\":\"başka\"}", nullptr},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &[rowid, id, snapshot, wire] = expected[i];
        EXPECT_EQ(rows[i].integer(QStringLiteral("source_rowid")), rowid);
        EXPECT_EQ(rows[i].text(QStringLiteral("id")), QString::fromUtf8(id));
        EXPECT_EQ(rows[i].text(QStringLiteral("snapshot_json")), QString::fromUtf8(snapshot));
        // An absent wire payload has to come back as NULL; an empty text would not pass.
        EXPECT_EQ(rows[i].optionalText(QStringLiteral("wire_payload_json")),
                  wire ? std::optional(QString::fromUtf8(wire)) : std::nullopt);
    }
    // Four JSON texts were written but only three are stored: the snapshot shared by r3 and r7
    // counts once, next to that of r9 and the wire payload of r3.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 3);
    EXPECT_TRUE(db.value(QStringLiteral("SELECT wire_payload_hash FROM local_note_revisions WHERE id = 'r7'")).isNull());
    // The descending order is part of the check, as a later test shows that an index without it is
    // refused.
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_local_note_revisions_document")),
              names({"document_id", "source_revision DESC", "id DESC"}));
    // The conversion must not leave its temporary table behind; a leftover would have to be judged
    // by the next run.
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("local_note_revisions_v90")));
}

TEST_F(NoteRevisionBlobs, LeavesAConvertedTableUnchanged)
{
    convertTwo();
    const QStringList master = db.master();
    // Joins rowids and hashes into one value. The coalesce is needed because || with NULL gives
    // NULL, and group_concat would then silently skip the revision without a wire payload.
    const SqlValue hashes = db.value(QStringLiteral("SELECT group_concat(rowid || snapshot_hash || "
                                                    "coalesce(wire_payload_hash, '-'), ',') FROM local_note_revisions"));
    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));
    // Creating the view is tried on its own as well, and must leave the existing one as it is.
    ensureNoteRevisionExpandedView(db.db());
    EXPECT_EQ(db.master(), master);
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(rowid || snapshot_hash || coalesce(wire_payload_hash, '-'), "
                                      "',') FROM local_note_revisions")),
              hashes);
}

TEST_F(NoteRevisionBlobs, ANewDatabaseConvertsTheEmptyFirstForm)
{
    // With no rows to copy, the conversion still has to produce the view and the index.
    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));
    EXPECT_TRUE(db.exists(QStringLiteral("view"), QStringLiteral("local_note_revisions_expanded")));
    EXPECT_TRUE(db.exists(QStringLiteral("index"), QStringLiteral("idx_local_note_revisions_document")));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_note_revisions")), 0);
}

TEST(NoteRevisionBlobStates, RefusesMissingAndUnsupportedRevisionTables)
{
    struct Case {
        const char *setup;
        const char *message;
    };
    // Each setup is a state the migration cannot interpret, paired with its own message: no table,
    // only the temporary table, unknown columns, hash and JSON columns mixed, a view under the
    // temporary name, and hash columns declared without references. The last one has no revision
    // table either, yet the blob table is reported, so that check comes before the one for a
    // missing table.
    const Case cases[] = {
        {"", "Not sürüm tablosu bulunamadı; geçiş durduruldu."},
        {"CREATE TABLE local_note_revisions_v90 (id TEXT)",
         "Not sürüm geçici tablosu kaldı ancak asıl tablo yok; geçiş güvenle tamamlanamıyor."},
        {"CREATE TABLE local_note_revisions (id TEXT PRIMARY KEY, document_id TEXT NOT NULL, snapshot_json TEXT)",
         "Not sürüm kaynak şeması desteklenmiyor."},
        {"CREATE TABLE local_note_revisions (id TEXT, snapshot_hash TEXT, snapshot_json TEXT)",
         "Not sürüm blob şeması tutarsız."},
        {"CREATE TABLE local_note_revisions (id TEXT, snapshot_json TEXT, wire_payload_json TEXT);"
         "CREATE VIEW local_note_revisions_v90 AS SELECT 1",
         "Not sürüm geçici nesnesi tablo değil."},
        {"CREATE TABLE local_note_revisions (id TEXT PRIMARY KEY, document_id TEXT NOT NULL, "
         "source_revision INTEGER NOT NULL, snapshot_hash TEXT NOT NULL, wire_payload_hash TEXT, "
         "reason TEXT NOT NULL, created_at TEXT NOT NULL)",
         "Not sürüm blob referansları eksik; geçiş güvenle onarılamıyor."},
        {"CREATE TABLE local_document_snapshot_blobs (hash INTEGER PRIMARY KEY, snapshot_json TEXT)",
         "Not sürüm blob tablosu tutarsız; geçiş durduruldu."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        BareSchemaDatabase db;
        // The first case has an empty setup and runs against a database without any tables.
        if (*c.setup)
            db.db().executeScript(QString::fromUtf8(c.setup));
        // The whole message is compared, so a case that is refused for a different reason fails
        // too.
        EXPECT_EQ(errorMessage([&] { migrateNoteRevisionBlobs(db.db()); }), QString::fromUtf8(c.message));
    }
}

TEST_F(NoteRevisionBlobs, RefusesAMissingBlobAndABrokenIndexOrView)
{
    // One converted database goes through all the damage below. Each fault is put right before the
    // next is made, because a run stops at the first one it meets.
    convertTwo();
    db.run(QStringLiteral("DROP INDEX idx_local_note_revisions_document"));
    // Same columns in the same order, but ascending. The index is refused and not rebuilt, whereas
    // a missing one is created again further down.
    db.run(QStringLiteral("CREATE INDEX idx_local_note_revisions_document "
                          "ON local_note_revisions(document_id, source_revision, id)"));
    EXPECT_EQ(migrate(), QStringLiteral("Not sürüm sıralama indeksi tutarsız."));
    db.run(QStringLiteral("DROP INDEX idx_local_note_revisions_document"));
    // The name is right but the index belongs to the blob table, which has a message of its own.
    db.run(QStringLiteral("CREATE INDEX idx_local_note_revisions_document ON local_document_snapshot_blobs(hash)"));
    EXPECT_EQ(migrate(), QStringLiteral("Not sürüm sıralama indeksi yanlış tabloya bağlı."));
    db.run(QStringLiteral("DROP INDEX idx_local_note_revisions_document"));
    EXPECT_EQ(migrate(), QStringLiteral("<no error>")); // a missing index is made again
    EXPECT_TRUE(db.exists(QStringLiteral("index"), QStringLiteral("idx_local_note_revisions_document")));

    db.run(QStringLiteral("DROP VIEW local_note_revisions_expanded"));
    // A view with other contents is refused like the index, so a run does not overwrite a
    // definition it does not recognise.
    db.run(QStringLiteral("CREATE VIEW local_note_revisions_expanded AS SELECT id FROM local_note_revisions"));
    EXPECT_EQ(migrate(), QStringLiteral("Not sürüm genişletilmiş görünümü tutarsız."));
    db.run(QStringLiteral("DROP VIEW local_note_revisions_expanded"));
    // The expected definition written in lower case and with extra spaces, to show that the
    // comparison ignores both.
    db.run(QStringLiteral(
        "create   view local_note_revisions_expanded as select r.rowid as source_rowid, r.id, r.document_id, "
        "r.source_revision, snapshots.snapshot_json as snapshot_json, wires.snapshot_json as wire_payload_json, "
        "r.reason, r.created_at from local_note_revisions as r left join local_document_snapshot_blobs as snapshots "
        "on snapshots.hash = r.snapshot_hash left join local_document_snapshot_blobs as wires "
        "on wires.hash = r.wire_payload_hash"));
    EXPECT_EQ(migrate(), QStringLiteral("<no error>")); // other white space and case pass

    // Enforcement is switched off so that a blob still referenced by r1 can be deleted; otherwise
    // the reference could block the delete.
    db.run(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.run(QStringLiteral("DELETE FROM local_document_snapshot_blobs WHERE snapshot_json = '{\"s\":1}'"));
    EXPECT_EQ(migrate(), QStringLiteral("Not sürümü blob referansı eksik; geçiş güvenle onarılamıyor."));
}

TEST_F(NoteRevisionBlobs, GivesBackADroppedWireColumn)
{
    convertTwo();
    // The view has to go first, since SQLite refuses to drop a column that a view still uses.
    db.run(QStringLiteral("DROP VIEW local_note_revisions_expanded"));
    db.run(QStringLiteral("ALTER TABLE local_note_revisions DROP COLUMN wire_payload_hash"));
    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));
    // Only the column's return is checked. The old reference of r2 went with the dropped column.
    EXPECT_TRUE(db.columns(QStringLiteral("local_note_revisions")).contains(QStringLiteral("wire_payload_hash")));
    EXPECT_TRUE(db.exists(QStringLiteral("view"), QStringLiteral("local_note_revisions_expanded")));
}

TEST_F(NoteRevisionBlobs, DropsAnEquivalentTemporaryTableAndKeepsOneThatDiffers)
{
    convertTwo();
    // The temporary table is built from the real table's own declaration with just the name
    // changed, so at first the two differ in nothing but the name.
    const QString sql =
        db.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'local_note_revisions'")).toText();
    QString temporarySql = sql;
    temporarySql.replace(QStringLiteral("local_note_revisions"), QStringLiteral("local_note_revisions_v90"));
    // The rowid is copied explicitly, because SELECT * leaves it out and SQLite could then assign
    // different ones. The other columns follow in the order of the converted table.
    const auto copy = [&] {
        db.run(temporarySql);
        db.run(QStringLiteral("INSERT INTO local_note_revisions_v90(rowid, id, document_id, source_revision, "
                              "snapshot_hash, wire_payload_hash, reason, created_at) SELECT rowid, * "
                              "FROM local_note_revisions"));
    };

    copy();
    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("local_note_revisions_v90")));

    // The previous run dropped the temporary table, so it is made again before one field is
    // changed.
    copy();
    db.run(QStringLiteral("UPDATE local_note_revisions_v90 SET reason = 'other' WHERE id = 'r2'"));
    EXPECT_EQ(migrate(),
              QStringLiteral("Not sürüm geçici tablosu kanonik tabloyla eşleşmiyor; geçiş güvenle tamamlanamıyor."));
    // When the two tables disagree, neither is thrown away: the temporary one stays and both
    // original revisions are still there.
    EXPECT_TRUE(db.exists(QStringLiteral("table"), QStringLiteral("local_note_revisions_v90")));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_note_revisions")), 2);
}

TEST_F(NoteRevisionBlobs, DropsAnInterruptedTemporaryTableBeforeConverting)
{
    addRevision(1, QStringLiteral("r1"), QStringLiteral("{\"s\":1}"), SqlValue());
    // Here the first form still holds all the data, so the temporary table can be dropped although
    // its columns match nothing. Compare the test above, where the table is already converted and
    // a differing copy is kept.
    db.run(QStringLiteral("CREATE TABLE local_note_revisions_v90 (id TEXT, half TEXT)"));
    db.run(QStringLiteral("INSERT INTO local_note_revisions_v90 VALUES ('r1', 'x')"));
    EXPECT_EQ(migrate(), QStringLiteral("<no error>"));
    // The text comes from the first form and not from the half-written row.
    EXPECT_EQ(db.value(QStringLiteral("SELECT snapshot_json FROM local_note_revisions_expanded WHERE id = 'r1'")),
              SqlValue(QStringLiteral("{\"s\":1}")));
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("local_note_revisions_v90")));
}

TEST_F(NoteRevisionBlobs, ConversionStopsAtABlobAlteredOutsideTheProgram)
{
    convertTwo();
    // The blob keeps its old hash while its text changes, so key and content no longer agree.
    db.run(QStringLiteral("UPDATE local_document_snapshot_blobs SET snapshot_json = '{\"w\":3}' "
                          "WHERE snapshot_json = '{\"w\":2}'"));
    // A first-form table again, whose snapshot text meets the altered blob.
    db.run(QStringLiteral("DROP VIEW local_note_revisions_expanded"));
    // Moves the converted table out of the way so that createNotesTables() can make the first form
    // again. The blob table is not touched and still holds the altered text.
    db.run(QStringLiteral("ALTER TABLE local_note_revisions RENAME TO local_note_revisions_old"));
    createNotesTables(db.db());
    db.run(QStringLiteral("DROP TABLE local_note_revisions_old"));
    // This snapshot hashes to the key of the altered blob, where another text is now stored.
    // Reusing that blob would silently turn {"w":2} into {"w":3}, so the conversion has to stop.
    addRevision(1, QStringLiteral("r1"), QStringLiteral("{\"w\":2}"), QStringLiteral("{\"s\":1}"));
    EXPECT_EQ(migrate(), QStringLiteral("Belge kurtarma blobu içerik özetiyle eşleşmiyor; yazma durduruldu."));
}

TEST_F(NoteRevisionBlobs, ReadsOneRevisionWithItsBlobsOnlyWhenEachHashesToItsReference)
{
    convertTwo();
    // Takes the note as well as the revision, because a revision is only returned for the note it
    // belongs to.
    const auto read = [&](const char *note, const char *revision) {
        return readExpandedNoteRevision(db.db(), QString::fromLatin1(note), QString::fromLatin1(revision));
    };
    const std::vector<SqlRow> rows = read("note-1", "r2");
    ASSERT_EQ(rows.size(), 1u);
    // Column names are collected in result order. The list has no source_rowid, which the expanded
    // view does provide.
    QStringList columns;
    for (const auto &[column, value] : rows.front().entries())
        columns << column;
    EXPECT_EQ(columns, names({"id", "document_id", "source_revision", "snapshot_json", "wire_payload_json", "reason",
                              "created_at"}));
    EXPECT_EQ(rows.front().text(QStringLiteral("snapshot_json")), QStringLiteral("{\"s\":2}"));
    EXPECT_EQ(rows.front().text(QStringLiteral("wire_payload_json")), QStringLiteral("{\"w\":2}"));
    EXPECT_TRUE(read("note-2", "r2").empty()) << "a revision of another note";

    // Only the wire blob of r2 is altered; its snapshot is intact. The message must therefore name
    // both the revision and the kind of blob.
    db.run(QStringLiteral("UPDATE local_document_snapshot_blobs SET snapshot_json = '{\"w\":3}' "
                          "WHERE snapshot_json = '{\"w\":2}'"));
    EXPECT_EQ(errorMessage([&] { read("note-1", "r2"); }), QStringLiteral("Not sürümü r2 wire blobu eksik veya bozuk."));
    // r1 has no wire payload, so its snapshot is the only blob that can fail the check here.
    db.run(QStringLiteral("UPDATE local_document_snapshot_blobs SET snapshot_json = '{\"s\":9}' "
                          "WHERE snapshot_json = '{\"s\":1}'"));
    EXPECT_EQ(errorMessage([&] { read("note-1", "r1"); }),
              QStringLiteral("Not sürümü r1 snapshot blobu eksik veya bozuk."));
}

} // namespace
} // namespace orvel
