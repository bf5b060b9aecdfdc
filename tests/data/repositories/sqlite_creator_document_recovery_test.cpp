/*
 * Tests for bringing a stored revision or a crashed editor's draft of a document back, either over
 * the current document or as a separate copy. A restore first reads the target, meaning the
 * layout, tasks and snapshot as they stand, and hands these back together with the previewed
 * content, so a change on either side after the preview is refused. The last argument names the
 * stored source: a revision id, or a session id with the draft's number. Refused calls are checked
 * by comparing database dumps from before and after.
 */
#include "data/repositories/document_recovery_fixture.h"

#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_document_recovery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorDocumentRecoveryTest : public testing::DocumentRecoveryTest {
protected:
    // The order matters: the checkpoint needs the bound session. `original` becomes the revision
    // of the fixture document before any test has changed it.
    void SetUp() override
    {
        DocumentRecoveryTest::SetUp();
        session.emplace(bind());
        original = store.checkpoint(*session, storedSnapshot());
    }

    // Reads target and revision right before restoring, so both match the database unless the
    // revision itself is unfit. The revision must exist for `idea`, as the result of readRevision
    // is dereferenced unchecked.
    CreatorDocumentRecoveryResult restore(const QString &revision)
    {
        const CreatorDocumentRecoveryTarget target = recovery.readTarget(*session);
        const DocumentRevisionSnapshot previewed = *store.readRevision(idea, revision);
        return recovery.restore(target.layout, target.tasks, previewed, target.snapshot, *session, {revision});
    }
    // Stores the snapshot as a revision first, because a copy is made from a stored source whose
    // id goes along with the content.
    CreatorDocumentRecoveryResult copy(const DocumentRevisionSnapshot &snapshot)
    {
        const QString revision = store.checkpoint(*session, snapshot);
        return recovery.createCopy(*store.readRevision(idea, revision), *session, {revision});
    }
    // Lists reasons oldest first by rowid, the reverse of store.revisions, where index 0 is the
    // newest.
    std::vector<QString> reasons()
    {
        std::vector<QString> stored;
        for (const SqlRow &row : db.query(u"SELECT reason FROM local_document_revisions ORDER BY rowid"_s))
            stored.push_back(row.text(u"reason"_s));
        return stored;
    }

    SqliteCreatorDocumentRecovery recovery{db.database(), clock};
    // Empty until SetUp binds it, since members are constructed before SetUp runs.
    std::optional<DocumentDraftSession> session;
    QString original;
};

TEST_F(CreatorDocumentRecoveryTest, ARestoreBringsTheRevisionBackAndKeepsTheStateBefore)
{
    const QString shotSyncId = db.value(u"SELECT sync_id FROM creator_idea_tasks WHERE id = ?"_s, {shot}).toText();
    const DocumentRevisionSnapshot before = storedSnapshot();
    // Covers three kinds of change at once: an edited block, a removed block, and a new title and
    // body on the idea.
    db.execute(u"UPDATE creator_idea_tasks SET title = 'Değişti' WHERE id = ?"_s, {shot});
    db.execute(u"DELETE FROM creator_idea_tasks WHERE id = ?"_s, {edit});
    db.execute(u"UPDATE creator_content_ideas SET title = 'Yeni ad', markdown_body = 'gövde'"_s);
    const DocumentRevisionSnapshot changed = storedSnapshot();

    const CreatorDocumentRecoveryResult result = restore(original);
    EXPECT_EQ(result.idea.title(), u"Video planı"_s);
    EXPECT_EQ(result.idea.markdownBody(), QString()) << "the stored document's body comes back with it";
    ASSERT_EQ(result.tasks.size(), 3);
    EXPECT_EQ(result.tasks[1].id(), shot) << "a block that keeps its sync id keeps its task";
    EXPECT_EQ(result.tasks[1].syncId(), shotSyncId);
    EXPECT_EQ(result.tasks[1].title(), u"Çekim"_s);
    EXPECT_NE(result.tasks[2].id(), edit) << "the deleted block comes back as a new task";
    EXPECT_EQ(result.tasks[2].title(), u"Kurgu"_s);
    // The first entry comes from SetUp. The restore adds two: the state it is about to replace,
    // then the document it has brought back.
    EXPECT_EQ(reasons(), (std::vector<QString>{u"checkpoint"_s, u"beforeRestore"_s, u"checkpoint"_s}));
    const auto revisions = store.revisions(idea);
    // Index 1 is the beforeRestore entry, so the replaced state can itself be restored in full.
    EXPECT_EQ(store.readRevision(idea, revisions[1].id)->encoded(), changed.encoded());
    EXPECT_EQ(storedSnapshot().title(), before.title());
    EXPECT_EQ(storedSnapshot().blockCount(), before.blockCount());

    // The document already is the latest revision: a second restore verifies and adds nothing.
    restore(revisions[0].id);
    EXPECT_EQ(reasons().size(), 3u);

    // A revision without a body of its own leaves the stored body.
    db.execute(u"UPDATE creator_content_ideas SET markdown_body = 'gövde'"_s);
    // The typed snapshot has one block and no body, so the three tasks shrink to one while the
    // body stays.
    const CreatorDocumentRecoveryResult single = restore(store.checkpoint(*session, typed(u"tek blok"_s)));
    EXPECT_EQ(single.idea.markdownBody(), u"gövde"_s);
    ASSERT_EQ(single.tasks.size(), 1);
    EXPECT_EQ(single.tasks[0].title(), u"tek blok"_s);
}

