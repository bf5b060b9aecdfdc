/*
 * Checks the local tables that keep document drafts, revisions and sync conflicts, and the move of
 * their snapshot texts into a shared blob table. Revisions and conflicts first hold the snapshot
 * inline; migrateDocumentSnapshotBlobs replaces that text with the SHA-256 of a row in the blob
 * table. storeDocumentSnapshotBlob writes such rows, and readDocumentSyncConflictRows brings the
 * text back after checking it against its hash. Order matters throughout: the insert helpers write
 * the inline columns, so they work only before the migration, and the migration needs the conflict
 * table once a revision table exists.
 */
#include "bare_schema_database.h"

#include "core/database/schema/document_recovery_schema.h"
#include "core/database/schema/document_snapshot_blobs.h"
#include "core/utils/json.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

// Raised when storing a blob and also by the migration, which refuses blank snapshots with the
// same message.
const QString kBlobMismatch = QStringLiteral("Belge kurtarma blobu içerik özetiyle eşleşmiyor; yazma durduruldu.");
// Raised when reading conflicts, both for an altered blob and for a missing one.
const QString kConflictBlobInvalid = QStringLiteral("Belge çakışma kurtarma blobu doğrulanamadı.");

// There is no SetUp, because several tests depend on which tables are absent. Each test creates
// what it needs in its own fresh database.
class DocumentRecoverySchema : public ::testing::Test {
protected:
    // On a fresh database this gives the layout with inline snapshots. On a migrated one it must
    // change nothing, which a test below checks.
    void createAll()
    {
        createDocumentRecoveryTables(db.db());
        createDocumentSyncConflictTable(db.db());
        createDocumentSnapshotBlobTable(db.db());
    }

    // The rowid is given explicitly because id is a text of its own; this lets the migration test
    // leave gaps and see whether they survive. It works only while revisions still have the
    // snapshot_json column.
    void insertRevision(qint64 rowid, const QString &id, const QString &snapshot)
    {
        db.run(QStringLiteral("INSERT INTO local_document_revisions(rowid, id, owner_kind, owner_sync_id, "
                              "owner_created_at, database_scope, account_scope, reason, snapshot_json, fingerprint, "
                              "created_at) VALUES (?, ?, 'idea', 'idea-1', 't0', 'scope', '', 'save', ?, 'f', 't1')"),
               {rowid, id, snapshot});
    }

    // The snapshot is an SqlValue so that a conflict can be stored without one, as null. Like
    // insertRevision, it needs the layout before the migration.
    void insertConflict(qint64 id, const QString &key, const SqlValue &snapshot)
    {
        db.run(QStringLiteral("INSERT INTO local_document_sync_conflicts(id, record_key, owner_sync_id, "
                              "database_scope, account_scope, title, local_snapshot_json, remote_change_json, "
                              "fingerprint, created_at) VALUES (?, ?, 'idea-1', 'scope', 'acc', 'Başlık', ?, '{}', "
                              "'f', 't')"),
               {id, key, snapshot});
    }

    BareSchemaDatabase db;
};

TEST_F(DocumentRecoverySchema, CreatesTablesWithTheirColumnsAndIndexes)
{
    createAll();
    EXPECT_EQ(db.columns(QStringLiteral("local_document_recovery_scope")),
              names({"id", "scope_id"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_document_drafts")),
              names({"session_id", "owner_kind", "owner_sync_id", "owner_created_at", "database_scope",
                           "account_scope", "base_json", "draft_json", "draft_sequence", "saved_sequence",
                           "created_at", "updated_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_document_revisions")),
              names({"id", "owner_kind", "owner_sync_id", "owner_created_at", "database_scope", "account_scope",
                           "reason", "snapshot_json", "fingerprint", "created_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_document_sync_conflicts")),
              names({"id", "record_key", "owner_sync_id", "owner_created_at", "database_scope", "account_scope",
                           "title", "local_snapshot_json", "local_intents_json", "remote_change_json", "fingerprint",
                           "created_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_document_snapshot_blobs")), names({"hash", "snapshot_json"}));
    // SQLite searches an index from its first column on, so the order is part of the rule:
    // database_scope leads in all three, and the time or id used for ordering comes last.
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_local_document_drafts_owner")),
              names({"database_scope", "owner_kind", "owner_sync_id", "updated_at"}));
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_local_document_revisions_owner")),
              names({"database_scope", "owner_kind", "owner_sync_id", "created_at"}));
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_local_document_sync_conflicts_owner")),
              names({"database_scope", "owner_sync_id", "id"}));

    // Creating the tables also fills in the scope row with id 1. Only the form of its value is
    // checked here, 32 lower-case hex digits.
    const QString scope = db.value(QStringLiteral("SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"))
                              .toText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(scope).hasMatch()) << scope.toStdString();

}

