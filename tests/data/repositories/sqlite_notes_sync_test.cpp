/*
 * Checks how states arriving from sync are written into the local note tables, for documents,
 * folders and links. The adapters are static functions that work on a given connection, so each
 * call runs through a helper that opens a transaction and commits it; wire objects are built from
 * JSON and so pass through the same parsing as received ones. The tests hold to two rules:
 * applying or deleting the same thing twice changes nothing the second time, and local content is
 * kept as a revision before a remote state replaces or removes it.
 */
#include "data/repositories/notes_store_fixture.h"
#include "data/repositories/sqlite_note_links_sync.h"
#include "data/repositories/sqlite_notes_sync.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class NotesSyncAdapterTest : public testing::NotesStoreTest {
protected:
    // Runs `apply` as the sync apply store does: in a transaction of its own.
    void applied(const std::function<void(SqlConnection &)> &apply)
    {
        // The commit comes last, so an exception from `apply` leaves before it. The refusal tests
        // count on the tables then being as they were.
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection, SqlTransactionMode::immediate);
            apply(connection);
            transaction.commit();
        });
    }
    // The creation time is a parameter because the adapter compares it with the stored one: a wire
    // meant to update a local note has to carry that note's own creation time. The update time is
    // fixed, as no test varies it.
    static NoteDocumentWire documentWire(const QString &id, const QString &title, const TextDocumentContent &body,
                                         const Instant &createdAt, const std::optional<QString> &folderId = {})
    {
        Json map = Json::object();
        map["payload_version"] = 1;
        map["sync_id"] = jsonString(id);
        map["title"] = jsonString(title);
        // A note outside any folder has the key with a null value; the key itself is not left out.
        map["folder_sync_id"] = folderId ? Json(jsonString(*folderId)) : Json(nullptr);
        map["created_at"] = jsonString(noteStoredTime(createdAt));
        map["updated_at"] = "2024-05-01T08:00:00.000Z";
        map["trashed_at"] = nullptr;
        map["content"] = body.toJson();
        return NoteDocumentWire::fromJson(map);
    }
    static NoteFolderWire folderWire(const QString &id, const QString &createdAt, bool trashed = false)
    {
        Json map = Json::object();
        map["payload_version"] = 1;
        map["sync_id"] = jsonString(id);
        map["name"] = "Uzak";
        map["parent_sync_id"] = nullptr;
        map["created_at"] = jsonString(createdAt);
        map["updated_at"] = "2024-05-01T08:00:00.000Z";
        map["trashed_at"] = trashed ? Json("2024-04-30T08:00:00.000Z") : Json(nullptr);
        return NoteFolderWire::fromJson(map);
    }
    // Entries read like "beforeEdit@1", the reason and the revision number of the state that was
    // kept. Sorting by rowid gives the order of insertion, which does not depend on the times.
    QStringList reasons(const QString &noteId)
    {
        QStringList listed;
        for (const SqlRow &row : db.query(u"SELECT reason || '@' || source_revision AS r FROM local_note_revisions "
                                          "WHERE document_id = ? ORDER BY rowid"_s,
                                          {noteId}))
            listed << row.text(u"r"_s);
        return listed;
    }
    qint64 revisionOf(const QString &noteId)
    {
        return db.value(u"SELECT revision FROM note_documents WHERE id = ?"_s, {noteId}).toInteger();
    }
};

TEST_F(NotesSyncAdapterTest, TheSameDocumentTwiceWritesOnceAndANewOneStartsAtRevisionOne)
{
    const QString id = u"7b0f0c1e-0000-4000-8000-000000000001"_s;
    const NoteDocumentWire wire = documentWire(id, u"Uzak not"_s, numbered(u"r"_s, 2), Instant::utc(2024, 4, 1));
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::applyDocument(c, wire); });
    // The wire carries no revision number; it is counted locally. A first apply therefore starts
    // at 1, and as there was no earlier state, no revision is kept.
    EXPECT_EQ(revisionOf(id), 1);
    EXPECT_TRUE(reasons(id).isEmpty());
    const NoteDocument stored = store.open(binding, id);
    // The note is read back through the store and turned into a wire again. Equal text means that
    // no field was lost or changed on the way through the tables.
    EXPECT_EQ(writeJson(SqliteNotesSyncAdapter::documentWire(stored).toJson()), writeJson(wire.toJson()));

    const QStringList before = noteTables();
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::applyDocument(c, wire); });
    // Comparing the whole tables also proves that the second apply neither raised the revision nor
    // added one to the history.
    EXPECT_EQ(noteTables(), before);
}

