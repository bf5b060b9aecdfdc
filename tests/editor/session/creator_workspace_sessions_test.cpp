/*
 * Runs a pool of column sessions over one shared column document, where each save writes the whole
 * idea and then its layout. Text is typed into a session, a flush or a fired pause sends it
 * through the document to the in-memory store, and the result reaches the other sessions from
 * there. The tests count store and layout writes to show which columns were saved and in what
 * order. With a recorded worker a save can be left running while another column saves or the pool
 * closes.
 */
#include "editor/session/creator_workspace_sessions.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_document_test_store.h"
#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ideaTask;
using testing::InMemoryIdeaDocument;
using testing::RecordedWorker;

void appendText(CreatorNativeDocumentSession &session, const QString &text)
{
    EditorDocumentController &controller = session.document();
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    controller.replaceSelection(text);
}

// Three columns holding "a", "b" and "c"; autosaves fire when the test runs them out, flushes save.
struct ThreeColumns {
    InMemoryIdeaDocument store;
    int layoutWrites = 0;
    QList<int> changed;
    // A plain pointer to the document the pool owns. It can still be read after the pool is
    // closed, since closing disposes the document without destroying it.
    CreatorColumnDocument *document = nullptr;
    std::unique_ptr<CreatorWorkspaceSessions> pool;

    explicit ThreeColumns(EditorSessionWorker worker = editorInlineWorker)
    {
        // Tasks 12, 13 and 14 are assigned to columns 0, 1 and 2, so each column starts with one
        // row.
        auto columns = std::make_unique<CreatorColumnDocument>(
            parseJson(uR"({"count":3,"assignments":{"12":0,"13":1,"14":2}})"_s), store.saveFunction(),
            QList<CreatorIdeaTask>{ideaTask(12, u"a"_s), ideaTask(13, u"b"_s, std::nullopt, 1),
                                   ideaTask(14, u"c"_s, std::nullopt, 2)});
        // Taken before the move below, which leaves `columns` empty.
        document = columns.get();
        pool = std::make_unique<CreatorWorkspaceSessions>(
            [this] {
                // Saving a layout has two steps: the layout is handed over first, and the function
                // returned for it does the write. Only the second step is counted, so a layout
                // prepared but not written does not show.
                return [this](const Json &) { return std::function<void()>([this] { ++layoutWrites; }); };
            },
            std::move(columns),
            [this](int index, CreatorNativeDocumentSession &) { changed << index; },
            [this](std::chrono::milliseconds, std::function<void()> action) { armed.push_back(std::move(action)); },
            systemClock, std::move(worker));
    }
    // Runs out the pauses armed so far.
    void fireAll()
    {
        // The list is swapped out first, so a pause armed by one of these actions waits for the
        // next call.
        for (const auto &action : std::exchange(armed, {}))
            action();
    }
    std::vector<std::function<void()>> armed;
};

TEST(CreatorWorkspaceSessions, MakesOneSessionPerColumnOnlyWhenAsked)
{
    ThreeColumns f;
    // Peeking makes no session; asking with `at` does, and later calls return the same object.
    EXPECT_EQ(f.pool->peek(1), nullptr);
    EXPECT_TRUE(f.pool->opened().isEmpty());
    CreatorNativeDocumentSession &second = f.pool->at(1);
    EXPECT_EQ(&f.pool->at(1), &second);
    EXPECT_EQ(f.pool->peek(1), &second);
    EXPECT_EQ(second.document().rows().front().title(), u"b"_s);
    // Columns run from 0 to 2. The refused index leaves nothing behind, so one session is still
    // open afterwards.
    EXPECT_THROW(f.pool->at(3), RangeError);
    EXPECT_EQ(f.pool->opened().size(), 1);
}

TEST(CreatorWorkspaceSessions, AColumnSaveStoresTheLayoutAndReachesTheOtherSessions)
{
    ThreeColumns f;
    CreatorNativeDocumentSession &first = f.pool->at(0);
    CreatorNativeDocumentSession &third = f.pool->at(2);
    appendText(first, u"!"_s);
    EXPECT_TRUE(f.pool->flush());
    // Only the edited column had something to store, so a flush of the whole pool costs one
    // document write and one layout write.
    EXPECT_EQ(f.layoutWrites, 1);
    EXPECT_EQ(f.store.calls, 1);
    EXPECT_TRUE(f.changed.contains(0));
    // The save wrote the third column's task too, yet its session must not take that for a change
    // made elsewhere.
    EXPECT_FALSE(third.hasConflict());

    // A change of column 2 stored elsewhere reaches its clean session at once.
    f.document->receiveTasks({f.document->tasks()[0], f.document->tasks()[1], ideaTask(14, u"uzak"_s, std::nullopt, 2)});
    EXPECT_EQ(third.document().rows().front().title(), u"uzak"_s);
}