TEST_F(DocumentRecoverySchema, DraftsRefuseASavedSequenceAheadOfTheDraft)
{
    createAll();
    const QString insert = QStringLiteral(
        "INSERT INTO local_document_drafts(session_id, owner_kind, owner_sync_id, owner_created_at, database_scope, "
        "account_scope, base_json, draft_sequence, saved_sequence, created_at, updated_at) "
        "VALUES (?, 'idea', 'o', 't', 'd', 'a', '{}', ?, ?, 't', 't')");
    // Equal numbers are the limit: 2 drafted and 2 saved passes, while 1 drafted and 2 saved would
    // claim a save of a draft that was never made.
    EXPECT_NO_THROW(db.run(insert, {QStringLiteral("ok"), 2, 2}));
    EXPECT_THROW(db.run(insert, {QStringLiteral("ahead"), 1, 2}), SqliteError);
    EXPECT_THROW(db.run(insert, {QStringLiteral("negative"), -1, 0}), SqliteError);
}

TEST_F(DocumentRecoverySchema, RunningTheStepsAgainKeepsTheSchemaAndTheScope)
{
    createAll();
    const QStringList before = db.master();
    const SqlValue scope = db.value(QStringLiteral("SELECT scope_id FROM local_document_recovery_scope"));
    // Repeats the creation steps on the old layout before migrating, so the migration runs on
    // tables that have been through them twice.
    createAll();
    migrateDocumentSnapshotBlobs(db.db());
    const QStringList migrated = db.master();
    // On the migrated layout the creation steps must not bring the inline columns back, and a
    // second migration must find nothing to do.
    createAll();
    migrateDocumentSnapshotBlobs(db.db());
    EXPECT_EQ(db.master(), migrated);
    // Shows that the first migration really changed the schema. Without this, a migration that did
    // nothing would pass the comparison above.
    EXPECT_NE(before, migrated);
    // The scope id has to survive every repeat, since a new value would no longer match the
    // database_scope stored in existing rows.
    EXPECT_EQ(db.value(QStringLiteral("SELECT scope_id FROM local_document_recovery_scope")), scope);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_recovery_scope")), 1);
}

TEST_F(DocumentRecoverySchema, StoresEachExactTextOnceUnderItsDigest)
{
    createDocumentSnapshotBlobTable(db.db());
    const QString text = QStringLiteral("{\"title\":\"Çalışma\"}");
    const QString hash = storeDocumentSnapshotBlob(db.db(), text);
    // The digest is taken over the UTF-8 bytes of the text, and its 32 bytes make 64 hex digits.
    EXPECT_EQ(hash, sha256Hex(text.toUtf8()));
    EXPECT_EQ(hash.size(), 64);
    // Storing the same text again returns the same hash and adds no row, so callers need not check
    // first.
    EXPECT_EQ(storeDocumentSnapshotBlob(db.db(), text), hash);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 1);

    // This is the same JSON with one space more. It gets its own blob, because the text is hashed
    // exactly as given and not normalised.
    const QString spaced = QStringLiteral("{\"title\": \"Çalışma\"}");
    EXPECT_NE(storeDocumentSnapshotBlob(db.db(), spaced), hash);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 2);

    // Given as UTF-8, a text is the same blob: the same digest, the same row, stored as text.
    const QString wide = QStringLiteral(u"{\"title\":\"Çalışma ☕ 😀\"}");
    // Here the UTF-8 form is stored first and the QString second; two lines on, text takes the
    // opposite order. Either form must find the row that the other one wrote.
    const QString wideHash = storeDocumentSnapshotBlob(db.db(), wide.toUtf8());
    EXPECT_EQ(wideHash, sha256Hex(wide.toUtf8()));
    EXPECT_EQ(storeDocumentSnapshotBlob(db.db(), wide), wideHash);
    EXPECT_EQ(storeDocumentSnapshotBlob(db.db(), text.toUtf8()), hash);
    // Three rows: text, its spaced variant and wide. The repeated stores added none.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 3);
    // typeof would report blob if the bytes had been bound as binary, and comparisons with text
    // would then fail even for equal content. The emoji checks characters that need a surrogate
    // pair in UTF-16.
    EXPECT_EQ(db.value(QStringLiteral("SELECT typeof(snapshot_json) || ':' || snapshot_json FROM "
                                      "local_document_snapshot_blobs WHERE hash = ?"),
                       {wideHash}),
              SqlValue(QStringLiteral("text:") + wide));
}

