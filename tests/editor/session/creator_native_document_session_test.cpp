/*
 * Drives one session through typing, saves and changes stored elsewhere, with no real clock,
 * thread or database. Text goes in through the session's controller, the autosave action stays in
 * a recorder until the test fires it, and the save ends in an in-memory store whose `answer` hook
 * can alter the result or act while the save is running. The checks then compare the controller's
 * rows, the persisted tasks and the number of store calls. With the first fixture a save finishes
 * inside the call that starts it; the second hands it to a recorded worker, so that a test can act
 * in between.
 */
#include "editor/session/creator_native_document_session.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_document_test_store.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ideaTask;
using testing::InMemoryIdeaDocument;
using testing::RecordedWorker;
using testing::titlesOf;

const QString kConflict = u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor."_s;

// Keeps every armed autosave; `fire` runs the last one armed.
struct RecordedDelays {
    std::vector<std::function<void()>> armed;
    EditorSessionDelay delay()
    {
        // The lambda keeps a pointer to this recorder, so the recorder must stay in place for as
        // long as the session may arm a delay.
        return [this](std::chrono::milliseconds duration, std::function<void()> action) {
            EXPECT_EQ(duration, CreatorNativeDocumentSession::kSaveDelay);
            armed.push_back(std::move(action));
        };
    }
    // Runs every armed action, including those overtaken by a later edit, so it is left to the
    // session to tell a stale timer from the current one.
    void fireAll()
    {
        // The list is emptied before anything runs: an action may arm a new delay, which then
        // waits for the next call and cannot disturb the vector being walked.
        const auto due = std::exchange(armed, {});
        for (const auto &action : due)
            action();
    }
};

// The caret is first collapsed behind the last character, so replaceSelection inserts the text and
// replaces none.
void typeAtEnd(EditorDocumentController &controller, const QString &text)
{
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    controller.replaceSelection(text);
}

// The newline comes before the text, so the text lands in the new row. That row has no id until a
// save is answered.
void newRowAtEnd(EditorDocumentController &controller, const QString &text)
{
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    controller.insertNewline();
    controller.replaceSelection(text);
}

QStringList rowTitles(const EditorDocumentController &controller)
{
    QStringList titles;
    for (const EditorRow &row : controller.rows())
        titles << row.title();
    return titles;
}

// The store and the delays are declared before the session because its initializer uses both, and
// because members are destroyed in reverse order, so the session goes first. It starts from one
// stored task, id 12 with the title "a".
struct SessionFixture {
    InMemoryIdeaDocument store;
    RecordedDelays delays;
    CreatorNativeDocumentSession session{columnSaveOf(store.saveFunction()), {ideaTask(12, u"a"_s)}, delays.delay(),
                                         testing::documentCreatedAt};
};

TEST(CreatorNativeDocumentSession, SavesTheLastEditOnceItsTimerFiresAndHandsTheNewIdsBack)
{
    SessionFixture f;
    typeAtEnd(f.session.document(), u"b"_s);
    newRowAtEnd(f.session.document(), u"yeni"_s);
    EXPECT_TRUE(f.session.hasUnsavedChanges());
    EXPECT_EQ(f.store.calls, 0);

    f.delays.fireAll(); // only the timer armed last is still current
    EXPECT_EQ(f.store.calls, 1);
    EXPECT_FALSE(f.session.hasUnsavedChanges());
    // Both edits are in the one save: "b" made the first row "ab", and "yeni" is the second row.
    EXPECT_EQ(titlesOf(f.session.persistedTasks()), (QStringList{u"ab"_s, u"yeni"_s}));
    // The store numbers new blocks from 100, so row 12 keeps its id and the row sent without one
    // comes back as 100.
    EXPECT_EQ(f.session.document().rows()[1].id(), std::optional<qint64>(100));
    // True means that nothing is left unsaved, not that a write took place; the call count stays
    // at 1.
    EXPECT_TRUE(f.session.flush()) << "nothing left to save";
    EXPECT_EQ(f.store.calls, 1);
}

