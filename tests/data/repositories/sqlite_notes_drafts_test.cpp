/*
 * Tests how unsaved note text is kept as drafts in SQLite and recovered. A test makes a note,
 * binds a draft session to the note's current summary, and writes content under that session with
 * a rising sequence number. From there the draft is either acknowledged against a saved note, or
 * listed, read as a preview, and then copied or restored. The tests share the fixture's store,
 * database, session and adjustable clock `now`, so expected timestamps depend on how far a test
 * has moved that clock. Many checks read the tables directly, to prove what was stored and that
 * refused calls changed nothing.
 */
#include "data/repositories/notes_store_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::kNoteStale;

// The same text is expected for a draft written under another account and for one already
// acknowledged, so a caller cannot tell these cases apart by the message.
const QString kDraftMissing = u"Not taslağı bulunamadı."_s;

class NotesDraftsTest : public testing::NotesStoreTest {
protected:
    // Reads the raw row, so checks see stored columns rather than what the store reports. Call it
    // after the first writeDraft of a session: binding alone inserts no row, and at(0) needs one.
    SqlRow draftRow(const QString &draftId)
    {
        return db.query(u"SELECT * FROM local_note_drafts WHERE id = ?"_s, {draftId}).at(0);
    }
    // Keeps the order in which the store returns the drafts. The limit of 200 is accepted, while
    // 201 is refused in the paging test, so raising it here would break the callers.
    QStringList listed(const NotesStoreSession &session, const QString &noteId)
    {
        QStringList ids;
        for (const NoteDraftSummary &draft : store.listDrafts(session, noteId, 200))
            ids << draft.id;
        return ids;
    }
};

TEST_F(NotesDraftsTest, WritesRewriteTheSessionsOneRowAndRefuseEveryMismatch)
{
    const NoteDocument written = note(u"Plan"_s, numbered(u"b"_s, 2));
    const NoteDraftSession draft = store.bindDraft(binding, written.summary);
    EXPECT_TRUE(db.query(u"SELECT * FROM local_note_drafts"_s).empty()) << "binding writes nothing";

    const TextDocumentContent typed = numbered(u"b"_s, 3);
    const NoteDraftReceipt first = store.writeDraft(draft, written.summary, typed, 1);
    // The receipt ties a draft session to the fingerprint of the content just written. The
    // acknowledge test hands such a receipt back to say which state was saved.
    EXPECT_TRUE(first.draftSession.isSameSession(draft));
    EXPECT_EQ(first.fingerprint, typed.fingerprint());
    const SqlRow row = draftRow(draft.draftId());
    EXPECT_EQ(row.text(u"document_id"_s), written.summary.id());
    EXPECT_TRUE(row.value(u"account_id"_s).isNull());
    // The row records the revision of the summary the draft was written against, and a new note
    // starts at 1.
    EXPECT_EQ(row.integer(u"base_revision"_s), 1);
    EXPECT_EQ(row.text(u"content_json"_s), typed.encode());
    EXPECT_EQ(row.text(u"fingerprint"_s), typed.fingerprint());
    EXPECT_EQ(row.text(u"updated_at"_s), u"2024-03-04T10:00:00.000Z"_s);

    // The same sequence with the same state is a harmless replay.
    now = now.addSeconds(30);
    store.writeDraft(draft, written.summary, typed, 1);
    // The clock has moved on 30 seconds, so a rewritten row would show 10:00:30. The old stamp
    // proves that the replay left the time alone.
    EXPECT_EQ(draftRow(draft.draftId()).text(u"updated_at"_s), u"2024-03-04T10:00:00.000Z"_s);

    // A later write rewrites the row; its time rises though the clock went back.
    now = Instant::utc(2024, 3, 1);
    // The sequence goes from 1 to 3: gaps are accepted as long as the number rises.
    store.writeDraft(draft, written.summary, numbered(u"b"_s, 4), 3);
    // The clock now reads 1 March, earlier than the stored 4 March 10:00:00. The new stamp is
    // therefore the stored one plus one microsecond, which keeps the row's times rising.
    EXPECT_EQ(draftRow(draft.draftId()).text(u"updated_at"_s), u"2024-03-04T10:00:00.000001Z"_s);
    EXPECT_EQ(draftRow(draft.draftId()).integer(u"sequence"_s), 3);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM local_note_drafts"_s), 1);

    // Created before the snapshot is taken, because a new note would itself change the tables
    // being compared.
    const NoteDocument other = note(u"Başka"_s, numbered(u"o"_s, 1));
    const QStringList before = noteTables();
    // The stored state is sequence 3 with four lines. Sequence 4 would be high enough, so that
    // case fails because of the note alone; 2 is behind the stored number; 3 repeats it but with
    // the three-line content, so it is no replay.
    const struct {
        const char *name;
        std::function<void()> call;
    } refusals[] = {
        {"sequence 0", [&] { store.writeDraft(draft, written.summary, typed, 0); }},
        {"another note", [&] { store.writeDraft(draft, other.summary, other.content, 4); }},
        {"older sequence", [&] { store.writeDraft(draft, written.summary, typed, 2); }},
        {"same sequence, other content", [&] { store.writeDraft(draft, written.summary, typed, 3); }},
    };
    for (const auto &refusal : refusals)
        EXPECT_EQ(errorMessageOf<StateError>(refusal.call), kNoteStale) << refusal.name;
    EXPECT_EQ(noteTables(), before);
}