TEST_F(NotesSyncAdapterTest, ARemoteStateOverALocalOneKeepsTheLocalStateAsABeforeSyncRevision)
{
    const NoteDocument local = note(u"Yerel"_s, numbered(u"b"_s, 1));
    // The local note is at revision 2 when the remote state arrives, so the sync keeps that state
    // as beforeSync@2 and writes the remote one as revision 3.
    const NoteDocument edited = store.saveContent(binding, local.summary, numbered(u"b"_s, 2));
    const NoteDocumentWire remote =
        documentWire(local.summary.id(), u"Uzak"_s, numbered(u"b"_s, 5), local.summary.createdAt());
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::applyDocument(c, remote); });

    EXPECT_EQ(reasons(local.summary.id()), (QStringList{u"beforeEdit@1"_s, u"beforeSync@2"_s}));
    EXPECT_EQ(revisionOf(local.summary.id()), 3);
    const NoteDocument now3 = store.open(binding, local.summary.id());
    EXPECT_EQ(now3.summary.title(), u"Uzak"_s);
    EXPECT_EQ(now3.content.encode(), numbered(u"b"_s, 5).encode());

    const QString revisionId =
        db.value(u"SELECT id FROM local_note_revisions WHERE reason = 'beforeSync'"_s).toText();
    const NoteRevisionPreview kept = store.readRevision(binding, local.summary.id(), revisionId);
    EXPECT_EQ(kept.title, u"Yerel"_s);
    EXPECT_EQ(kept.content.encode(), edited.content.encode());
    // A revision made by sync refers to a second blob: besides the snapshot that readRevision
    // uses, wire_payload_hash points to the replaced state in its wire form, which must equal the
    // wire of the note as last edited.
    EXPECT_EQ(db.value(u"SELECT b.snapshot_json FROM local_note_revisions r JOIN local_document_snapshot_blobs b "
                       "ON b.hash = r.wire_payload_hash WHERE r.id = ?"_s,
                       {revisionId})
                  .toText(),
              writeJson(SqliteNotesSyncAdapter::documentWire(edited).toJson()));

    const QStringList before = noteTables();
    // The id is the same but the creation time is not, so this is taken for a different note under
    // a reused id. It is refused before anything is written, including the revision that an apply
    // would otherwise keep.
    const NoteDocumentWire replaced =
        documentWire(local.summary.id(), u"Başka"_s, numbered(u"b"_s, 1), Instant::utc(2020, 1, 1));
    EXPECT_EQ(errorMessageOf<StateError>(
                  [&] { applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::applyDocument(c, replaced); }); }),
              u"Not Sync kimliği eşleşmiyor."_s);
    EXPECT_EQ(noteTables(), before);
}

TEST_F(NotesSyncAdapterTest, ARemoteDeleteKeepsTheNotesStateAndItsDrafts)
{
    const NoteDocument local = note(u"Yerel"_s, numbered(u"b"_s, 2));
    // The category row has to be there first, since a link refers to its target by sync id.
    db.execute(u"INSERT INTO categories (name, created_at, sync_id) VALUES ('İş', '2024-01-01T00:00:00.000Z', 'c1')"_s);
    // Linking does not raise the note's revision, so the state kept by the deletion below is still
    // number 1.
    store.applyLinkChanges(binding, NoteLinkChanges({{NoteLinkKind::category, u"c1"_s}}, {}), local.summary);
    const NoteDraftSession draft = store.bindDraft(binding, local.summary);
    store.writeDraft(draft, local.summary, numbered(u"b"_s, 3), 1);

    // Blocks and links go with the note, while its last state stays as an orphan revision and the
    // unsaved draft stays recoverable, so a deletion on another device does not destroy local
    // work.
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::deleteDocument(c, local.summary.id()); });
    EXPECT_EQ(reasons(local.summary.id()), QStringList{u"beforeSyncDelete@1"_s});
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_documents"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_blocks"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_links"_s), 0);
    EXPECT_EQ(store.listRecoverableDrafts(binding, std::nullopt, std::nullopt, 10).size(), 1u);
    EXPECT_EQ(store.listOrphanRevisions(binding, std::nullopt, std::nullopt, 10).size(), 1u);

    const QStringList before = noteTables();
    // With the note gone there is no state left to keep, so a repeated delete must not add a
    // second beforeSyncDelete revision.
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::deleteDocument(c, local.summary.id()); });
    EXPECT_EQ(noteTables(), before);
}

