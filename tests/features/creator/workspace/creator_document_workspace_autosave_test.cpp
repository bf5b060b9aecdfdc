#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace orvel {
namespace {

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

} // namespace
} // namespace orvel