// An opening made away from the pool (on a worker) serves its column's session while the column
// still holds the tasks it was made of; one made before the column changed is left.
TEST(CreatorWorkspaceSessions, AnOpeningMadeAwayServesTheColumnOnlyWhileItsTasksAreCurrent)
{
    ThreeColumns f;
    // `preparation` returns a function and the second pair of parentheses runs it. Split in this
    // way, the costly part can run on another thread and only `open` needs the pool.
    CreatorNativeDocumentSession &second = f.pool->open(1, f.pool->preparation(1)());
    EXPECT_EQ(f.pool->peek(1), &second);
    EXPECT_EQ(second.document().rows().front().title(), u"b"_s);
    // The opening's texts are the column's: a letter typed and taken back sends nothing.
    appendText(second, u"!"_s);
    second.document().deleteBackward();
    EXPECT_TRUE(f.pool->flush());
    EXPECT_EQ(f.store.calls, 0);
    appendText(second, u"!"_s);
    EXPECT_TRUE(f.pool->flush());
    EXPECT_EQ(f.store.calls, 1);

    // Made while the column held "c". The change that follows outdates it, so `open` builds the
    // session from the column's current "uzak".
    CreatorNativeDocumentSession::Opening stale = f.pool->preparation(2)();
    f.document->receiveTasks({f.document->tasks()[0], f.document->tasks()[1], ideaTask(14, u"uzak"_s, std::nullopt, 2)});
    EXPECT_EQ(f.pool->open(2, std::move(stale)).document().rows().front().title(), u"uzak"_s);
    EXPECT_EQ(f.pool->open(1, f.pool->preparation(1)()).document().rows().front().title(), u"b!"_s)
        << "a column's session stays the one it has";
    // The index is checked when the preparation is asked for, before there is a function to run.
    EXPECT_THROW(f.pool->preparation(3), RangeError);
}

TEST(CreatorWorkspaceSessions, FlushStopsAtTheFirstColumnThatCannotBeStored)
{
    ThreeColumns f;
    // The hook sees the whole idea at each save. The first save passes because "boom" is at that
    // point unsaved text in the second session, and the stored task still reads "b".
    f.store.answer = [](QList<CreatorIdeaTask> stored) {
        if (std::ranges::any_of(stored, [](const CreatorIdeaTask &t) { return t.title().contains(u"boom"_s); }))
            throw StateError(u"Kayıt başarısız."_s);
        return stored;
    };
    appendText(f.pool->at(0), u"1"_s);
    appendText(f.pool->at(1), u"boom"_s);
    appendText(f.pool->at(2), u"3"_s);
    EXPECT_FALSE(f.pool->flush());
    // Column 0 was stored and column 1 tried and refused; column 2 was not reached.
    EXPECT_EQ(f.store.calls, 2);
    // The store's exception ends up as the session's message, and flush answers false instead of
    // throwing.
    EXPECT_EQ(f.pool->at(1).errorMessage(), u"Kayıt başarısız."_s);
    EXPECT_TRUE(f.pool->at(2).hasUnsavedChanges()) << "not flushed";
    EXPECT_TRUE(f.pool->hasPendingChanges());
}

