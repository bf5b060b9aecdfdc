#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include "data/repositories/sqlite_creator_workspace_store.h"
#include "data/repositories/sqlite_document_recovery_store.h"

#include <QSemaphore>
#include <QToolButton>
#include <QThread>
#include <atomic>

namespace orvel {
namespace {

// Holds a call until the test lets it go and tells on which thread it ran. Bounded: a call on
// the window's thread would otherwise wait for ever.
struct HeldCall {
    void enter()
    {
        ranOn = QThread::currentThread();
        if (held)
            released.tryAcquire(1, 3000);
    }
    void release()
    {
        held = false;
        released.release();
    }
    std::atomic<bool> held = true;
    std::atomic<QThread *> ranOn = nullptr;
    QSemaphore released;
};

class HeldWorkspaceStore final : public SqliteCreatorWorkspaceStore {
public:
    using SqliteCreatorWorkspaceStore::SqliteCreatorWorkspaceStore;
    std::optional<Json> read(const QString &key) override
    {
        if (key.startsWith(u"layout:"_s))
            layoutRead.enter();
        return SqliteCreatorWorkspaceStore::read(key);
    }
    HeldCall layoutRead;
};

class HeldRecoveryStore final : public SqliteDocumentRecoveryStore {
public:
    using SqliteDocumentRecoveryStore::SqliteDocumentRecoveryStore;
    DocumentDraftSession bindCreatorEditor(const DocumentRevisionSnapshot &loaded,
                                           const std::optional<QString> &layoutJson,
                                           const QList<CreatorIdeaTask> &tasks, qint64 generation,
                                           const CreatorContentIdea &idea) override
    {
        binding.enter();
        return SqliteDocumentRecoveryStore::bindCreatorEditor(loaded, layoutJson, tasks, generation, idea);
    }
    HeldCall binding;
};

// Whether the editor's surface had the layout of its text when it was first painted.
class FirstSurfacePaint final : public QObject {
public:
    explicit FirstSurfacePaint(CreatorEditorViewport &surface) : _surface(surface)
    {
        surface.viewport()->installEventFilter(this);
    }
    std::optional<bool> laidOut;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !laidOut)
            laidOut = _surface.captureViewPosition().has_value();
        return false;
    }

private:
    CreatorEditorViewport &_surface;
};

class CreatorDocumentWorkspaceOpeningTest : public testing::CreatorDocumentWorkspaceFixture {
protected:
    QStringList draftTexts()
    {
        QStringList texts;
        for (const SqlRow &row : files.query(
                 u"SELECT draft_json FROM local_document_drafts WHERE owner_sync_id = ? AND draft_json IS NOT NULL"_s,
                 {ideaSyncId}))
            texts << row.text(u"draft_json"_s);
        return texts;
    }
};

// The layout is read off the window's thread: the workspace shows its progress, and no column to
// type into, until the read arrives.
TEST_F(CreatorDocumentWorkspaceOpeningTest, TheDocumentIsReadOffTheWindowsThreadWhileTheProgressShows)
{
    const auto held = std::make_shared<HeldWorkspaceStore>(files.database());
    waitsForOpening = false;
    open(1000, 700, false, [held](CreatorDocumentWorkspaceParameters &parameters) { parameters.store = held; });

    EXPECT_TRUE(workspace->isLoading());
    EXPECT_TRUE(find(u"creator-document-progress"_s));
    EXPECT_FALSE(workspace->document());
    EXPECT_FALSE(workspace->columns());
    EXPECT_FALSE(workspace->paneEditor(0));
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_opening_progress"_s));

    held->layoutRead.release();
    waitForOpening();
    ASSERT_TRUE(workspace->paneEditor(0));
    EXPECT_EQ(workspace->document()->tasks().size(), 2);
    EXPECT_FALSE(find(u"creator-document-progress"_s));
    EXPECT_NE(held->layoutRead.ranOn.load(), nullptr);
    EXPECT_NE(held->layoutRead.ranOn.load(), QThread::currentThread());
}

// Text typed into a built column while the opening still binds the crash recovery off the
// window's thread stays in the column, becomes the first crash draft and is saved.
TEST_F(CreatorDocumentWorkspaceOpeningTest, TextTypedBeforeTheOpeningEndsIsKept)
{
    const auto held = std::make_shared<HeldRecoveryStore>(files.database());
    waitsForOpening = false;
    open(1000, 700, true, [held](CreatorDocumentWorkspaceParameters &parameters) {
        parameters.recoveryPorts->store = held;
    });
    ASSERT_TRUE(testing::processEventsUntil([this] { return workspace->paneEditor(0) != nullptr; }));
    CreatorNativeDocumentEditor &built = *workspace->paneEditor(0);
    // The column is first painted with its text laid out: the surface lays it out ahead of the
    // repaint its showing asks for.
    FirstSurfacePaint firstPaint(*built.surface());
    auto *counts = built.findChild<QToolButton *>(u"creator-open-counts"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return firstPaint.laidOut && built.surface()->captureViewPosition()
               && !counts->text().contains(u"sayılıyor"_s);
    }));
    EXPECT_TRUE(*firstPaint.laidOut);
    EXPECT_EQ(counts->text(), u"1. sütun · 2 kelime"_s);
    // The scroll bars follow in the events the count's arrival left.
    testing::settle();
    ASSERT_TRUE(workspace->isLoading());
    EXPECT_FALSE(workspace->recoveryJournal());
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_opening_columns"_s));

    typeAtEnd(*workspace->paneEditor(0), u" taslak"_s);
    held->binding.release();
    waitForOpening();
    ASSERT_TRUE(workspace->recoveryJournal());
    EXPECT_NE(held->binding.ranOn.load(), QThread::currentThread());
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış taslak"_s);
    ASSERT_TRUE(testing::processEventsUntil([this] { return !draftTexts().isEmpty(); }));
    EXPECT_TRUE(draftTexts().front().contains(u"Kapanış taslak"_s));

    ASSERT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış taslak"_s}));
}

// The column's word count is made off the window's thread: once shown it is the column's count,
// with the words typed before it arrived.
TEST_F(CreatorDocumentWorkspaceOpeningTest, TheColumnsCountShownOnceKnownHoldsTheWordsTypedBefore)
{
    waitsForOpening = false;
    open(1000, 700);
    ASSERT_TRUE(testing::processEventsUntil([this] { return workspace->paneEditor(0) != nullptr; }));
    CreatorNativeDocumentEditor &editor = *workspace->paneEditor(0);
    typeAtEnd(editor, u" iki kelime"_s);
    waitForOpening();
    auto *counts = editor.findChild<QToolButton *>(u"creator-open-counts"_s);
    ASSERT_TRUE(testing::processEventsUntil([counts] { return !counts->text().contains(u"sayılıyor"_s); }));
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış iki kelime"_s);
    EXPECT_EQ(counts->text(), u"1. sütun · 4 kelime"_s);
}

} // namespace
} // namespace orvel
