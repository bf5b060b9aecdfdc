/*
 * Checks what can still be recovered of a note once its rows have been deleted: revisions listed
 * as orphans, drafts listed as recoverable, and a revision copied into a new note. Tests write
 * through the store first, so that revisions and drafts exist, then delete the note's rows with
 * plain SQL and ask the store again. The helpers return bare id lists, so a comparison covers the
 * order of a listing as well as its members.
 */
#include "data/repositories/notes_store_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::kNoteStale;

class NotesRecoveryTest : public testing::NotesStoreTest {
protected:
    void deleteNoteRow(const QString &noteId)
    {
        // Only the blocks and the document are deleted here; no statement names revisions or
        // drafts, because those are what the tests look for afterwards.
        db.execute(u"DELETE FROM note_blocks WHERE document_id = ?"_s, {noteId});
        db.execute(u"DELETE FROM note_documents WHERE id = ?"_s, {noteId});
    }
    QStringList orphans(const NotesStoreSession &session, std::optional<Instant> time = std::nullopt,
                        std::optional<QString> id = std::nullopt, qint64 limit = 200)
    {
        QStringList ids;
        for (const NoteRevisionSummary &revision : store.listOrphanRevisions(session, time, id, limit))
            ids << revision.id;
        return ids;
    }
    QStringList revisionIds(const QString &noteId)
    {
        QStringList ids;
        // The larger id comes first, which is the order expected of the store between revisions of
        // equal time, so the two lists can be compared directly.
        for (const SqlRow &row :
             db.query(u"SELECT id FROM local_note_revisions WHERE document_id = ? ORDER BY id DESC"_s, {noteId}))
            ids << row.text(u"id"_s);
        return ids;
    }
};

TEST_F(NotesRecoveryTest, RevisionsAreOrphansOnlyOnceTheirNoteRowIsGoneAndUnderAnyAccount)
{
    const NoteDocument kept = note(u"Kalan"_s, numbered(u"k"_s, 1));
    store.setTrashed(binding, kept.summary, true);
    const NoteDocument gone = note(u"Giden"_s);
    const NoteDocument edited = store.saveContent(binding, gone.summary, numbered(u"b"_s, 2));
    // Each save keeps the state it replaces, so creating the note and saving it twice leaves two
    // revisions.
    store.saveContent(binding, edited.summary, numbered(u"b"_s, 3));
    EXPECT_TRUE(orphans(binding).isEmpty()) << "a trashed note's revisions are no orphans";

    deleteNoteRow(gone.summary.id());
    // With one time for both revisions the larger id comes first, and a cursor at that
    // time goes on with the smaller one.
    db.execute(u"UPDATE local_note_revisions SET created_at = '2024-03-04T11:00:00.000Z' WHERE document_id = ?"_s,
               {gone.summary.id()});
    const QStringList goneRevisions = revisionIds(gone.summary.id());
    ASSERT_EQ(goneRevisions.size(), 2);
    EXPECT_EQ(orphans(binding), goneRevisions);
    EXPECT_EQ(orphans(binding, Instant::utc(2024, 3, 4, 11), goneRevisions[0]), QStringList{goneRevisions[1]});
    EXPECT_EQ(orphans(binding, std::nullopt, std::nullopt, 1), QStringList{goneRevisions[0]});

    // The old session belongs to the former account, so a fresh one is bound before listing; the
    // orphans must not depend on the account.
    db.bindAccount(u"account-b"_s);
    EXPECT_EQ(orphans(store.bind()), goneRevisions);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { orphans(store.bind(), now); }),
              u"A recovery cursor requires both its date and ID."_s);
}

TEST_F(NotesRecoveryTest, RecoverableDraftsSpanEveryNoteOfTheAccountButNotAcknowledgedOnes)
{
    const NoteDocument first = note(u"Birinci"_s);
    const NoteDocument second = note(u"İkinci"_s, numbered(u"s"_s, 1));
    const NoteDraftSession open = store.bindDraft(binding, first.summary);
    store.writeDraft(open, first.summary, numbered(u"b"_s, 2), 1);
    const NoteDraftSession acknowledged = store.bindDraft(binding, second.summary);
    const NoteDraftReceipt receipt = store.writeDraft(acknowledged, second.summary, numbered(u"s"_s, 2), 1);
    // The save stores the same two blocks as the draft just written, and the receipt ties the
    // acknowledgement to that write.
    const NoteDocument saved = store.saveContent(binding, second.summary, numbered(u"s"_s, 2));
    ASSERT_TRUE(store.acknowledgeDraft(acknowledged, receipt, saved));
    const NoteDraftSession orphaned = store.bindDraft(binding, saved.summary);
    // The clock moves on one second so that this draft is newer than the open one, which makes the
    // expected newest-first order definite.
    now = now.addSeconds(1);
    store.writeDraft(orphaned, saved.summary, numbered(u"s"_s, 4), 1);
    deleteNoteRow(second.summary.id());

    QStringList ids;
    for (const NoteDraftSummary &draft : store.listRecoverableDrafts(binding, std::nullopt, std::nullopt, 200))
        ids << draft.id;
    EXPECT_EQ(ids, (QStringList{orphaned.draftId(), open.draftId()}));
}

TEST_F(NotesRecoveryTest, CopyingARevisionMakesANewNoteEachTimeAndRefusesAChangedSnapshot)
{
    const NoteDocument gone = note(u"Giden"_s, numbered(u"g"_s, 2));
    store.saveContent(binding, gone.summary, numbered(u"g"_s, 1));
    deleteNoteRow(gone.summary.id());
    // There was one save, hence one revision, and it holds the two-block content rather than the
    // single block saved later.
    const QString revisionId = revisionIds(gone.summary.id()).at(0);
    const NoteRevisionPreview preview = store.readRevision(binding, gone.summary.id(), revisionId);

    const NoteDocument one = store.copyRevision(binding, preview, u"Kurtarılan"_s);
    const NoteDocument two = store.copyRevision(binding, preview, u"Kurtarılan"_s);
    EXPECT_NE(one.summary.id(), two.summary.id());
    EXPECT_EQ(one.summary.title(), u"Kurtarılan"_s);
    EXPECT_EQ(one.content.plainText(), gone.content.plainText());
    // Each copy gets block ids of its own, so two copies of one revision can be stored side by
    // side.
    EXPECT_NE(one.content.columns().front().blocks().front().id(),
              two.content.columns().front().blocks().front().id());
    EXPECT_EQ(orphans(binding), QStringList{revisionId}) << "the revision stays an orphan";

    NoteRevisionPreview changed = preview;
    // A preview whose hash differs from that of the stored revision counts as stale, so a copy is
    // made only of the snapshot that was previewed.
    changed.snapshotHash = QString(64, u'0');
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.copyRevision(binding, changed, u"Kopya"_s); }), kNoteStale);
    EXPECT_THROW(store.copyRevision(binding, preview, u"  "_s), FormatError) << "a blank title is refused";
}

} // namespace
} // namespace orvel