// A crashed editor's draft, once restored, is the document and a revision: it is no longer
// offered as recoverable.
TEST_F(CreatorDocumentRecoveryTest, ARestoredDraftIsNoLongerOffered)
{
    // A second session on the same idea plays the crashed editor. Its draft is written but never
    // checkpointed.
    const DocumentDraftSession crashed = bind();
    ASSERT_TRUE(store.writeDraft(crashed, 1, typed(u"çökmeden önce"_s)));
    ASSERT_EQ(store.recoverableDrafts(idea).size(), 1u);

    const CreatorDocumentRecoveryTarget target = recovery.readTarget(*session);
    const DocumentRecoveryDraft draft = *store.readDraft(idea, crashed.sessionId());
    // The source is the crashed session's id with 1, the number its draft was written under, while
    // the restore itself runs in the live session.
    const CreatorDocumentRecoveryResult result = recovery.restore(target.layout, target.tasks, draft.snapshot,
                                                                  target.snapshot, *session, {crashed.sessionId(), 1});
    ASSERT_EQ(result.tasks.size(), 1);
    EXPECT_EQ(result.tasks[0].title(), u"çökmeden önce"_s);
    EXPECT_TRUE(store.recoverableDrafts(idea).empty());
    EXPECT_FALSE(store.readDraft(idea, crashed.sessionId()));
}