TEST(CreatorNativeDocumentSession, EditsUndoneBeforeTheSaveCostNoSave)
{
    SessionFixture f;
    typeAtEnd(f.session.document(), u"x"_s);
    // The row goes from "a" to "ax" and back to "a". Being unsaved is a matter of differing from
    // the stored rows, not of having been edited.
    f.session.document().deleteBackward();
    EXPECT_TRUE(f.session.flush());
    EXPECT_EQ(f.store.calls, 0);
    EXPECT_FALSE(f.session.hasUnsavedChanges());
}

TEST(CreatorNativeDocumentSession, RefusesAnAnswerThatDoesNotMatchTheRowsAndKeepsTheEdits)
{
    // Two rows are sent and the store would answer with ids 12 and 100. The faults leave 12 alone,
    // give 12 twice, or give 12 and no id, so a check of the count alone would miss the last two.
    const std::pair<const char *, std::function<QList<CreatorIdeaTask>(QList<CreatorIdeaTask>)>> faults[] = {
        {"one task short", [](QList<CreatorIdeaTask> s) { s.removeLast(); return s; }},
        {"two tasks with one id", [](QList<CreatorIdeaTask> s) { s[1] = s[0]; return s; }},
        {"a task without an id",
         [](QList<CreatorIdeaTask> s) { s[1] = CreatorIdeaTask(CreatorIdeaTaskFields{.ideaId = 7}); return s; }},
    };
    for (const auto &[name, answer] : faults) {
        SCOPED_TRACE(name);
        SessionFixture f;
        f.store.answer = answer;
        newRowAtEnd(f.session.document(), u"yeni"_s);
        // A refused answer is reported by the return value and the message; no exception reaches
        // the caller.
        EXPECT_FALSE(f.session.flush());
        EXPECT_EQ(f.session.errorMessage(), u"Kayıt yanıtının madde kimlikleri doğrulanamadı."_s);
        EXPECT_TRUE(f.session.hasUnsavedChanges());
        EXPECT_FALSE(f.session.isSaving());
        // The answer is taken whole or not at all: the persisted tasks stay at "a", and the new
        // row gets no id even where part of the answer was usable.
        EXPECT_EQ(titlesOf(f.session.persistedTasks()), QStringList{u"a"_s});
        EXPECT_FALSE(f.session.document().rows()[1].id().has_value());
        // The next edit clears the message and arms the autosave again.
        f.delays.armed.clear();
        typeAtEnd(f.session.document(), u"!"_s);
        EXPECT_EQ(f.session.errorMessage(), std::nullopt);
        // Exactly one, since the list was emptied just before and typeAtEnd makes a single text
        // change; moving the caret arms nothing.
        EXPECT_EQ(f.delays.armed.size(), 1u);
    }
}

TEST(CreatorNativeDocumentSession, ARowTypedDuringASaveIsSavedRightAfterItWithTheFirstIdKnown)
{
    SessionFixture f;
    newRowAtEnd(f.session.document(), u"bir"_s);
    QList<QList<std::optional<qint64>>> sentIds;
    // Runs inside the store call, after the blocks were handed over, so the row typed here cannot
    // be part of the running save. The size check limits it to the first save; otherwise each save
    // would add a row and cause another.
    f.store.answer = [&](QList<CreatorIdeaTask> stored) {
        if (sentIds.size() == 1) {
            newRowAtEnd(f.session.document(), u"iki"_s);
        }
        return stored;
    };
    // The capture copies the present hook before the assignment replaces it, so `inner` is the
    // hook above and not this one. The ids are recorded before it runs, which is why it sees a
    // size of 1 during the first save.
    f.store.answer = [&, inner = f.store.answer](QList<CreatorIdeaTask> stored) {
        QList<std::optional<qint64>> ids;
        for (const CreatorIdeaTask &task : stored)
            ids << task.id();
        sentIds << ids;
        return inner(stored);
    };
    // One flush goes on until nothing is unsaved, here for two store calls.
    EXPECT_TRUE(f.session.flush());
    ASSERT_EQ(f.store.calls, 2);
    // "bir" goes out the second time with the id 100 it got from the first save, so only "iki" is
    // numbered, as 101. Had that id not been taken over in time, the store would have given 101
    // and 102 and "bir" would have become a new task.
    EXPECT_EQ(sentIds[1], (QList<std::optional<qint64>>{12, 100, 101}));
    EXPECT_EQ(rowTitles(f.session.document()), (QStringList{u"a"_s, u"bir"_s, u"iki"_s}));
    EXPECT_FALSE(f.session.hasUnsavedChanges());
}