TEST_F(DocumentRecoverySchema, RefusesBlankTextsAndBlobsAlteredOutsideTheProgram)
{
    createDocumentSnapshotBlobTable(db.db());
    EXPECT_EQ(errorMessage([&] { storeDocumentSnapshotBlob(db.db(), QStringLiteral("   ")); }), kBlobMismatch);
    EXPECT_EQ(errorMessage([&] { storeDocumentSnapshotBlob(db.db(), QByteArray("   ")); }), kBlobMismatch);
    // The file keeps no unpaired surrogate, so a text holding one never reads back as given.
    const QString unpaired = QStringLiteral("{\"a\":\"") + QChar(0xd800) + QStringLiteral("\"}");
    EXPECT_EQ(errorMessage([&] { storeDocumentSnapshotBlob(db.db(), unpaired); }), kBlobMismatch);
    // None of the three refused stores may leave a row behind.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 0);

    const QString text = QStringLiteral("{\"a\":1}");
    const QString hash = storeDocumentSnapshotBlob(db.db(), text);
    // The row keeps the hash of {"a":1} but now holds {"a":2}.
    db.run(QStringLiteral("UPDATE local_document_snapshot_blobs SET snapshot_json = '{\"a\":2}'"));
    // The hash is already present, so the store adds nothing; it must still compare the stored
    // text, or it would return a hash that leads to different content.
    EXPECT_EQ(errorMessage([&] { storeDocumentSnapshotBlob(db.db(), text); }), kBlobMismatch);
    EXPECT_EQ(errorMessage([&] { storeDocumentSnapshotBlob(db.db(), text.toUtf8()); }), kBlobMismatch);
    // A refused store does not repair the row: the altered text stays as it was found.
    EXPECT_EQ(db.value(QStringLiteral("SELECT snapshot_json FROM local_document_snapshot_blobs WHERE hash = ?"), {hash}),
              SqlValue(QStringLiteral("{\"a\":2}")));
}