TEST_F(NotesDraftsTest, BindingNeedsTheNoteAsLoadedAndOutOfTheTrash)
{
    const NoteDocument written = note(u"Plan"_s);
    const NoteDocument saved = store.saveContent(binding, written.summary, numbered(u"b"_s, 2));
    // Saving moved the note past `written`, so its summary no longer describes the stored note.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.bindDraft(binding, written.summary); }), kNoteStale);
    const NoteDocument trashed = store.setTrashed(binding, saved.summary, true);
    // trashed.summary is the latest one, so this refusal comes from the trash and not from
    // staleness, and it has a message of its own.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.bindDraft(binding, trashed.summary); }),
              u"Önce notu çöp kutusundan geri getirin."_s);
}

TEST_F(NotesDraftsTest, AcknowledgeMarksOnlyTheDraftOfTheSavedState)
{
    const NoteDocument written = note(u"Plan"_s);
    const NoteDraftSession draft = store.bindDraft(binding, written.summary);
    const TextDocumentContent typed = numbered(u"b"_s, 2);
    const NoteDraftReceipt receipt = store.writeDraft(draft, written.summary, typed, 1);
    const NoteDocument saved = store.saveContent(binding, written.summary, typed);

    // Each of these leaves the draft open for recovery.
    const NoteDraftSession otherSession = store.bindDraft(binding, saved.summary);
    // Saves the same content again to make `saved` outdated. The three refusals that follow each
    // break one condition: the first has the current note and matching content but the wrong
    // session, the second has the right session but an outdated note, and the third has the
    // current note with other content.
    const NoteDocument savedAgain = store.saveContent(binding, saved.summary, typed);
    EXPECT_FALSE(store.acknowledgeDraft(otherSession, receipt, savedAgain)) << "another draft session";
    EXPECT_FALSE(store.acknowledgeDraft(draft, receipt, saved)) << "the note moved on since";
    const NoteDocument differentContent = store.saveContent(binding, savedAgain.summary, numbered(u"b"_s, 5));
    EXPECT_FALSE(store.acknowledgeDraft(draft, receipt, differentContent)) << "the saved content is not the draft's";
    EXPECT_TRUE(draftRow(draft.draftId()).value(u"acknowledged_at"_s).isNull());
    EXPECT_EQ(listed(binding, written.summary.id()), QStringList{draft.draftId()});

    // Saving the typed content again makes the current note match the receipt once more. The
    // revisions in between do not matter, even though the draft was written against the first one.
    const NoteDocument back = store.saveContent(binding, differentContent.summary, typed);
    now = now.addSeconds(5);
    EXPECT_TRUE(store.acknowledgeDraft(draft, receipt, back));
    // Acknowledging stamps the row and keeps it. The draft merely drops out of the listing checked
    // next.
    EXPECT_EQ(draftRow(draft.draftId()).text(u"acknowledged_at"_s), u"2024-03-04T10:00:05.000Z"_s);
    EXPECT_TRUE(listed(binding, written.summary.id()).isEmpty());

    // Writing the session again opens the draft once more.
    store.writeDraft(draft, back.summary, numbered(u"b"_s, 6), 2);
    // Sequence 2 is accepted against a newer summary than the one the session was bound to, and
    // the write clears the mark that was set for sequence 1.
    EXPECT_TRUE(draftRow(draft.draftId()).value(u"acknowledged_at"_s).isNull());
}