TEST(CreatorNativeDocumentSession, AStoredChangeLoadsWhenCleanAndConflictsWithUnsavedText)
{
    SessionFixture f;
    const QList<CreatorIdeaTask> elsewhere{ideaTask(12, u"uzak"_s)};
    f.session.receiveTasks(elsewhere);
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"uzak"_s});
    EXPECT_FALSE(f.session.hasUnsavedChanges());

    typeAtEnd(f.session.document(), u" yerel"_s);
    // The same stored change as before, but now the row holds unsaved text, so the session keeps
    // the text and reports a conflict.
    f.session.receiveTasks({ideaTask(12, u"ikinci"_s)});
    EXPECT_TRUE(f.session.hasConflict());
    EXPECT_EQ(f.session.errorMessage(), kConflict);
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"uzak yerel"_s});
    // Neither the autosave armed by the typing nor an explicit flush may write while the conflict
    // stands.
    f.delays.fireAll();
    EXPECT_FALSE(f.session.flush());
    EXPECT_EQ(f.store.calls, 0) << "nothing saved over the other change";

    // Reloading brings the tasks that arrived during the conflict, "ikinci", and not the "uzak"
    // the edit began from.
    f.session.discardAndReload();
    EXPECT_FALSE(f.session.hasConflict());
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"ikinci"_s});
    EXPECT_EQ(f.session.errorMessage(), std::nullopt);
}

TEST(CreatorNativeDocumentSession, AStoredChangeArrivingDuringASaveIsDroppedWhenItIsWhatTheSaveStored)
{
    SessionFixture f;
    typeAtEnd(f.session.document(), u"b"_s);
    // At this moment the session still counts "ab" as unsaved, so judging the tasks on arrival
    // would look like the conflict in the test above. They have to be weighed against the save's
    // answer.
    f.store.answer = [&](QList<CreatorIdeaTask> stored) {
        f.session.receiveTasks(stored); // the column document announces the save's own result
        return stored;
    };
    EXPECT_TRUE(f.session.flush());
    EXPECT_FALSE(f.session.hasConflict());
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"ab"_s});
}

TEST(CreatorNativeDocumentSession, ACheckpointNeedsAPauseAndLeavesTheColumnStoredAsShown)
{
    SessionFixture f;
    typeAtEnd(f.session.document(), u"b"_s);
    // Without a pause the checkpoint returns false, while retiring throws.
    EXPECT_FALSE(f.session.checkpointForTransition());
    EXPECT_THROW(f.session.retireAfterRecovery(), StateError);

    f.session.pauseForRecovery();
    EXPECT_FALSE(f.session.flush()) << "no save while paused";
    // The lease is kept in a local variable so that it lives to the end of the test.
    const auto lease = f.session.document().suspendInput();
    EXPECT_TRUE(f.session.hasUncheckpointedChanges());
    // The checkpoint writes although flush has just refused to: during a pause it is the way to
    // get the text stored.
    EXPECT_TRUE(f.session.checkpointForTransition());
    EXPECT_EQ(f.store.calls, 1);
    EXPECT_EQ(titlesOf(f.session.persistedTasks()), QStringList{u"ab"_s});
    EXPECT_FALSE(f.session.hasUncheckpointedChanges());

    f.session.retireAfterRecovery();
    EXPECT_TRUE(f.session.isRetired());
    f.session.receiveTasks({ideaTask(12, u"sonra"_s)});
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"ab"_s}) << "a retired session takes nothing in";
}