TEST_F(DocumentRecoverySchema, ReadsConflictRowsWithTheirVerifiedSnapshot)
{
    createAll();
    // Needed even though the tables are empty, because the insert below uses local_snapshot_hash,
    // which the migration brings in.
    migrateDocumentSnapshotBlobs(db.db());
    const QString snapshot = QStringLiteral("{\"blocks\":[]}");
    const QString hash = storeDocumentSnapshotBlob(db.db(), snapshot);
    const QString insert = QStringLiteral(
        "INSERT INTO local_document_sync_conflicts(record_key, owner_sync_id, database_scope, account_scope, title, "
        "local_snapshot_hash, remote_change_json, fingerprint, created_at) VALUES (?, 'o', 'scope', 'a', 't', ?, "
        "'{}', 'f', 'now')");
    // The ids are assigned by SQLite: this row becomes 1 and the next one 2, which the lookup by
    // c.id below relies on.
    db.run(insert, {QStringLiteral("with"), hash});
    db.run(insert, {QStringLiteral("without"), SqlValue()});

    // The condition is SQL text put into the query, where c stands for the conflict table; its
    // values are bound separately, in the order of the question marks.
    const auto rows = readDocumentSyncConflictRows(db.db(), QStringLiteral("c.record_key = ?"), {QStringLiteral("with")});
    ASSERT_EQ(rows.size(), 1u);
    // The migrated table has no local_snapshot_json column any more. The reader supplies the text
    // under the old name, taken from the blob.
    EXPECT_EQ(rows.front().text(QStringLiteral("local_snapshot_json")), snapshot);
    EXPECT_EQ(rows.front().text(QStringLiteral("local_snapshot_hash")), hash);
    EXPECT_TRUE(rows.front().contains(QStringLiteral("local_intents_json")));

    const auto bare = readDocumentSyncConflictRows(db.db(), QStringLiteral("c.id = ? AND c.database_scope = ?"),
                                                   {2, QStringLiteral("scope")});
    ASSERT_EQ(bare.size(), 1u);
    // A conflict without a hash is a valid row and reads as a null snapshot, not as an error.
    EXPECT_TRUE(bare.front().value(QStringLiteral("local_snapshot_json")).isNull());
    EXPECT_TRUE(readDocumentSyncConflictRows(db.db(), QStringLiteral("c.record_key = ?"), {QStringLiteral("none")})
                    .empty());

    // Changes the text but not the hash, so the reader has to compute the digest again to notice.
    db.run(QStringLiteral("UPDATE local_document_snapshot_blobs SET snapshot_json = '{\"blocks\":[1]}'"));
    EXPECT_EQ(errorMessage([&] {
                  readDocumentSyncConflictRows(db.db(), QStringLiteral("c.record_key = ?"), {QStringLiteral("with")});
              }),
              kConflictBlobInvalid);
    // With foreign keys on, the conflict that refers to the blob would block the delete. Turning
    // them off leaves a hash that leads nowhere, which must be reported and not read like the null
    // case above.
    db.run(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db.run(QStringLiteral("DELETE FROM local_document_snapshot_blobs"));
    EXPECT_EQ(errorMessage([&] {
                  readDocumentSyncConflictRows(db.db(), QStringLiteral("c.record_key = ?"), {QStringLiteral("with")});
              }),
              kConflictBlobInvalid);
}

TEST_F(DocumentRecoverySchema, MigrationMovesSnapshotsIntoBlobsKeepingRowidsAndIds)
{
    // The blob table is left out on purpose, so the migration has to create it itself.
    createDocumentRecoveryTables(db.db());
    createDocumentSyncConflictTable(db.db());
    insertRevision(1, QStringLiteral("r1"), QStringLiteral("{\"v\":1}"));
    insertRevision(2, QStringLiteral("r2"), QStringLiteral("{\"v\":2}"));
    // Has the same text as r1, so both must end up with the same hash. The jump from rowid 2 to 5
    // shows whether rows are renumbered.
    insertRevision(5, QStringLiteral("r5"), QStringLiteral("{\"v\":1}"));
    insertConflict(3, QStringLiteral("k3"), QStringLiteral("{\"local\":3}"));
    insertConflict(7, QStringLiteral("k7"), SqlValue());
    // Inserted only to be deleted: it raises the id counter to 9, while the highest remaining id
    // is 7.
    insertConflict(9, QStringLiteral("k9"), QStringLiteral("{\"v\":2}"));
    db.run(QStringLiteral("DELETE FROM local_document_sync_conflicts WHERE id = 9"));

    migrateDocumentSnapshotBlobs(db.db());

    EXPECT_EQ(db.columns(QStringLiteral("local_document_revisions")),
              names({"id", "owner_kind", "owner_sync_id", "owner_created_at", "database_scope", "account_scope",
                           "reason", "snapshot_hash", "fingerprint", "created_at"}));
    EXPECT_TRUE(db.columns(QStringLiteral("local_document_sync_conflicts")).contains(QStringLiteral("local_snapshot_hash")));
    EXPECT_FALSE(db.columns(QStringLiteral("local_document_sync_conflicts")).contains(QStringLiteral("local_snapshot_json")));
    EXPECT_TRUE(db.exists(QStringLiteral("index"), QStringLiteral("idx_local_document_revisions_owner")));
    EXPECT_TRUE(db.exists(QStringLiteral("index"), QStringLiteral("idx_local_document_sync_conflicts_owner")));
    // A table of this name must not remain once the migration is done.
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("local_document_revisions_v89")));

    // Reads each revision's text back through its hash, so a wrong or missing link shows up as a
    // wrong text or a missing row.
    const auto revisions = db.db().query(QStringLiteral(
        "SELECT r.rowid AS r, r.id, b.snapshot_json FROM local_document_revisions AS r "
        "JOIN local_document_snapshot_blobs AS b ON b.hash = r.snapshot_hash ORDER BY r.rowid"));
    ASSERT_EQ(revisions.size(), 3u);
    const std::vector<std::tuple<qint64, const char *, const char *>> expected = {
        {1, "r1", "{\"v\":1}"}, {2, "r2", "{\"v\":2}"}, {5, "r5", "{\"v\":1}"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(revisions[i].integer(QStringLiteral("r")), std::get<0>(expected[i]));
        EXPECT_EQ(revisions[i].text(QStringLiteral("id")), QString::fromUtf8(std::get<1>(expected[i])));
        EXPECT_EQ(revisions[i].text(QStringLiteral("snapshot_json")), QString::fromUtf8(std::get<2>(expected[i])));
    }
    // Two identical texts share one blob: {"v":1}, {"v":2}, {"local":3}.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_snapshot_blobs")), 3);

    const auto conflicts = db.db().query(
        QStringLiteral("SELECT id, local_snapshot_hash FROM local_document_sync_conflicts ORDER BY id"));
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].integer(QStringLiteral("id")), 3);
    EXPECT_EQ(conflicts[0].text(QStringLiteral("local_snapshot_hash")), sha256Hex(QByteArray("{\"local\":3}")));
    EXPECT_EQ(conflicts[1].integer(QStringLiteral("id")), 7);
    // A conflict that had no snapshot keeps a null hash and gets no blob.
    EXPECT_TRUE(conflicts[1].value(QStringLiteral("local_snapshot_hash")).isNull());

    db.run(QStringLiteral("INSERT INTO local_document_sync_conflicts(record_key, owner_sync_id, database_scope, "
                          "account_scope, title, remote_change_json, fingerprint, created_at) "
                          "VALUES ('new', 'o', 's', 'a', 't', '{}', 'f', 't')"));
    // The next id is 10 and not 8, so the counter is carried over along with the rows, and the id
    // of a deleted conflict is not given out again.
    EXPECT_EQ(db.db().lastInsertRowId(), 10);

    const QStringList master = db.master();
    // A second run must leave both the schema and the rows alone.
    migrateDocumentSnapshotBlobs(db.db());
    EXPECT_EQ(db.master(), master);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM local_document_revisions")), 3);
}

