#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/document/creator_revision_projection.h"
#include "services/recovery/document_recovery_journal.h"
#include "services/recovery/pending_editor_saves.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace orvel {
namespace {

// The real recovery store, whose marking of a draft as saved waits until the test lets it go.
class AcknowledgementHeldStore final : public SqliteDocumentRecoveryStore {
public:
    AcknowledgementHeldStore(AppDatabase &database, std::shared_future<void> released)
        : SqliteDocumentRecoveryStore(database), _released(std::move(released))
    {
    }
    bool acknowledgeSaved(const DocumentDraftSession &session, const DocumentDraftReceipt &receipt,
                          const DocumentRevisionSnapshot &saved) override
    {
        ++marks;
        _released.wait();
        return SqliteDocumentRecoveryStore::acknowledgeSaved(session, receipt, saved);
    }
    std::atomic<int> marks{0};

private:
    std::shared_future<void> _released;
};

// The autosave's write runs on the workspace's worker; here every write waits at the store until
// the test lets it go, so the window can be used while one is under way.
class CreatorDocumentWorkspaceAutosaveTest : public testing::CreatorDocumentWorkspaceFixture {
protected:
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag releasedOnce;
    std::atomic<int> writes{0};

    void letGo() { std::call_once(releasedOnce, [this] { release.set_value(); }); }
    void TearDown() override
    {
        // A failed check must not leave a close waiting for a write that is never let go.
        letGo();
        CreatorDocumentWorkspaceFixture::TearDown();
    }

    void openHeldAtTheStore()
    {
        open(1000, 700, false, [this](CreatorDocumentWorkspaceParameters &parameters) {
            parameters.saveDocument = [this, save = parameters.saveDocument](
                                          const QList<CreatorIdeaDocumentBlock> &blocks,
                                          const QList<CreatorIdeaTask> &expected) {
                ++writes;
                released.wait();
                return save(blocks, expected);
            };
        });
    }
    // With recovery, the saves go through at once and the acknowledgement after them is held.
    std::shared_ptr<AcknowledgementHeldStore> openWithTheAcknowledgementHeld()
    {
        const auto held = std::make_shared<AcknowledgementHeldStore>(files.database(), released);
        open(1000, 700, true, [&](CreatorDocumentWorkspaceParameters &parameters) {
            parameters.recoveryPorts->store = held;
        });
        return held;
    }
    // Types " bir", lets the autosave store it and returns once the worker marks its draft.
    void typeUntilTheAcknowledgementRuns(const AcknowledgementHeldStore &held)
    {
        typeAtEnd(*workspace->paneEditor(0), u" bir"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.marks.load() == 1; }, 5000));
        EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış bir"_s}));
        EXPECT_TRUE(workspace->recoveryJournal()->acknowledgementPending());
    }
    // An unsaved draft of another editor of the idea, as a program killed while typing leaves it.
    void leaveAnotherEditorsDraft()
    {
        SqliteDocumentRecoveryStore other(files.database());
        QList<CreatorIdeaTask> tasks;
        for (const SqlRow &row : files.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ?"_s, {ideaId}))
            tasks << CreatorIdeaTask::fromDatabaseMap(row);
        const CreatorContentIdea stored = CreatorContentIdea::fromDatabaseMap(
            files.query(u"SELECT * FROM creator_content_ideas WHERE id = ?"_s, {ideaId}).front());
        const std::vector<SqlRow> layout =
            files.query(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"_s,
                        {u"creator-layout:"_s + ideaSyncId});
        const DocumentRevisionSnapshot loaded =
            creatorCanonicalRevision(std::nullopt, stored.markdownBody(), tasks, stored.title());
        const DocumentDraftSession session = other.bindCreatorEditor(
            loaded, layout.empty() ? std::nullopt : layout.front().optionalText(u"document_json"_s), tasks,
            other.restoreGeneration(), stored);
        ASSERT_TRUE(other.writeDraft(session, 1, loaded));
    }
    DocumentEditingSession &session() { return workspace->paneEditor(0)->session(); }
    // Types " bir" after the last paragraph, lets the pause run out and returns once the worker
    // holds that write; then types " iki" while it is held.
    void typeDuringAHeldSave()
    {
        typeAtEnd(*workspace->paneEditor(0), u" bir"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return writes.load() == 1; }, 5000));
        EXPECT_TRUE(session().isSaving());
        typeAtEnd(*workspace->paneEditor(0), u" iki"_s);
        EXPECT_EQ(editorText(0), u"Giriş\nKapanış bir iki"_s) << "the window took the keys meanwhile";
        EXPECT_TRUE(session().hasUnsavedChanges()) << "what came after the save's copy counts as unsaved";
        EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s}));
    }
    // Lets the held write go from another thread a little later: the UI thread is meant to wait.
    std::thread releaseSoon()
    {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            letGo();
        });
    }
};