TEST(CreatorNativeDocumentSession, ResumingReceivesWhatArrivedDuringThePause)
{
    SessionFixture f;
    f.session.pauseForRecovery();
    // The tasks are held back rather than dropped; resuming applies them without their being sent
    // again.
    f.session.receiveTasks({ideaTask(12, u"uzak"_s)});
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"a"_s});
    f.session.resumeAfterRecovery();
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"uzak"_s});
}

// The autosave handed to a worker that comes to it only when the test says.
struct WorkerSessionFixture {
    InMemoryIdeaDocument store;
    RecordedDelays delays;
    RecordedWorker workers;
    // The worker recorder also stands before the session, which keeps a function pointing into it.
    CreatorNativeDocumentSession session{columnSaveOf(store.saveFunction()), {ideaTask(12, u"a"_s)}, delays.delay(),
                                         testing::documentCreatedAt, workers.worker()};

    // "ab" typed and its autosave begun, the worker not yet come to it.
    void beginASave()
    {
        typeAtEnd(session.document(), u"b"_s);
        delays.fireAll();
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(workers.handed.size(), 1u);
        EXPECT_TRUE(session.isSaving());
        EXPECT_EQ(store.calls, 0) << "the write is the worker's";
    }
};

TEST(CreatorNativeDocumentSession, TypingDuringTheWorkersSaveIsKeptUnsavedAndSavedOnceThatSaveEnds)
{
    WorkerSessionFixture f;
    f.beginASave();
    typeAtEnd(f.session.document(), u"c"_s);
    EXPECT_TRUE(f.session.hasUnsavedChanges());
    f.delays.fireAll(); // the pause runs out again while the first save still runs: it waits
    EXPECT_EQ(f.workers.handed.size(), 1u) << "one save at a time";

    f.workers.finishNext();
    // The answer belongs to what was sent, "ab". It becomes the persisted state without touching
    // the "c" typed since, so the document stays at "abc" and still differs.
    EXPECT_EQ(titlesOf(f.session.persistedTasks()), QStringList{u"ab"_s});
    EXPECT_EQ(rowTitles(f.session.document()), QStringList{u"abc"_s});
    EXPECT_TRUE(f.session.isSaving()) << "the later letter is in the save that waited, not taken for stored";
    ASSERT_EQ(f.workers.handed.size(), 1u) << "the waiting save began as the first one ended";

    f.workers.finishNext();
    EXPECT_EQ(f.store.calls, 2);
    EXPECT_EQ(titlesOf(f.session.persistedTasks()), QStringList{u"abc"_s});
    EXPECT_FALSE(f.session.hasUnsavedChanges());
    EXPECT_FALSE(f.session.isSaving());
}

TEST(CreatorNativeDocumentSession, AFlushPauseOrDisposeSeesTheWorkersSaveThroughAndNeverWritesItTwice)
{
    // Each of these calls needs the session quiet, so it runs the handed write itself instead of
    // waiting for a worker that, in this test, would not come.
    const std::pair<const char *, std::function<void(CreatorNativeDocumentSession &)>> calls[] = {
        {"flush", [](CreatorNativeDocumentSession &session) { EXPECT_TRUE(session.flush()); }},
        {"pause", [](CreatorNativeDocumentSession &session) {
             session.pauseForRecovery();
             EXPECT_NO_THROW(session.retireAfterRecovery()) << "the pause found the session quiet";
         }},
        {"dispose", [](CreatorNativeDocumentSession &session) { session.dispose(); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        WorkerSessionFixture f;
        f.beginASave();
        call(f.session);
        EXPECT_EQ(f.store.calls, 1) << "the write ran where it was needed";
        EXPECT_FALSE(f.session.isSaving());
        // The persisted tasks are compared only for a session that is still in use.
        if (!f.session.isDisposed()) {
            EXPECT_EQ(titlesOf(f.session.persistedTasks()), QStringList{u"ab"_s});
        }
        // The late job and its answer both run after the save was completed, and in the last case
        // after the session was disposed. Neither may write or apply anything again.
        f.workers.finishNext(); // the worker comes to the write late
        EXPECT_EQ(f.store.calls, 1);
    }
}

} // namespace
} // namespace orvel
