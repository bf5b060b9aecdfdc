/*
 * Checks how the store keeps, reads, pages and restores earlier states of a note. A change saves
 * the state it replaces as a revision row, which refers by hash to a JSON snapshot in a separate
 * blob table; reading goes back from the row to the blob, verifies it and parses it into a
 * preview, and restoring takes that preview together with the summary the caller has loaded.
 * Source revisions number the replaced states from 1, so the expected numbers follow from counting
 * the changes a test makes. Several tests edit rows with SQL to reach states the store would not
 * write itself.
 */
#include "data/repositories/notes_store_fixture.h"

#include "core/database/schema/document_snapshot_blobs.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::kNoteStale;

class NotesRevisionsTest : public testing::NotesStoreTest {
protected:
    // A revision is found by the note's revision number at the time it was replaced: 1 is the note
    // as created, 2 the note after its first change.
    QString revisionIdAt(const QString &noteId, qint64 sourceRevision)
    {
        return db.value(u"SELECT id FROM local_note_revisions WHERE document_id = ? AND source_revision = ?"_s,
                        {noteId, sourceRevision})
            .toText();
    }
    // Stores `snapshot` as a blob and a "beforeEdit" revision of `noteId` referring to it.
    QString keepSnapshot(const QString &noteId, const QString &snapshot)
    {
        // The shared counter keeps the ids apart when one test stores several snapshots for the
        // same note.
        const QString id = u"kept-%1"_s.arg(++issuedIds);
        // Blob and revision row are written on one connection, and the row takes the hash returned
        // for the blob. The hash therefore matches even when the snapshot text is nonsense, and a
        // read gets as far as parsing it.
        db.database().exclusive([&](SqlConnection &connection) {
            connection.execute(u"INSERT INTO local_note_revisions (id, document_id, source_revision, snapshot_hash, "
                               "reason, created_at) VALUES (?, ?, 1, ?, 'beforeEdit', '2024-03-04T10:00:00.000Z')"_s,
                               {id, noteId, storeDocumentSnapshotBlob(connection, snapshot)});
        });
        return id;
    }
};

TEST_F(NotesRevisionsTest, RevisionReadsBackTheStateBeforeTheChangeAndRefusesATamperedBlob)
{
    const NoteFolder folder = store.createFolder(binding, u"İş"_s, std::nullopt);
    // The snapshot is put together from the stored block texts: columns in their order, an
    // empty one among them, a table, escapes and characters outside the BMP.
    const DocumentTable table(u"tab"_s, {u"k1"_s},
                              {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"c1"_s, u"Çay ☕ 😀"_s)})});
    const TextDocumentContent body(
        {TextDocumentColumn(u"b-col"_s, 1.0,
                            {block(u"b-1"_s, u"Satır 1"_s), block(u"b-2"_s, u"Tablo"_s, table),
                             block(u"b-3"_s, u"Satır 3"_s)}),
         TextDocumentColumn(u"b-empty"_s, 2.0, {}),
         TextDocumentColumn(u"b-side"_s, 0.5, {block(u"b-4"_s, u"Yan \"not\"\n\\"_s)})});
    const NoteDocument first = note(u"İlk başlık"_s, body, folder.id);
    // Renaming turns revision 1 into 2 and the save turns 2 into 3, so source revision 1 holds the
    // first title with the full body and source revision 2 the new title.
    const NoteDocument renamed = store.updateMetadata(binding, first.summary, folder.id, u"Yeni başlık"_s);
    store.saveContent(binding, renamed.summary, numbered(u"b"_s, 1));

    const QString revisionId = revisionIdAt(first.summary.id(), 1);
    const NoteRevisionPreview preview = store.readRevision(binding, first.summary.id(), revisionId);
    EXPECT_EQ(preview.title, u"İlk başlık"_s);
    EXPECT_EQ(preview.content.encode(), first.content.encode());
    const QString blob = db.value(u"SELECT b.snapshot_json FROM local_note_revisions r JOIN "
                                  "local_document_snapshot_blobs b ON b.hash = r.snapshot_hash WHERE r.id = ?"_s,
                                  {revisionId})
                             .toText();
    // The expected text is spelled out by hand because key order and the lack of spaces matter:
    // the hash is taken over this exact text, so another layout of the same data would give
    // another hash.
    EXPECT_EQ(blob, u"{\"version\":1,\"id\":\""_s + first.summary.id() + u"\",\"title\":\"İlk başlık\",\"folder_id\":\""_s
                        + folder.id + u"\",\"trashed_at\":null,\"content\":"_s + first.content.encode() + u"}"_s);
    EXPECT_EQ(preview.snapshotHash, documentSnapshotHash(blob));
    EXPECT_EQ(store.readRevision(binding, first.summary.id(), revisionIdAt(first.summary.id(), 2)).title,
              u"Yeni başlık"_s);

    // Only the title inside the text changes while the hash column stays. The result is still
    // well-formed JSON of the right shape, so nothing but hashing the text again can reveal the
    // change.
    db.execute(u"UPDATE local_document_snapshot_blobs SET snapshot_json = replace(snapshot_json, 'İlk', 'Son') "
               "WHERE hash = ?"_s,
               {preview.snapshotHash});
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.readRevision(binding, first.summary.id(), revisionId); }),
              u"Not sürümü "_s + revisionId + u" snapshot blobu eksik veya bozuk."_s);
    // The revision id exists but belongs to the first note. Its blob is still damaged at this
    // point, so getting the not-found message shows that ownership is decided before the blob is
    // judged.
    const NoteDocument other = note(u"Başka"_s, numbered(u"o"_s, 1));
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.readRevision(binding, other.summary.id(), revisionId); }),
              u"Not sürümü bulunamadı."_s)
        << "a revision of another note";
}

