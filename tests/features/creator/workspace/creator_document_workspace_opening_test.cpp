#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include "data/repositories/sqlite_creator_workspace_store.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/repositories/creator_repository.h"
#include "providers/store_providers.h"
#include "ui/widgets/painted_text.h"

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

// Whether each editor surface had the layout of its text when it was first painted. It watches
// from before the editors are made: a paint can come in the same turn of the loop as the build.
class FirstSurfacePaints final : public QObject {
public:
    FirstSurfacePaints() { qApp->installEventFilter(this); }
    ~FirstSurfacePaints() override { qApp->removeEventFilter(this); }
    // None before the surface's first paint.
    std::optional<bool> laidOut(const CreatorEditorViewport *surface) const
    {
        const auto found = _laidOut.find(surface);
        return found == _laidOut.end() ? std::nullopt : std::optional<bool>(found->second);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto *surface = qobject_cast<CreatorEditorViewport *>(static_cast<QWidget *>(watched)->parentWidget());
        if (surface && surface->viewport() == watched)
            _laidOut.try_emplace(surface, surface->captureViewPosition().has_value());
        return false;
    }

private:
    std::map<const CreatorEditorViewport *, bool> _laidOut;
};

class CreatorDocumentWorkspaceOpeningTest : public testing::CreatorDocumentWorkspaceFixture {
protected:
    static QString paragraph(int column, int index)
    {
        return u"Sütun %1, paragraf %2: çekim planı, ışık ve ses notları, kurgu sırası ve kamera açıları."_s
            .arg(column)
            .arg(index);
    }
    // The idea's document as `columns` columns of `blocks` paragraphs each, the layout stored.
    void storeColumns(int columns, int blocks)
    {
        QList<CreatorIdeaDocumentBlock> document;
        for (int column = 0; column < columns; ++column)
            for (int index = 0; index < blocks; ++index)
                document.push_back({.title = paragraph(column, index), .createdAt = Instant::now()});
        const std::vector<CreatorIdeaTask> before =
            container.read(creatorRepositoryProvider)->loadIdeaDetail(ideaId).tasks;
        const auto stored = container.read(creatorCommandsProvider)
                                ->replaceIdeaDocument(ideaId, document, {before.begin(), before.end()}, true);
        ASSERT_TRUE(stored.isSuccess());
        Json assignments = Json::object();
        for (qsizetype i = 0; i < stored.value().size(); ++i)
            assignments[std::to_string(*stored.value()[i].id())] = int(i / blocks);
        const Json layout{{"count", columns}, {"weights", Json(std::vector<double>(std::size_t(columns), 1.0))},
                          {"assignments", assignments}};
        store()->write(u"layout:"_s + QString::number(ideaId), layout, std::nullopt);
    }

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
    // The column is first painted with its text laid out: the surface lays it out ahead of the
    // repaint its showing asks for.
    FirstSurfacePaints firstPaints;
    open(1000, 700, true, [held](CreatorDocumentWorkspaceParameters &parameters) {
        parameters.recoveryPorts->store = held;
    });
    ASSERT_TRUE(testing::processEventsUntil([this] { return workspace->paneEditor(0) != nullptr; }));
    CreatorNativeDocumentEditor &built = *workspace->paneEditor(0);
    auto *counts = built.findChild<QToolButton *>(u"creator-open-counts"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return firstPaints.laidOut(built.surface()) && built.surface()->captureViewPosition()
               && !counts->text().contains(u"sayılıyor"_s);
    }));
    EXPECT_TRUE(*firstPaints.laidOut(built.surface()));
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

// A long document's columns all show their first rows painted, each laid out in its very first
// paint, while the opening still runs (its crash recovery is bound meanwhile), each over every
// block of its column; a word typed into one of them then lands at its caret and is stored with
// the rest of the document.
TEST_F(CreatorDocumentWorkspaceOpeningTest, EveryColumnShowsItsFirstRowsBeforeTheOpeningEndsAndTypingMeanwhileIsStored)
{
    constexpr int kColumns = 3;
    constexpr int kBlocks = 60;
    ASSERT_NO_FATAL_FAILURE(storeColumns(kColumns, kBlocks));
    const auto held = std::make_shared<HeldRecoveryStore>(files.database());
    waitsForOpening = false;
    const FirstSurfacePaints firstPaints;
    open(1400, 900, true, [held](CreatorDocumentWorkspaceParameters &parameters) {
        parameters.recoveryPorts->store = held;
    });
    const auto editors = [this] {
        std::vector<CreatorNativeDocumentEditor *> shown;
        for (int column = 0; column < kColumns; ++column)
            if (CreatorNativeDocumentEditor *editor = workspace->paneEditor(column))
                shown.push_back(editor);
        return shown;
    };
    ASSERT_TRUE(testing::processEventsUntil([&] {
        const auto shown = editors();
        return shown.size() == kColumns && std::ranges::all_of(shown, [](const CreatorNativeDocumentEditor *editor) {
                   return testing::paintedTextFills(*editor->surface()->viewport());
               });
    }, 10000));
    EXPECT_TRUE(workspace->isLoading());
    EXPECT_FALSE(workspace->recoveryJournal());
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_opening_first_screens"_s));
    for (int column = 0; column < kColumns; ++column) {
        const EditorDocumentController &controller = workspace->paneEditor(column)->session().document();
        EXPECT_EQ(controller.rows().size(), kBlocks) << "column " << column;
        EXPECT_TRUE(controller.value().text.startsWith(paragraph(column, 0))) << "column " << column;
        EXPECT_TRUE(controller.value().text.endsWith(paragraph(column, kBlocks - 1))) << "column " << column;
        EXPECT_EQ(workspace->paneEditor(column)->surface()->verticalOffset(), 0) << "column " << column;
        EXPECT_EQ(firstPaints.laidOut(workspace->paneEditor(column)->surface()), true) << "column " << column;
    }

    CreatorNativeDocumentEditor &middle = *workspace->paneEditor(1);
    EditorDocumentController &controller = middle.session().document();
    const QString before = paragraph(1, kBlocks / 2);
    controller.setSelection(
        EditorTextSelection::collapsed(int(controller.value().text.indexOf(before) + before.size())));
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    middle.surface()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(middle.surface(), u" eklendi"_s);
    EXPECT_TRUE(controller.value().text.contains(before + u" eklendi\n"_s));

    held->binding.release();
    waitForOpening();
    ASSERT_TRUE(workspace->recoveryJournal());
    ASSERT_TRUE(workspace->flush());
    QStringList expected;
    for (int column = 0; column < kColumns; ++column)
        for (int index = 0; index < kBlocks; ++index)
            expected << paragraph(column, index) + (column == 1 && index == kBlocks / 2 ? u" eklendi"_s : QString());
    EXPECT_EQ(storedTitles(), expected);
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