TEST_F(CreatorDocumentRecoveryTest, EveryRefusedRestoreLeavesTheDatabaseAsItWas)
{
    // Checkpoints accept content that a restore refuses: a title of spaces, one of 501 characters
    // against a limit of 500, and a block with a line break.
    const QString blank = store.checkpoint(*session, typed(u"metin"_s, u"   "_s));
    const QString tooLong = store.checkpoint(*session, typed(u"metin"_s, QString(501, u'a')));
    const QString broken = store.checkpoint(*session, typed(u"iki\nsatır"_s));
    const QString latest = store.checkpoint(*session, typed(u"son"_s));
    struct Case {
        const char *name;
        std::function<void()> call;
        QString message;
        // Runs before the dump is taken, so its own changes are not mistaken for effects of the
        // refused call. Cases that need no set-up keep the empty default.
        std::function<void()> prepare = [] {};
    };
    // Filled by one case's `prepare` and read by its `call`. Both lambdas capture it by reference,
    // so the call sees the target as it was before the block was edited.
    std::optional<CreatorDocumentRecoveryTarget> opened;
    const Case cases[] = {
        {"a blank title", [&] { restore(blank); }, u"Bu sürümün belge adı boş. Ayrı kopya oluşturabilirsiniz."_s},
        {"a title over the limit", [&] { restore(tooLong); },
         u"Belge adı desteklenen sınırı aşıyor. Kaynak geçmişi korundu."_s},
        {"a line break in a block", [&] { restore(broken); },
         u"Bu sürümün blok yapısı desteklenmiyor. Hiçbir içerik değiştirilmedi."_s},
        {"a block edited after the preview",
         [&] {
             recovery.restore(opened->layout, opened->tasks, *store.readRevision(idea, latest), opened->snapshot,
                              *session, {latest});
         },
         u"Belge önizlemeden sonra değişti. Hiçbir içerik değiştirilmedi; geçmişi yeniden açın."_s,
         [&] {
             opened.emplace(recovery.readTarget(*session));
             db.execute(u"UPDATE creator_idea_tasks SET title = 'Başka pencere' WHERE id = ?"_s, {intro});
         }},
        {"another previewed content",
         [&] {
             // The target is current and the revision exists, but the content passed in is not
             // what is stored under `latest`.
             const CreatorDocumentRecoveryTarget target = recovery.readTarget(*session);
             recovery.restore(target.layout, target.tasks, typed(u"başka"_s), target.snapshot, *session, {latest});
         },
         u"Kurtarma önizlemesi artık seçili kayıtla eşleşmiyor."_s},
        {"a running timer on a block", [&] { restore(latest); },
         u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s,
         [&] { db.startTimerOn(u"creator_task"_s, shot); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QStringList before = dump();
        EXPECT_EQ(errorMessageOf<StateError>(c.call), c.message);
        EXPECT_EQ(dump(), before) << "not even a revision";
        // Undoes what `prepare` may have left behind, a running timer or a renamed block, so that
        // the next case is refused for its own reason.
        db.execute(u"DELETE FROM active_timer"_s);
        db.execute(u"UPDATE creator_idea_tasks SET title = 'Giriş' WHERE id = ?"_s, {intro});
    }

    restoreDatabase();
    const QStringList before = dump();
    // The session was bound before the database was restored, so it can no longer read a target or
    // make a copy, even though the calls are otherwise well formed.
    EXPECT_EQ(errorMessageOf<StateError>([&] { recovery.readTarget(*session); }),
              u"Veritabanı değişti. Belgeyi yeniden açın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { recovery.createCopy(typed(u"son"_s), *session, {latest}); }),
              u"Veritabanı değişti. Belgeyi yeniden açın."_s);
    EXPECT_EQ(dump(), before);
}

TEST_F(CreatorDocumentRecoveryTest, ACopyIsANewIdeaNamedWithinTheTitleLimit)
{
    struct Case {
        QString title;
        QString expected;
    };
    // The suffix is 19 characters long. A title of 481 takes it and reaches exactly 500; at 482
    // the result would be 501, so the title is kept without it. A blank title is replaced by
    // `Belge` before the suffix is added.
    const Case cases[] = {
        {u"  "_s, u"Belge — kurtarılan kopya"_s},
        {QString(481, u'a'), QString(481, u'a') + u" — kurtarılan kopya"_s},
        {QString(482, u'b'), QString(482, u'b')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.left(30).toStdString());
        const CreatorDocumentRecoveryResult result = copy(typed(u"kopya metni"_s, c.title));
        EXPECT_EQ(result.idea.title(), c.expected);
        EXPECT_LE(result.idea.title().size(), 500);
        EXPECT_NE(result.idea.id(), idea);
        ASSERT_EQ(result.tasks.size(), 1);
        EXPECT_EQ(result.tasks[0].title(), u"kopya metni"_s);
        // The new task must hang on the new idea, or the copy would add blocks to the source
        // document.
        EXPECT_EQ(result.tasks[0].ideaId(), result.idea.id());
    }
    EXPECT_EQ(storedTasks().size(), 3) << "the source is not touched";

    // At 501 characters the title is over the limit even without the suffix, and the copy is
    // refused instead of being given a shortened name. The checkpoint comes before the dump
    // because it adds a revision row.
    const QString tooLong = store.checkpoint(*session, typed(u"x"_s, QString(501, u'c')));
    const QStringList before = dump();
    EXPECT_EQ(errorMessageOf<StateError>(
                  [&] { recovery.createCopy(*store.readRevision(idea, tooLong), *session, {tooLong}); }),
              u"Belge adı desteklenen sınırı aşıyor. Kaynak geçmişi korundu."_s);
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace orvel