// Each snapshot differs from a valid one in a single respect: an extra key, version 2, another
// note's id, a blank title, a number as folder id, an empty content object, and text that breaks
// off. All give the same message, so a reader cannot tell the causes apart by it.
TEST_F(NotesRevisionsTest, SnapshotsThatAreNotRevisionSnapshotsAreRefused)
{
    const NoteDocument stored = note(u"Plan"_s);
    const QString body = stored.content.encode();
    const QString id = stored.summary.id();
    const QString snapshots[] = {
        u"{\"version\":1,\"id\":\""_s + id + u"\",\"title\":\"Plan\",\"folder_id\":null,\"trashed_at\":null,\"content\":"_s
            + body + u",\"extra\":1}"_s,
        u"{\"version\":2,\"id\":\""_s + id + u"\",\"title\":\"Plan\",\"folder_id\":null,\"trashed_at\":null,\"content\":"_s
            + body + u"}"_s,
        u"{\"version\":1,\"id\":\"another\",\"title\":\"Plan\",\"folder_id\":null,\"trashed_at\":null,\"content\":"_s
            + body + u"}"_s,
        u"{\"version\":1,\"id\":\""_s + id + u"\",\"title\":\" \",\"folder_id\":null,\"trashed_at\":null,\"content\":"_s
            + body + u"}"_s,
        u"{\"version\":1,\"id\":\""_s + id + u"\",\"title\":\"Plan\",\"folder_id\":3,\"trashed_at\":null,\"content\":"_s
            + body + u"}"_s,
        u"{\"version\":1,\"id\":\""_s + id + u"\",\"title\":\"Plan\",\"folder_id\":null,\"trashed_at\":null,\"content\":{}}"_s,
        u"{\"version\":1,"_s,
    };
    for (const QString &snapshot : snapshots) {
        SCOPED_TRACE(snapshot.toStdString());
        const QString revisionId = keepSnapshot(id, snapshot);
        // A FormatError is expected, not the StateError of a damaged blob, since the stored hash
        // agrees with the text and only its meaning is wrong.
        EXPECT_EQ(errorMessageOf<FormatError>([&] { store.readRevision(binding, id, revisionId); }),
                  u"Not sürümü geçersiz veya desteklenmiyor."_s);
    }
}