TEST(CreatorWorkspaceSessions, TrimRemovesTheSessionsOfRemovedColumnsUnlessTheyHoldWork)
{
    ThreeColumns f;
    f.document->receiveTasks({f.document->tasks()[0], f.document->tasks()[1], ideaTask(14, u""_s, std::nullopt, 2)});
    CreatorNativeDocumentSession &third = f.pool->at(2);
    // Columns 0 and 1 remain, so the open session for index 2 no longer has a column behind it.
    f.document->setCount(2);
    EXPECT_EQ(third.document().rows().front().title(), u""_s) << "left alone, not handed column 1";

    appendText(third, u"x"_s);
    std::vector<std::function<void()>> disposals;
    // Trimming hands each disposal over instead of running it, which lets the caller choose the
    // moment.
    const auto disposer = [&](std::function<void()> dispose) { disposals.push_back(std::move(dispose)); };
    try {
        f.pool->trim(disposer);
        ADD_FAILURE() << "trimmed";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Kaydedilmemiş sütun kapatılamaz."_s);
    }
    // The refusal comes before anything is removed, so the session and its "x" are still
    // reachable.
    EXPECT_EQ(f.pool->peek(2), &third);

    // Back to the empty text that is stored, so the flush has nothing to write and the session may
    // go.
    third.document().deleteBackward();
    ASSERT_TRUE(third.flush());
    f.pool->trim(disposer);
    EXPECT_EQ(f.pool->peek(2), nullptr);
    ASSERT_EQ(disposals.size(), 1u);
    // Run after the pool has already let the session go, so the disposal must work without the
    // pool's entry.
    disposals.front()();
}

TEST(CreatorWorkspaceSessions, ClosingFlushesThenDisposesEverything)
{
    ThreeColumns f;
    CreatorNativeDocumentSession &first = f.pool->at(0);
    appendText(first, u"!"_s);
    // Typing has already reported changes; clearing them leaves only what closing itself would
    // report, which must be nothing even though it saves.
    f.changed.clear();
    f.pool->close();
    EXPECT_EQ(f.store.calls, 1) << "the pending edit was stored";
    EXPECT_TRUE(f.document->isDisposed());
    EXPECT_TRUE(f.changed.isEmpty());
    try {
        f.pool->at(0);
        ADD_FAILURE() << "a closed pool made a session";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Editor workspace is closed."_s);
    }
}

TEST(CreatorWorkspaceSessions, AColumnSavesOnlyOnceTheOtherColumnsRunningSaveEnded)
{
    RecordedWorker workers;
    ThreeColumns f(workers.worker());
    appendText(f.pool->at(0), u"1"_s);
    f.fireAll();
    ASSERT_EQ(workers.handed.size(), 1u);
    // The first column's write is handed over but not run, and the shared document counts as
    // saving.
    EXPECT_TRUE(f.document->isSaving());

    // The second column's save sees the first through, so it sends the first column's new text.
    appendText(f.pool->at(1), u"2"_s);
    f.fireAll();
    // Neither recorded job has been run by the test, so this one write was done by the second
    // column's save on its way in.
    EXPECT_EQ(f.store.calls, 1);
    EXPECT_FALSE(f.pool->at(0).isSaving());
    EXPECT_EQ(f.layoutWrites, 1);
    // The first job is still in the queue although its work is done, and the second column's own
    // save stands behind it.
    ASSERT_EQ(workers.handed.size(), 2u);
    workers.finishNext(); // the first worker comes late and finds its write done
    workers.finishNext();
    EXPECT_EQ(f.store.calls, 2);
    // Each save sends all columns. Had the second not waited for the first, it would have carried
    // the old "a" and written it over "a1".
    EXPECT_EQ(testing::titlesOf(f.document->tasks()), (QStringList{u"a1"_s, u"b2"_s, u"c"_s}));
    EXPECT_EQ(f.layoutWrites, 2);
    EXPECT_FALSE(f.pool->hasPendingChanges());
}

TEST(CreatorWorkspaceSessions, ClosingDuringAWorkersSaveStoresItAndItsLayoutBeforeDisposing)
{
    RecordedWorker workers;
    ThreeColumns f(workers.worker());
    appendText(f.pool->at(2), u"!"_s);
    f.fireAll();
    ASSERT_EQ(workers.handed.size(), 1u);
    EXPECT_TRUE(f.pool->hasPendingChanges()) << "a running save is pending work";
    f.pool->close();
    // The job was still waiting in the recorder, so closing ran the write itself, and the layout
    // with it, before the document was disposed.
    EXPECT_EQ(f.store.calls, 1);
    EXPECT_EQ(f.layoutWrites, 1);
    EXPECT_TRUE(f.document->isDisposed());
    // The worker comes to its job after everything is closed; it must find the write done and
    // leave the store alone.
    workers.finishNext();
    EXPECT_EQ(f.store.calls, 1);
}

} // namespace
} // namespace orvel