TEST_F(NotesSyncAdapterTest, AnUnappliedIncomingStateIsKeptAsARevision)
{
    const QString id = u"7b0f0c1e-0000-4000-8000-000000000002"_s;
    const NoteDocumentWire incoming = documentWire(id, u"Gelen"_s, numbered(u"g"_s, 1), Instant::utc(2024, 4, 1));
    // No note is stored under this id, so the kept state gets source revision 1, and keeping it
    // must not create the note.
    applied([&](SqlConnection &c) { SqliteNotesSyncAdapter::retainUnappliedDocument(c, incoming); });
    EXPECT_EQ(reasons(id), QStringList{u"syncIncomingNotApplied@1"_s});
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_documents"_s), 0);

    const NoteDocument local = note(u"Yerel"_s);
    store.saveContent(binding, local.summary, numbered(u"b"_s, 2));
    // Here a local note exists at revision 2. The kept state takes that number as its source, and
    // the note itself stays as it is, still at 2.
    applied([&](SqlConnection &c) {
        SqliteNotesSyncAdapter::retainUnappliedDocument(
            c, documentWire(local.summary.id(), u"Gelen"_s, numbered(u"b"_s, 4), local.summary.createdAt()));
    });
    EXPECT_EQ(reasons(local.summary.id()), (QStringList{u"beforeEdit@1"_s, u"syncIncomingNotApplied@2"_s}));
    EXPECT_EQ(revisionOf(local.summary.id()), 2);
}

TEST_F(NotesSyncAdapterTest, FoldersApplyOnceAndRefuseAnotherCreationTimeOrHidingTheirContent)
{
    const QString id = u"7b0f0c1e-0000-4000-8000-0000000000f1"_s;
    applied([&](SqlConnection &c) {
        SqliteNotesSyncAdapter::applyFolder(c, folderWire(id, u"2024-04-01T00:00:00.000Z"_s));
    });
    EXPECT_EQ(db.value(u"SELECT revision FROM note_folders WHERE id = ?"_s, {id}).toInteger(), 1);
    const QStringList once = noteTables();
    applied([&](SqlConnection &c) {
        SqliteNotesSyncAdapter::applyFolder(c, folderWire(id, u"2024-04-01T00:00:00.000Z"_s));
    });
    EXPECT_EQ(noteTables(), once);
    // As with documents, another creation time under the same id means another folder, and the
    // apply is refused instead of overwriting the stored one.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  applied([&](SqlConnection &c) {
                      SqliteNotesSyncAdapter::applyFolder(c, folderWire(id, u"2023-01-01T00:00:00.000Z"_s));
                  });
              }),
              u"Not Sync kimliği eşleşmiyor."_s);

    // The note inside is put in the trash first, to show that trashed notes count as content too:
    // hiding the folder would leave them in a place the user no longer sees.
    const NoteDocument inside = note(u"İçeride"_s, numbered(u"b"_s, 1), id);
    store.setTrashed(binding, inside.summary, true);
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  applied([&](SqlConnection &c) {
                      SqliteNotesSyncAdapter::applyFolder(c, folderWire(id, u"2024-04-01T00:00:00.000Z"_s, true));
                  });
              }),
              u"Dolu not klasörü eşitlemeyle gizlenemez."_s);
    // The refused apply must not have marked the folder as trashed, so it is read back through the
    // adapter.
    applied([&](SqlConnection &c) { EXPECT_EQ(SqliteNotesSyncAdapter::readFolder(c, id).trashedAt(), std::nullopt); });
}