TEST_F(NotesRevisionsTest, RestoreNeedsTheLoadedStateAndBringsDeletedBlocksBackUnderTheirIds)
{
    const NoteDocument original = note(u"Plan"_s, numbered(u"b"_s, 3));
    // This save drops b-2 and b-3, and the next one brings b-2 back, so the restore has to
    // recreate b-3 and still end with the original order.
    NoteDocument current = store.saveContent(binding, original.summary, numbered(u"b"_s, 1));
    const NoteRevisionPreview preview =
        store.readRevision(binding, original.summary.id(), revisionIdAt(original.summary.id(), 1));
    // This summary is kept at revision 2 while the note moves on to 3. Restoring with it must
    // fail, or the change made in between would be replaced unseen.
    const NoteSummary loaded = current.summary;
    current = store.saveContent(binding, current.summary, numbered(u"b"_s, 2));

    EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreRevision(binding, loaded, preview); }), kNoteStale);
    // The preview is checked against the note as well: one that names another document, or carries
    // another hash than the stored revision, is stale even when the summary is current.
    NoteRevisionPreview ofAnotherNote = preview;
    ofAnotherNote.documentId = u"another"_s;
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreRevision(binding, current.summary, ofAnotherNote); }),
              kNoteStale);
    NoteRevisionPreview changedSince = preview;
    changedSince.snapshotHash = QString(64, u'0');
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreRevision(binding, current.summary, changedSince); }),
              kNoteStale);

    const NoteDocument restored = store.restoreRevision(binding, current.summary, preview);
    EXPECT_EQ(restored.content.encode(), original.content.encode());
    // The inner query sorts before group_concat joins the ids, so the text shows the blocks in the
    // order of their positions.
    EXPECT_EQ(db.value(u"SELECT group_concat(id, ',') FROM (SELECT id FROM note_blocks ORDER BY position)"_s).toText(),
              u"b-1,b-2,b-3"_s);
    // The restore is a change like any other: it replaces revision 3, keeps that state under its
    // own reason and takes the note to revision 4. A restore can therefore itself be undone.
    EXPECT_EQ(db.value(u"SELECT reason FROM local_note_revisions WHERE source_revision = 3"_s).toText(),
              u"beforeHistoryRestore"_s);
    EXPECT_EQ(restored.summary.revision(), 4);

    // The summary is the current one here, so the refusal comes from the note being in the trash
    // and not from a stale state.
    const NoteDocument trashed = store.setTrashed(binding, restored.summary, true);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreRevision(binding, trashed.summary, preview); }),
              u"Önce notu çöp kutusundan geri getirin."_s);
}

// Every change loads the stored note whole first: over a damaged block row it is refused
// with the reader's message and writes nothing, so no revision is kept that cannot be read.
TEST_F(NotesRevisionsTest, ChangesOverADamagedBlockRowAreRefusedAndWriteNothing)
{
    // Two blocks make revision 1 and three make revision 2, so b-2, the row damaged below, is part
    // of the stored note in either state.
    const NoteDocument original = note(u"Plan"_s, numbered(u"b"_s, 2));
    const NoteDocument saved = store.saveContent(binding, original.summary, numbered(u"b"_s, 3));
    const NoteRevisionPreview revision =
        store.readRevision(binding, original.summary.id(), revisionIdAt(original.summary.id(), 1));
    // The draft and the revision preview are both read while the rows are still intact, so that in
    // the loop only the damaged stored note can make a restore fail.
    const NoteDraftSession session = sqliteStore.bindDraft(binding, saved.summary);
    sqliteStore.writeDraft(session, saved.summary, numbered(u"b"_s, 1), 1);
    const NoteDraftPreview draft =
        store.readDraft(binding, saved.summary.id(), store.listDrafts(binding, saved.summary.id(), 10).at(0).id);
    const QString intact = db.value(u"SELECT block_json FROM note_blocks WHERE id = 'b-2'"_s).toText();

    struct Damage {
        const char *name;
        QString blockJson;
        QString message;
    };
    // The last case leaves the row's id column at b-2 and changes only the id inside the JSON, so
    // the two disagree although each is well formed by itself.
    const Damage damages[] = {
        {"malformed JSON", u"{\"id\":"_s, u"Not içeriği geçersiz veya desteklenmiyor."_s},
        {"not an object", u"[\"b-2\"]"_s, u"Not blok kimliği geçersiz."_s},
        {"another block's id", QString(intact).replace(u"\"b-2\""_s, u"\"b-9\""_s), u"Not blok kimliği geçersiz."_s},
    };
    // The changes all use the same summary. This works over the nine runs because each is refused
    // and leaves the note at revision 2.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"save", [&] { store.saveContent(binding, saved.summary, numbered(u"b"_s, 4)); }},
        {"revision restore", [&] { store.restoreRevision(binding, saved.summary, revision); }},
        {"draft restore", [&] { store.restoreDraft(binding, saved.summary, draft); }},
    };
    for (const Damage &damage : damages) {
        // Each case overwrites the whole column, so nothing of the previous damage remains and no
        // repair is needed in between.
        db.execute(u"UPDATE note_blocks SET block_json = ? WHERE id = 'b-2'"_s, {damage.blockJson});
        // The tables are read after the damage is done, so the comparison shows only what the
        // refused change might have written.
        const QStringList before = noteTables();
        for (const auto &[name, change] : changes) {
            SCOPED_TRACE(std::string(damage.name) + ", " + name);
            EXPECT_EQ(errorMessageOf<FormatError>(change), damage.message);
            EXPECT_EQ(noteTables(), before);
        }
    }

    // A stored row that reads but is not in the compact form: the revision keeps the content's
    // compact JSON, so it reads back as the content it was.
    db.execute(u"UPDATE note_blocks SET block_json = ? WHERE id = 'b-2'"_s, {QString(intact).replace(u","_s, u", "_s)});
    // Saving a single block replaces revision 2, the three-block state that includes the row with
    // the extra spaces, and keeps it as a snapshot.
    store.saveContent(binding, saved.summary, numbered(u"b"_s, 1));
    const QString kept = db.value(u"SELECT b.snapshot_json FROM local_note_revisions r JOIN local_document_snapshot_blobs b "
                                  "ON b.hash = r.snapshot_hash WHERE r.source_revision = 2"_s)
                             .toText();
    EXPECT_TRUE(kept.endsWith(u"\"content\":"_s + saved.content.encode() + u"}"_s)) << kept.toStdString();
    EXPECT_EQ(store.readRevision(binding, saved.summary.id(), revisionIdAt(saved.summary.id(), 2)).content.encode(),
              saved.content.encode());
}