TEST_F(DocumentRecoverySchema, MigrationRefusesOldRevisionsWithoutConflictTableAndBlankSnapshots)
{
    createDocumentRecoveryTables(db.db());
    // Revisions exist without the conflict table, and the migration stops with its own message
    // even though there are no rows to move.
    EXPECT_EQ(errorMessage([&] { migrateDocumentSnapshotBlobs(db.db()); }),
              QStringLiteral("Belge çakışma tablosu bulunamadı; geçiş durduruldu."));

    // With the table in place the migration gets past that check and reaches the blank snapshot,
    // which it refuses just as a direct store does.
    createDocumentSyncConflictTable(db.db());
    insertRevision(1, QStringLiteral("blank"), QStringLiteral("   "));
    EXPECT_EQ(errorMessage([&] { migrateDocumentSnapshotBlobs(db.db()); }), kBlobMismatch);
}

TEST_F(DocumentRecoverySchema, MigrationWithoutRevisionTableOnlyCreatesTheBlobTable)
{
    // Without a revision table there is nothing to convert, so the missing conflict table is no
    // error here, unlike in the test above.
    migrateDocumentSnapshotBlobs(db.db());
    EXPECT_EQ(db.master().size(), 2); // the blob table and its primary key index
    EXPECT_TRUE(db.exists(QStringLiteral("table"), QStringLiteral("local_document_snapshot_blobs")));
}

} // namespace
} // namespace orvel