TEST_F(NotesSyncAdapterTest, LinksApplyOnceAndNeedTheirNoteAndTarget)
{
    const NoteDocument local = note(u"Yerel"_s);
    // The idea is stored with is_deleted set to 1. Its row exists, and that is all the link asks
    // of its target.
    db.execute(u"INSERT INTO creator_content_ideas (title, created_at, sync_id, is_deleted) "
               "VALUES ('Video', '2024-01-01T00:00:00.000Z', 'i1', 1)"_s);
    const auto linkWire = [&](const QString &noteId, const QString &target) {
        Json map = Json::object();
        map["payload_version"] = 1;
        // The link's id is derived from the note and the target, so each wire built here is
        // consistent in itself, and the refusals below can only come from a row that is not
        // stored.
        map["sync_id"] = jsonString(NoteLinkTarget(NoteLinkKind::creatorIdea, target).linkId(noteId));
        map["note_sync_id"] = jsonString(noteId);
        map["target_type"] = "creator_idea";
        map["target_sync_id"] = jsonString(target);
        return NoteLinkWire::fromJson(map);
    };
    const NoteLinkWire wire = linkWire(local.summary.id(), u"i1"_s);
    applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::apply(c, wire); });
    // A second apply finds the link in place and must neither fail nor add another row.
    applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::apply(c, wire); });
    const std::vector<SqlRow> rows = db.query(u"SELECT * FROM note_links"_s);
    ASSERT_EQ(rows.size(), 1u) << "a target marked deleted still takes the link";
    EXPECT_EQ(writeJson(SqliteNoteLinksSyncAdapter::fromRow(rows.front()).toJson()), writeJson(wire.toJson()));

    const struct {
        const char *name;
        NoteLinkWire wire;
        QString message;
    } refusals[] = {
        {"note not stored", linkWire(u"missing-note"_s, u"i1"_s), u"Not bağlantısının belgesi henüz bulunamadı."_s},
        {"target not stored", linkWire(local.summary.id(), u"i2"_s), u"Not bağlantısının hedefi henüz bulunamadı."_s},
    };
    for (const auto &refusal : refusals)
        EXPECT_EQ(errorMessageOf<StateError>(
                      [&] { applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::apply(c, refusal.wire); }); }),
                  refusal.message)
            << refusal.name;

    const QString id = wire.syncId();
    // The first id is put in upper case and then gets its prefix back, so only the part after the
    // prefix has the wrong case; the second is one character too long. Both are refused as
    // malformed instead of being passed over as links that do not exist.
    for (const QString &bad : {id.toUpper().replace(u"NOTE-LINK:"_s, u"note-link:"_s), id + u"0"_s})
        EXPECT_EQ(errorMessageOf<FormatError>(
                      [&] { applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::deleteLink(c, bad); }); }),
                  u"Geçersiz not bağlantısı kimliği."_s)
            << bad.toStdString();
    applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::deleteLink(c, id); });
    // Deleting a link that is already gone is no error, so a delete can be delivered twice.
    applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::deleteLink(c, id); });
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_links"_s), 0);
}

TEST_F(NotesSyncAdapterTest, AStoredLinkUnderTheIdJoiningAnotherNoteIsRefused)
{
    const NoteDocument first = note(u"Birinci"_s);
    const NoteDocument second = note(u"İkinci"_s, numbered(u"s"_s, 1));
    db.execute(u"INSERT INTO categories (name, created_at, sync_id) VALUES ('İş', '2024-01-01T00:00:00.000Z', 'c1')"_s);
    // This is the id a link between the first note and the category must have, and the row
    // inserted next uses it while naming the second note.
    const QString firstLink = NoteLinkTarget(NoteLinkKind::category, u"c1"_s).linkId(first.summary.id());
    // Plain SQL is used because the id and the joined note have to contradict each other, which an
    // id derived from the note would rule out.
    db.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id) VALUES (?, ?, ?, 'c1')"_s,
               {firstLink, firstLink, second.summary.id()});
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(firstLink);
    map["note_sync_id"] = jsonString(first.summary.id());
    map["target_type"] = "category";
    map["target_sync_id"] = "c1";
    const NoteLinkWire wire = NoteLinkWire::fromJson(map);
    // The wire is valid; the fault lies in the stored row found under its id. Taking that row as
    // already applied would leave the first note without its link and nobody would notice, so the
    // apply is refused.
    EXPECT_EQ(errorMessageOf<FormatError>([&] {
                  applied([&](SqlConnection &c) { SqliteNoteLinksSyncAdapter::apply(c, wire); });
              }),
              u"Geçersiz not bağlantısı verisi."_s)
        << "the stored row's id is not the link id of what it joins";
}

} // namespace
} // namespace orvel