TEST_F(CreatorDocumentWorkspaceAutosaveTest, TypingWhileTheWorkerSavesIsStoredByTheNextSaveAndNotAcknowledgedEarly)
{
    openHeldAtTheStore();
    typeDuringAHeldSave();
    letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isSaving() && !session().hasUnsavedChanges(); }, 5000));
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış bir iki"_s}));
    EXPECT_EQ(writes.load(), 2);
    // The workspace follows its own save back without taking it for a change from elsewhere.
    testing::settle();
    EXPECT_FALSE(session().hasConflict());
    EXPECT_FALSE(workspace->layoutMessage());
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış bir iki"_s);
}

TEST_F(CreatorDocumentWorkspaceAutosaveTest, AFlushDuringTheWorkersSaveWaitsForItAndStoresTheRest)
{
    openHeldAtTheStore();
    typeDuringAHeldSave();
    std::thread releaser = releaseSoon();
    const bool flushed = workspace->flush();
    releaser.join();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış bir iki"_s}));
    EXPECT_EQ(writes.load(), 2) << "the held write once, then the rest; nothing written twice";
    EXPECT_FALSE(session().isSaving());
    EXPECT_FALSE(session().hasUnsavedChanges());
    testing::settle();
    EXPECT_EQ(writes.load(), 2);
}

TEST_F(CreatorDocumentWorkspaceAutosaveTest, ClosingDuringTheWorkersSaveEndsWithEverythingStored)
{
    openHeldAtTheStore();
    typeDuringAHeldSave();
    std::thread releaser = releaseSoon();
    window.reset();
    releaser.join();
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış bir iki"_s}));
    EXPECT_EQ(writes.load(), 2);
}

TEST_F(CreatorDocumentWorkspaceAutosaveTest, TextTypedWhileTheAcknowledgementRunsOnTheWorkerIsNotAcknowledged)
{
    const std::shared_ptr<AcknowledgementHeldStore> held = openWithTheAcknowledgementHeld();
    const qint64 revisions = revisionCount();
    typeUntilTheAcknowledgementRuns(*held);
    typeAtEnd(*workspace->paneEditor(0), u" iki"_s);
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış bir iki"_s) << "the window took the keys meanwhile";

    letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->recoveryJournal()->acknowledgementPending(); }, 5000));
    EXPECT_EQ(workspace->recoveryMessage(), u"Belge kaydedildi; kurtarma geçmişi güncellenemedi. Yeniden deneyin."_s);
    EXPECT_EQ(revisionCount(), revisions) << "no checkpoint for a save a newer draft overtook";
    ASSERT_EQ(drafts().size(), 1u);
    const qint64 markedBeforeTheKeys = drafts().front().savedSequence;
    EXPECT_LT(markedBeforeTheKeys, workspace->recoveryJournal()->stagedSequence());

    // The next autosave stores the keys, and its acknowledgement then covers them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->marks.load() == 2 && !workspace->recoveryMessage(); }, 5000));
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış bir iki"_s}));
    const DraftRow row = drafts().front();
    EXPECT_GT(row.savedSequence, markedBeforeTheKeys);
    EXPECT_EQ(row.savedSequence, row.draftSequence);
    EXPECT_FALSE(row.draftJson);
}

