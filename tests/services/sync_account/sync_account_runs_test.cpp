/*
 * Drives sync runs from an account controller against the fixture's server and checks what the
 * controller publishes about them. The first test logs in, adds a local task, syncs, reads the
 * result, the counters and the tracked events, and then fetches the same task on a second device.
 * The second test moves the editors into a transition while a run is still open, which holds the
 * run's result back and makes an older action generation stale. Both log in first, since a run
 * needs an account.
 */
#include "sync_account_fixture.h"

#include "data/repositories/sqlite_task_repository.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// Writes straight to the device's database and not through the controller, so the task is a local
// change that the next run has to push.
void addTask(AccountDevice &device, const QString &title)
{
    SqliteTaskRepository tasks(device.db.database());
    const Instant now = Instant::now();
    tasks.create(Task(TaskFields{.title = title, .createdAt = now, .updatedAt = now}));
}

TEST_F(SyncAccountTest, ASyncRunPublishesItsResultAndCountsItsEvents)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice first(server);
    SyncAccountController &controller = first.start();
    ASSERT_TRUE(first.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    addTask(first, u"Haftalık plan"_s);
    // Drops the events tracked so far; the exact comparison further down would otherwise include
    // what came before the run.
    first.tracked.clear();

    int busyStates = 0;
    const int listener = controller.addListener([&] { busyStates += first.state().phase == SyncAccountPhase::busy; });
    EXPECT_TRUE(first.await(controller.syncNow(false)))
        << (first.state().failure ? first.state().failure->code().toStdString() : "");
    controller.removeListener(listener);
    EXPECT_GE(busyStates, 1);
    const SyncAccountState &state = first.state();
    EXPECT_EQ(state.phase, SyncAccountPhase::ready);
    ASSERT_TRUE(state.lastResult);
    EXPECT_GE(state.lastResult->pushed, 1);
    EXPECT_TRUE(state.lastSyncedAt);
    EXPECT_EQ(state.pendingChanges, 0);
    EXPECT_EQ(first.tracked, (QStringList{u"sync_started"_s, u"sync_succeeded"_s}));
    EXPECT_TRUE(state.syncSummary().startsWith(u"Son eşitleme "_s)) << state.syncSummary().toStdString();

    // A second installation of the account receives the task and names the type it touched.
    AccountDevice second(server);
    SyncAccountController &other = second.start();
    ASSERT_TRUE(second.await(other.login(u"ayse@example.test"_s, kAccountPassword)));
    EXPECT_TRUE(second.await(other.syncNow()));
    ASSERT_TRUE(second.state().lastResult);
    EXPECT_TRUE(second.state().lastResult->touchedEntityTypes.contains(u"tasks"_s));
    EXPECT_EQ(second.db.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Haftalık plan'"_s), 1);
}

TEST_F(SyncAccountTest, ARunStaysUnpublishedWhenTheEditorsLeaveIdleMeanwhile)
{
    registerAccount(u"ayse@example.test"_s);
    AccountDevice device(server);
    SyncAccountController &controller = device.start();
    ASSERT_TRUE(device.await(controller.login(u"ayse@example.test"_s, kAccountPassword)));
    // The same number is asked about three times: accepted now, refused during the transition and
    // still refused after it.
    const qint64 generation = controller.actionGeneration();
    EXPECT_TRUE(controller.acceptsAction(generation));

    // A restore-like transition that the user started while the run was on its way.
    UiPromise<bool> release;
    // Started but not awaited, so that the transition can begin while the run is still open.
    const UiFuture<bool> run = controller.syncNow(false);
    // The first callback hands out a future that completes only through `release`, which holds the
    // transition open until the test lets it go.
    const auto transition = device.editors->run<bool>(
        [release](EditorTransitionCommitContext) { return release.future(); },
        [&device]() { return UiFuture<EditorTransitionBinding>::ready(readEditorTransitionBinding(device.db.database())); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    EXPECT_FALSE(device.await(run)) << "the run's result is not published";
    EXPECT_FALSE(controller.acceptsAction(generation));
    release.complete(true);
    device.await(transition);
    EXPECT_TRUE(processEventsUntil([&] { return device.state().phase == SyncAccountPhase::ready; }))
        << "the owed metadata refresh runs once the editors are idle again";
    EXPECT_FALSE(controller.acceptsAction(generation)) << "a flow begun before the transition stays stale";
}

} // namespace
} // namespace orvel::testing