TEST_F(NotesRevisionsTest, RevisionPagesGiveEveryRevisionOnceNewestFirst)
{
    NoteDocument stored = note(u"Plan"_s);
    // Saving unchanged content still counts as a change: 40 saves from revision 1 leave the note
    // at 41 with revisions for 1 to 40.
    for (int i = 0; i < 40; ++i)
        stored = store.saveContent(binding, stored.summary, stored.content);
    const QString id = stored.summary.id();
    const std::vector<NoteRevisionSummary> first = store.listRevisions(binding, id, std::nullopt, std::nullopt, 31);
    ASSERT_EQ(first.size(), 31u);
    // The first page gives sources 40 down to 10. The cursor is its 30th entry, source 11, so the
    // 31st only shows that more follow, and source 10 comes again as the first of the second page.
    const NoteRevisionSummary &cursor = first[29];
    const std::vector<NoteRevisionSummary> second =
        store.listRevisions(binding, id, cursor.id, cursor.sourceRevision, 31);
    ASSERT_EQ(second.size(), 10u);

    std::vector<qint64> sources;
    for (std::size_t i = 0; i < 30; ++i)
        sources.push_back(first[i].sourceRevision);
    for (const NoteRevisionSummary &summary : second)
        sources.push_back(summary.sourceRevision);
    std::vector<qint64> expected;
    for (qint64 revision = 40; revision >= 1; --revision)
        expected.push_back(revision);
    EXPECT_EQ(sources, expected);
    EXPECT_EQ(first.front().reason, u"beforeEdit"_s);
    // A revision number alone is a valid cursor and excludes itself: below 3 there are 2 and 1.
    EXPECT_EQ(store.listRevisions(binding, id, std::nullopt, 3, 200).size(), 2u);

    // Limits run from 1 to 200, and these are the nearest values outside; they are refused rather
    // than clamped.
    for (const qint64 limit : {0, 201})
        EXPECT_THROW(store.listRevisions(binding, id, std::nullopt, std::nullopt, limit), ArgumentError);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.listRevisions(binding, id, u"x"_s, std::nullopt, 30); }),
              u"A revision cursor ID requires its revision."_s);
}

} // namespace
} // namespace orvel