// A save that lands while the acknowledgement of the one before runs on the worker asks for its
// own run after it, instead of failing on a journal that runs one at a time.
TEST_F(CreatorDocumentWorkspaceAutosaveTest, ASaveDuringTheAcknowledgementOnTheWorkerIsAcknowledgedAfterIt)
{
    const std::shared_ptr<AcknowledgementHeldStore> held = openWithTheAcknowledgementHeld();
    typeUntilTheAcknowledgementRuns(*held);
    typeAtEnd(*workspace->paneEditor(0), u" iki"_s);
    const QStringList bothSaved{u"Giriş"_s, u"Kapanış bir iki"_s};
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTitles() == bothSaved; }, 5000));
    testing::settle();
    EXPECT_EQ(held->marks.load(), 1) << "one run at a time";
    EXPECT_EQ(workspace->recoveryMessage(), std::nullopt) << "the save's run waits for the one under way";

    letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->marks.load() == 2 && !workspace->recoveryMessage(); }, 5000));
    ASSERT_EQ(drafts().size(), 1u);
    const DraftRow row = drafts().front();
    EXPECT_EQ(row.savedSequence, row.draftSequence);
    EXPECT_FALSE(row.draftJson);
}

TEST_F(CreatorDocumentWorkspaceAutosaveTest, ClosingDuringTheAcknowledgementOnTheWorkerEndsWithItStoredOnce)
{
    const std::shared_ptr<AcknowledgementHeldStore> held = openWithTheAcknowledgementHeld();
    typeUntilTheAcknowledgementRuns(*held);
    const qint64 revisions = revisionCount();
    std::thread releaser = releaseSoon();
    // The window's close barrier flushes every open editor first.
    std::optional<bool> closed;
    PendingEditorSaves::instance().flushAll([&](bool saved) { closed = saved; });
    window.reset();
    releaser.join();
    EXPECT_EQ(closed, true);
    EXPECT_EQ(held->marks.load(), 1) << "the close waited for the run instead of marking again";
    EXPECT_EQ(revisionCount(), revisions + 1) << "the flush's checkpoint of the saved text";
    ASSERT_EQ(drafts().size(), 1u);
    const DraftRow row = drafts().front();
    EXPECT_EQ(row.savedSequence, row.draftSequence);
    EXPECT_FALSE(row.draftJson) << "nothing is offered for recovery after the close";
    testing::settle();
    EXPECT_EQ(held->marks.load(), 1);
}

// A flush takes in the autosave's acknowledgement running on the worker instead of marking
// again, and checkpoints and counts through its own run; a flush with nothing new to mark still
// counts the drafts other editors left since.
TEST_F(CreatorDocumentWorkspaceAutosaveTest, AFlushDuringTheAcknowledgementOnTheWorkerMarksOnceAndCountsTheOtherDrafts)
{
    const std::shared_ptr<AcknowledgementHeldStore> held = openWithTheAcknowledgementHeld();
    typeUntilTheAcknowledgementRuns(*held);
    const qint64 revisions = revisionCount();
    leaveAnotherEditorsDraft();
    std::thread releaser = releaseSoon();
    const bool flushed = workspace->flush();
    releaser.join();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(held->marks.load(), 1) << "the flush waited for the run instead of marking again";
    EXPECT_EQ(revisionCount(), revisions + 1) << "the flush's checkpoint of the saved text";
    EXPECT_EQ(workspace->recoverableDraftCount(), 1);
    EXPECT_FALSE(workspace->recoveryMessage());

    leaveAnotherEditorsDraft();
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(workspace->recoverableDraftCount(), 2);
    testing::settle();
    EXPECT_EQ(held->marks.load(), 1);
    ASSERT_TRUE(find<QLabel>(u"creator-document-recovery-message"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-recovery-message"_s)->text(),
              u"Bu cihazda 2 kurtarılabilir taslak var."_s);
    int unsaved = 0;
    for (const DraftRow &row : drafts())
        unsaved += row.draftJson ? 1 : 0;
    EXPECT_EQ(unsaved, 2) << "only the other editors' drafts are offered";
}

} // namespace
} // namespace orvel
