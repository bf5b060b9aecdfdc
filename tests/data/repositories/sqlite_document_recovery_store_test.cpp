/*
 * Exercises the local recovery data of a document: revisions with shared content blobs, numbered
 * drafts, and the sessions that may write them. A session is first bound to the document as the
 * editor loaded it, and later calls present that session. The store refuses them once the idea,
 * the account or the database generation has changed. Reading the history goes by idea, so it
 * outlives the session that wrote it. Refused calls are followed by a comparison of table dumps,
 * because they must not leave anything behind.
 */
#include "data/repositories/document_recovery_fixture.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class DocumentRecoveryStoreTest : public testing::DocumentRecoveryTest {};

// Checks both levels of sharing: a repeated checkpoint adds no revision, and a revision with known
// content adds no blob.
TEST_F(DocumentRecoveryStoreTest, IdenticalCheckpointsKeepOneRevisionAndOneBlob)
{
    const DocumentDraftSession session = bind();
    const QString first = store.checkpoint(session, typed(u"Bir"_s));
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(store.checkpoint(session, typed(u"Bir"_s)), first);
    // The same content with a different reason still returns the first revision, whose reason
    // stays "checkpoint", as the query below shows.
    EXPECT_EQ(store.inSessionTransaction(session, [&](SqlConnection &db) {
        return store.checkpointInTransaction(db, session, typed(u"Bir"_s), DocumentRevisionReason::beforeRestore);
    }),
              first);
    EXPECT_EQ(rows(u"local_document_revisions"_s), 1);
    EXPECT_EQ(rows(u"local_document_snapshot_blobs"_s), 1);
    EXPECT_EQ(db.value(u"SELECT reason FROM local_document_revisions"_s).toText(), u"checkpoint"_s);
    const SqlRow stored = db.query(u"SELECT * FROM local_document_revisions"_s).front();
    EXPECT_EQ(stored.text(u"owner_kind"_s), u"creator"_s);
    EXPECT_EQ(stored.text(u"owner_created_at"_s), u"2024-03-01T09:00:00.000Z"_s);
    EXPECT_EQ(stored.text(u"account_scope"_s), QString()) << "no sync account";
    EXPECT_EQ(stored.text(u"fingerprint"_s), typed(u"Bir"_s).fingerprint());

    // Only the latest revision is compared: returning to older content stores it again, over
    // the blob it already has.
    const QString second = store.checkpoint(session, typed(u"İki"_s));
    const QString third = store.checkpoint(session, typed(u"Bir"_s));
    EXPECT_NE(second, first);
    EXPECT_NE(third, first);
    EXPECT_EQ(rows(u"local_document_revisions"_s), 3);
    // Three revisions share two blobs, because the first and the third have the same content.
    EXPECT_EQ(rows(u"local_document_snapshot_blobs"_s), 2);

    // Pages run from newest to oldest. The row id of an entry is the cursor for the next page and
    // is itself excluded, so starting from the newest of three leaves two. Zero is refused as a
    // cursor.
    const auto page = store.revisions(idea);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].id, third);
    EXPECT_EQ(page[2].id, first);
    const auto older = store.revisions(idea, page[0].rowid);
    ASSERT_EQ(older.size(), 2u);
    EXPECT_EQ(older[0].id, second);
    EXPECT_EQ(store.readRevision(idea, second)->encoded(), typed(u"İki"_s).encoded());
    EXPECT_EQ(store.readRevision(idea, u"yok"_s), std::nullopt);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.revisions(idea, 0); }), u"Geçersiz sürüm sayfalaması."_s);
}

TEST_F(DocumentRecoveryStoreTest, ADamagedBlobIsNeverTakenForTheContent)
{
    const DocumentDraftSession session = bind();
    const QString id = store.checkpoint(session, typed(u"Bir"_s));
    // A trailing space leaves the text valid JSON, so parsing alone would not notice the damage.
    db.execute(u"UPDATE local_document_snapshot_blobs SET snapshot_json = snapshot_json || ' '"_s);
    const QStringList before = dump();

    // The content has not changed, but the checkpoint must not answer with the existing revision
    // while its blob is damaged. Saving and reading both refuse, with different error types.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.checkpoint(session, typed(u"Bir"_s)); }),
              u"Belge sürümünün kurtarma blobu eksik veya bozuk; yeni kayıt durduruldu."_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.readRevision(idea, id); }),
              u"Belge sürümünün kurtarma blobu doğrulanamadı."_s);
    EXPECT_EQ(dump(), before);
}