TEST_F(NotesDraftsTest, DraftsBelongToTheAccountTheyWereWrittenUnder)
{
    const NoteDocument written = note(u"Plan"_s);
    db.bindAccount(u"account-a"_s);
    // The note was made before the account was bound, so the test takes a new session and opens
    // the note again through it. The draft then gets the account of that session.
    const NotesStoreSession underA = store.bind();
    const NoteDocument stored = store.open(underA, written.summary.id());
    const NoteDraftSession draft = store.bindDraft(underA, stored.summary);
    store.writeDraft(draft, stored.summary, numbered(u"b"_s, 2), 1);
    EXPECT_EQ(draftRow(draft.draftId()).text(u"account_id"_s), u"account-a"_s);
    // Taken while account-a is bound and passed to the other sessions below, to show that
    // restoreDraft checks the account itself even when given a genuine preview.
    const NoteDraftPreview preview = store.readDraft(underA, stored.summary.id(), draft.draftId());

    // The second switch removes the account altogether. Having no account counts as a different
    // owner and does not open up the drafts of account-a.
    const std::function<void()> otherAccounts[] = {
        [&] { db.bindAccount(u"account-b"_s); },
        [&] { db.execute(u"UPDATE sync_metadata SET account_id = NULL WHERE id = 1"_s); },
    };
    for (const auto &switchAccount : otherAccounts) {
        switchAccount();
        const NotesStoreSession other = store.bind();
        EXPECT_TRUE(listed(other, stored.summary.id()).isEmpty());
        // This listing takes no note id, so it has to filter by account on its own.
        EXPECT_TRUE(store.listRecoverableDrafts(other, std::nullopt, std::nullopt, 200).empty());
        EXPECT_EQ(errorMessageOf<StateError>([&] { store.readDraft(other, stored.summary.id(), draft.draftId()); }),
                  kDraftMissing);
        EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreDraft(other, stored.summary, preview); }),
                  kDraftMissing);
    }
    // Going back to the first account brings the draft back, which proves it was hidden and not
    // deleted by the switches.
    db.bindAccount(u"account-a"_s);
    EXPECT_EQ(listed(store.bind(), stored.summary.id()), QStringList{draft.draftId()});
}

TEST_F(NotesDraftsTest, CopyKeepsTheDraftOfferedAndRestoreAcknowledgesIt)
{
    const NoteDocument written = note(u"Plan"_s);
    const NoteDraftSession draft = store.bindDraft(binding, written.summary);
    const TextDocumentContent typed = numbered(u"b"_s, 3);
    // The summary is built by hand with the note's id and revision but another title. A draft thus
    // stores a title along with its content, and restoring must bring back both.
    store.writeDraft(draft, NoteSummary({.id = written.summary.id(), .title = u"Taslak başlık"_s, .revision = 1}),
                     typed, 1);
    const NoteDraftPreview preview = store.readDraft(binding, written.summary.id(), draft.draftId());
    EXPECT_EQ(preview.content.encode(), typed.encode());
    EXPECT_EQ(preview.summary.title, u"Taslak başlık"_s);

    const NoteDocument copy = store.copyDraft(binding, preview, u"Kopya"_s);
    EXPECT_NE(copy.summary.id(), written.summary.id());
    EXPECT_EQ(copy.summary.folderId(), std::nullopt);
    // Plain text is compared because the copy's blocks get new ids, so the encoded forms would
    // differ.
    EXPECT_EQ(copy.content.plainText(), typed.plainText());
    EXPECT_NE(copy.content.columns().front().blocks().front().id(), u"b-1"_s) << "the copy has ids of its own";
    // A copy leaves the original note without the draft's text, so the draft must stay on offer.
    EXPECT_EQ(listed(binding, written.summary.id()), QStringList{draft.draftId()});

    // The note moved on since the draft was written: still restorable from the note as loaded now.
    const NoteDocument renamed = store.updateMetadata(binding, written.summary, std::nullopt, u"Yeni"_s);
    // The preview was based on revision 1 and the rename made the note revision 2. Passing
    // renamed.summary satisfies the staleness check, and the restore then produces revision 3 with
    // the draft's title in place of the new one.
    const NoteDocument restored = store.restoreDraft(binding, renamed.summary, preview);
    EXPECT_EQ(restored.summary.title(), u"Taslak başlık"_s);
    EXPECT_EQ(restored.summary.revision(), 3);
    EXPECT_EQ(store.open(binding, written.summary.id()).content.encode(), typed.encode());
    // The state about to be overwritten, revision 2, is kept as a revision row so that the restore
    // can itself be undone by hand.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM local_note_revisions WHERE document_id = ? AND source_revision = 2 "
                    "AND reason = 'beforeDraftRestore'"_s,
                    {written.summary.id()}),
              1);
    EXPECT_TRUE(listed(binding, written.summary.id()).isEmpty());
    // The restore acknowledged the draft, so even a preview that was good before can no longer be
    // used.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.copyDraft(binding, preview, u"Kopya"_s); }), kDraftMissing);
}

TEST_F(NotesDraftsTest, StalePreviewsAndDamagedDraftsAreRefused)
{
    const NoteDocument written = note(u"Plan"_s);
    const NoteDraftSession draft = store.bindDraft(binding, written.summary);
    store.writeDraft(draft, written.summary, numbered(u"b"_s, 2), 1);
    const NoteDraftPreview preview = store.readDraft(binding, written.summary.id(), draft.draftId());
    // The second write replaces the content the preview was read from. Using the preview now would
    // bring back text other than what the draft holds, so both calls must refuse it.
    store.writeDraft(draft, written.summary, numbered(u"b"_s, 3), 2);
    const QStringList before = noteTables();
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.restoreDraft(binding, written.summary, preview); }), kNoteStale);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.copyDraft(binding, preview, u"Kopya"_s); }), kNoteStale);
    EXPECT_EQ(noteTables(), before);

    // Changes one letter inside the stored text, so the JSON still parses but no longer agrees
    // with the fingerprint column. This relies on numbered() producing the word being replaced;
    // without it the row would stay intact and the read would succeed.
    db.execute(u"UPDATE local_note_drafts SET content_json = replace(content_json, 'Satır', 'Satir')"_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.readDraft(binding, written.summary.id(), draft.draftId()); }),
              u"Not taslağı doğrulanamadı."_s);
}

TEST_F(NotesDraftsTest, DraftPagesAreNewestFirstWithTiesByIdAndCheckTheirCursor)
{
    const NoteDocument written = note(u"Plan"_s);
    QStringList drafts;
    for (int i = 0; i < 3; ++i) {
        const NoteDraftSession draft = store.bindDraft(binding, written.summary);
        store.writeDraft(draft, written.summary, numbered(u"b"_s, 2), 1);
        drafts << draft.draftId();
    }
    // The first two share a time; the third is later.
    db.execute(u"UPDATE local_note_drafts SET updated_at = '2024-03-04T09:00:00.000Z' WHERE id <> ?"_s, {drafts[2]});
    // Passes the cursor parts on separately, so that a test can leave out either half.
    const auto page = [&](qint64 limit, std::optional<QString> id, std::optional<Instant> time) {
        QStringList ids;
        for (const NoteDraftSummary &draft : store.listDrafts(binding, written.summary.id(), limit, id, time))
            ids << draft.id;
        return ids;
    };
    // Of the two drafts sharing 09:00 the one bound later comes first, so the expectation depends
    // on the ids sorting in a fixed way relative to the order of binding.
    EXPECT_EQ(page(2, std::nullopt, std::nullopt), (QStringList{drafts[2], drafts[1]}));
    // The cursor is the id and time of the last draft on the previous page. Time alone could not
    // separate the tied pair; with the id, the page goes on at drafts[0] without repeating
    // drafts[1].
    EXPECT_EQ(page(2, drafts[1], Instant::utc(2024, 3, 4, 9)), QStringList{drafts[0]});

    const QString cursorError = u"A recovery cursor requires both its date and ID."_s;
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { page(1, drafts[1], std::nullopt); }), cursorError);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { page(1, std::nullopt, now); }), cursorError);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { page(1, u""_s, now); }), cursorError);
    // These values lie just outside the accepted page sizes at either end.
    for (const qint64 limit : {0, 201})
        EXPECT_THROW(page(limit, std::nullopt, std::nullopt), ArgumentError) << limit;
}

} // namespace
} // namespace orvel