TEST_F(DocumentRecoveryStoreTest, DraftSequencesOnlyGrowAndAcknowledgementKeepsNewerDrafts)
{
    const DocumentDraftSession session = bind();
    ASSERT_TRUE(store.writeDraft(session, 1, typed(u"a"_s)));
    // Sequences may skip numbers, here from 1 to 5. They only have to grow.
    const std::optional<DocumentDraftReceipt> fifth = store.writeDraft(session, 5, typed(u"abcde"_s));
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->draftSequence, 5);
    const QStringList afterFifth = dump();

    // For one session a lower number is ignored without an error, the same number with the same
    // content succeeds without writing, and the same number with other content is an error. A
    // delayed or repeated call therefore cannot overwrite newer text.
    EXPECT_EQ(store.writeDraft(session, 3, typed(u"abc"_s)), std::nullopt) << "a stale write";
    EXPECT_TRUE(store.writeDraft(session, 5, typed(u"abcde"_s))) << "the same write again";
    EXPECT_EQ(dump(), afterFifth) << "neither changes the row, not even updated_at";
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.writeDraft(session, 5, typed(u"başka"_s)); }),
              u"Aynı taslak sırasına farklı içerik yazılamaz."_s);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.writeDraft(session, 0, typed(u"a"_s)); }), u"Invalid draft sequence."_s);
    EXPECT_EQ(dump(), afterFifth);

    // Built by hand for sequence 4, which was never written. It is accepted because it is not
    // above the highest draft, 5. The saved mark moves to 4, and the draft stays although its text
    // equals the saved one, since the sequence decides.
    const auto fourth = DocumentDraftReceipt{session.sessionId(), 4, typed(u"abcde"_s)};
    EXPECT_TRUE(store.acknowledgeSaved(session, fourth, saved(u"abcde"_s)));
    SqlRow row = db.query(u"SELECT * FROM local_document_drafts"_s).front();
    EXPECT_EQ(row.integer(u"saved_sequence"_s), 4);
    EXPECT_EQ(row.optionalText(u"draft_json"_s), typed(u"abcde"_s).encoded()) << "draft 5 is newer than the save";
    EXPECT_EQ(store.recoverableDrafts(idea).size(), 1u);

    // Now the saved sequence reaches the latest draft, so the draft text is cleared and there is
    // nothing left to recover.
    EXPECT_TRUE(store.acknowledgeSaved(session, *fifth, saved(u"abcde"_s)));
    row = db.query(u"SELECT * FROM local_document_drafts"_s).front();
    EXPECT_EQ(row.integer(u"saved_sequence"_s), 5);
    EXPECT_TRUE(row.value(u"draft_json"_s).isNull());
    EXPECT_EQ(row.text(u"base_json"_s), saved(u"abcde"_s).encoded()) << "the saved state becomes the base";
    EXPECT_FALSE(store.acknowledgeSaved(session, *fifth, saved(u"abcde"_s))) << "nothing left to mark";
    EXPECT_TRUE(store.recoverableDrafts(idea).empty());
    EXPECT_EQ(store.writeDraft(session, 5, typed(u"abcde"_s)), std::nullopt) << "a saved sequence is stale";

    const QStringList afterSave = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] {
        // Sequence 9 lies above the highest draft on disk, 5. Accepting it would mark text as
        // saved that was never stored as a draft.
        store.acknowledgeSaved(session, DocumentDraftReceipt{session.sessionId(), 9, typed(u"x"_s)}, saved(u"x"_s));
    }),
              u"Diske alınmamış taslak kaydedildi olarak işaretlenemez."_s);
    // This receipt was already acknowledged, and with matching content the answer above was false.
    // With other content it is an error, so the comparison takes place even when nothing is left
    // to mark.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.acknowledgeSaved(session, *fifth, saved(u"başka"_s)); }),
              u"Kayıt yanıtı diske alınan taslakla eşleşmiyor."_s);
    EXPECT_EQ(dump(), afterSave);
}

// Binding a second session must not discard what the first one left unsaved. Sequences are counted
// per session, so the new one starts at 1 beside the older draft 2.
TEST_F(DocumentRecoveryStoreTest, AnUnsavedDraftOfAnEndedSessionStaysReadable)
{
    const DocumentDraftSession ended = bind();
    store.writeDraft(ended, 2, typed(u"kaybolmasın"_s));
    const DocumentDraftSession current = bind();
    store.writeDraft(current, 1, typed(u"yeni"_s));

    const auto drafts = store.recoverableDrafts(idea);
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[0].sessionId, current.sessionId()) << "newest first";
    EXPECT_EQ(drafts[1].sessionId, ended.sessionId());
    EXPECT_EQ(drafts[1].draftSequence, 2);
    const auto draft = store.readDraft(idea, ended.sessionId());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->snapshot.encoded(), typed(u"kaybolmasın"_s).encoded());
    EXPECT_EQ(store.readDraft(idea, u"yok"_s), std::nullopt);

    // The current session may restore from the ended one's draft, as previewed and no other.
    const DocumentRecoveryReference reference{ended.sessionId(), 2};
    EXPECT_EQ(store.inSessionTransaction(current, [&](SqlConnection &db) {
        return store.readSelectedInTransaction(db, current, reference, draft->snapshot).encoded();
    }),
              draft->snapshot.encoded());
    // Drops the result, as the calls below are made for their errors: a sequence that no longer
    // matches, a preview with other content, and an id that does not exist.
    const auto selected = [&](const DocumentRecoveryReference &ref, const DocumentRevisionSnapshot &previewed) {
        store.inSessionTransaction(current, [&](SqlConnection &db) {
            store.readSelectedInTransaction(db, current, ref, previewed);
        });
    };
    EXPECT_EQ(errorMessageOf<StateError>([&] { selected({ended.sessionId(), 1}, draft->snapshot); }),
              u"Seçili taslak değişti. Yeniden açın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { selected(reference, typed(u"başka"_s)); }),
              u"Kurtarma önizlemesi artık seçili kayıtla eşleşmiyor."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { selected({u"yok"_s}, draft->snapshot); }),
              u"Seçili kurtarma kaydı artık yok. Yeniden açın."_s);
}

TEST_F(DocumentRecoveryStoreTest, BindingRefusesAnyStateThatIsNoLongerTheStoredOne)
{
    // These three readings stand for what the editor loaded. They are taken before any change and
    // reused in every case, so each change makes them out of date.
    const DocumentRevisionSnapshot loaded = storedSnapshot();
    const QList<CreatorIdeaTask> tasks = storedTasks();
    const CreatorContentIdea opened = storedIdea();
    struct Case {
        const char *name;
        QString change;
        QString undo;
        QString message;
    };
    const QString layoutSyncId = u"creator-layout:"_s + *opened.syncId();
    // Every case changes one part of the stored state and undoes it afterwards, so the next starts
    // from the loaded state. The creation instant differs by a single millisecond, which is enough
    // to count as another document.
    const Case cases[] = {
        {"a block edited elsewhere", u"UPDATE creator_idea_tasks SET title = 'X' WHERE title = 'Çekim'"_s,
         u"UPDATE creator_idea_tasks SET title = 'Çekim' WHERE title = 'X'"_s,
         u"Belge yüklenirken içerik değişti. Editörü yeniden açın."_s},
        {"a layout written meanwhile",
         u"INSERT INTO creator_workspace_documents (sync_id, document_json, created_at) "
         "VALUES ('"_s + layoutSyncId + u"', '{}', '2024-03-01T09:00:00.000Z')"_s,
         u"DELETE FROM creator_workspace_documents"_s,
         u"Belge yüklenirken sütun düzeni değişti. Editörü yeniden açın."_s},
        {"a renamed idea", u"UPDATE creator_content_ideas SET title = 'Yeni'"_s,
         u"UPDATE creator_content_ideas SET title = 'Video planı'"_s,
         u"Belge yüklenirken başlığı değişti. Editörü yeniden açın."_s},
        {"an archived idea", u"UPDATE creator_content_ideas SET is_deleted = 1"_s,
         u"UPDATE creator_content_ideas SET is_deleted = 0"_s, u"Belge bulunamadı veya kimliği geçersiz."_s},
        {"another creation instant", u"UPDATE creator_content_ideas SET created_at = '2024-03-01T09:00:00.001Z'"_s,
         u"UPDATE creator_content_ideas SET created_at = '2024-03-01T09:00:00.000Z'"_s,
         u"Kurtarma oturumunun belge kimliği değişti."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(c.change);
        // Taken after the change, so the comparison shows what the refused binding wrote and not
        // the change itself.
        const QStringList before = dump();
        // The current generation is passed, which leaves the changed row as the only reason for a
        // refusal.
        EXPECT_EQ(errorMessageOf<StateError>(
                      [&] { store.bindCreatorEditor(loaded, std::nullopt, tasks, store.restoreGeneration(), opened); }),
                  c.message);
        EXPECT_EQ(dump(), before);
        db.execute(c.undo);
    }
    // The stored state matches again here, so the wrong generation, 7 instead of 0, is enough to
    // refuse.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.bindCreatorEditor(loaded, std::nullopt, tasks, 7, opened); }),
              u"Belge veya veritabanı değişti. Editörü yeniden açın."_s);
    EXPECT_NO_THROW(store.bindCreatorEditor(loaded, std::nullopt, tasks, 0, opened));
    EXPECT_EQ(rows(u"local_document_drafts"_s), 0) << "binding writes nothing";
}

TEST_F(DocumentRecoveryStoreTest, AnAccountChangeEndsSessionsButKeepsTheHistory)
{
    const DocumentDraftSession session = bind();
    const QString revision = store.checkpoint(session, typed(u"önce"_s));
    // The session was bound without an account. Binding one changes the owner's scope, and the
    // three calls below are refused for that reason.
    db.bindAccount();
    const QStringList before = dump();
    for (const auto &call : std::vector<std::function<void()>>{
             [&] { store.verifySession(session); }, [&] { store.writeDraft(session, 1, typed(u"a"_s)); },
             [&] { store.checkpoint(session, typed(u"a"_s)); }})
        EXPECT_EQ(errorMessageOf<StateError>(call), u"Belge veya hesap kimliği değişti."_s);
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(store.revisions(idea).size(), 1u);
    EXPECT_EQ(store.revisions(idea).front().id, revision);

    const DocumentDraftSession signedIn = bind();
    EXPECT_EQ(signedIn.owner().accountScope, u"account-1"_s);
    // The revision was made without an account, yet the same content under account-1 returns its
    // id instead of adding a second one.
    EXPECT_EQ(store.checkpoint(signedIn, typed(u"önce"_s)), revision) << "one history across accounts";

    // Archiving ends the session's validity but not the access to the history, because the list of
    // revisions does not require an active idea.
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    EXPECT_EQ(store.revisions(idea).size(), 1u) << "an archived idea's history is readable";
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.verifySession(signedIn); }),
              u"Belge bulunamadı veya kimliği geçersiz."_s);
}

// After a restore, rows may look the same and still belong to another state of the file. The
// generation, now 1, tells them apart, so sessions bound under 0 are refused.
TEST_F(DocumentRecoveryStoreTest, ARestoredFileRefusesEverySessionOfTheOldOne)
{
    const DocumentDraftSession session = bind();
    store.writeDraft(session, 1, typed(u"a"_s));
    restoreDatabase();
    ASSERT_EQ(store.restoreGeneration(), 1);
    const QStringList before = dump();
    for (const auto &call : std::vector<std::function<void()>>{
             [&] { store.verifySession(session); }, [&] { store.writeDraft(session, 2, typed(u"ab"_s)); },
             [&] { store.checkpoint(session, typed(u"ab"_s)); },
             [&] { store.acknowledgeSaved(session, {session.sessionId(), 1, typed(u"a"_s)}, saved(u"a"_s)); }})
        EXPECT_EQ(errorMessageOf<StateError>(call), u"Veritabanı değişti. Belgeyi yeniden açın."_s);
    EXPECT_EQ(dump(), before);
    // Tasks and idea are read afresh from the restored file, but generation 0 shows that the
    // caller's base is older, so the editor has to load everything again.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
        store.bindCreatorEditor(session.base(), std::nullopt, storedTasks(), 0, storedIdea());
    }),
              u"Belge veya veritabanı değişti. Editörü yeniden açın."_s);
}

} // namespace
} // namespace orvel
