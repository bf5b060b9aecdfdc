/*
 * Drives the close handshake of real top-level windows over a method channel: a native host on one
 * end of the channel sits beside the window, and a WindowsCloseLifecycleHost on the other runs the
 * flushes and the checkpoint. While that side is at work close() returns false, and the window
 * disappears later from the event loop, so the tests wait for visibility to change instead of
 * trusting the return value. They cover a checkpoint that succeeds, one that hangs past its limit,
 * a channel with no listener, and a note that cannot be saved. Failures are counted through the
 * diagnostics log.
 */
#include "app/close/focus_timer_shutdown_checkpoint.h"
#include "app/close/window_lifecycle_native_host.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "core/platform/window_lifecycle_channel.h"
#include "data/planner_test_database.h"
#include "features/notes/note_other_process_fixture.h"
#include "services/recovery/pending_editor_saves.h"
#include "core/utils/worker_pool.h"
#include "services/close/windows_close_lifecycle_host.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

namespace lifecycle = window_lifecycle;

// A shown top-level window with the native host on its end of the channel.
struct ShownWindow {
    ShownWindow()
    {
        window.resize(480, 320);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The native host gets its end of the channel only once the window is exposed, so each
        // test starts with a window that is really on screen.
        new WindowLifecycleNativeHost(channel.native, &window);
    }
    bool closesWithin(int milliseconds)
    {
        return QTest::qWaitFor([&] { return !window.isVisible(); }, milliseconds);
    }

    // Declared before the window and so destroyed after it: the channel ends outlive the widget
    // that the native host was attached to.
    MethodChannel::Ends channel = MethodChannel::connect(lifecycle::channelName());
    QWidget window;
};

// Counts the log lines that end in the tag, by matching "] ", the tag and the newline together; a
// longer tag that merely starts the same is not counted. A log that cannot be opened, as when
// nothing was ever written, counts as 0.
int loggedCount(const QString &tag, const LocalDiagnostics &diagnostics)
{
    QFile log(diagnostics.logFile());
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("] " + tag.toUtf8() + '\n')) : 0;
}

TEST(WindowCloseLifecycle, ClosingTheWindowCheckpointsTheRunningTimerBeforeItCloses)
{
    testing::FocusTimerContainer timer;
    ProviderContainer &container = timer.container;
    container.controller(focusTimerProvider)->start(timer.insertTask(u"Raporu bitir"_s));
    // Only the fake clock moves and no tick is sent, so the 90 seconds can reach the database only
    // if the checkpoint reads the clock itself.
    timer.clocks.advance(90s);

    ShownWindow shown;
    int checkpoints = 0;
    const CheckpointAction timerCheckpoint = focusTimerShutdownCheckpoint(container);
    WindowsCloseLifecycleHost host(shown.channel.program,
                                   {.checkpoint =
                                        [&](std::function<void(std::exception_ptr)> done) {
                                            // Counts the calls around the real timer checkpoint,
                                            // to show that two close requests share one handshake.
                                            ++checkpoints;
                                            timerCheckpoint(std::move(done));
                                        },
                                    .diagnostics = &timer.diagnostics});

    EXPECT_FALSE(shown.window.close());
    // A second close while the first is still pending is refused too, and must not start another
    // checkpoint.
    EXPECT_FALSE(shown.window.close());
    EXPECT_TRUE(shown.window.isVisible());
    EXPECT_TRUE(shown.closesWithin(2000));
    EXPECT_EQ(checkpoints, 1);
    EXPECT_EQ(timer.files.value(u"SELECT elapsed_seconds FROM active_timer WHERE id = 1"_s), SqlValue(qint64(90)));
    // The log file is made by the first entry, so its absence shows that the handshake reported no
    // failure.
    EXPECT_FALSE(QFile::exists(timer.diagnostics.logFile()));
}

// The checkpoint blocks until the test opens the gate, as one waiting on a stuck database would.
TEST(WindowCloseLifecycle, AHungCheckpointKeepsTheWindowOpenOnlyWithinTheBound)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    } gate;
    // Atomic because it is raised in a completion callback and polled by the test while workers
    // are still running.
    std::atomic<int> late = 0;
    int hung = 0;
    WorkerPool workers; // after the gate: its end waits for the stuck checkpoints
    QTemporaryDir logs;
    LocalDiagnostics diagnostics([&] { return logs.path(); });
    ShownWindow shown;
    WindowsCloseLifecycleHost host(
        shown.channel.program,
        {.checkpoint =
             [&](std::function<void(std::exception_ptr)> done) {
                 // The same mutex guards the flag in the workers' wait. With the gate open the
                 // checkpoint answers at once, so `hung` counts just the attempts made while it
                 // was shut.
                 const std::lock_guard lock(gate.mutex);
                 if (gate.open) {
                     done(nullptr);
                     return;
                 }
                 ++hung;
                 workers.run(
                     [&] {
                         std::unique_lock wait(gate.mutex);
                         // The wait gives the mutex back while it sleeps; otherwise the next
                         // attempt would block on the lock above and the test could never open the
                         // gate.
                         gate.opened.wait(wait, [&] { return gate.open; });
                     },
                     [&late, done](std::exception_ptr failure) {
                         // Reached after the attempt's time limit has passed; `done` is still
                         // called, so the host gets an answer it no longer waits for.
                         ++late;
                         done(failure);
                     });
             },
         .diagnostics = &diagnostics,
         .checkpointTimeLimit = 50ms});

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(shown.window.close());
    const QString tag = u"windows-close-checkpoint"_s;
    // One entry is logged per expired attempt, so the third entry marks the end of the last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCount(tag, diagnostics) == 3; }, 2000));
    // Three limits and the two pauses between them.
    EXPECT_GE(elapsed.elapsed(), 650);
    // Three limits of 50 ms make 150 ms, which leaves 500 ms of the lower bound for the two
    // pauses; this upper bound adds 350 ms of slack for a slow machine.
    EXPECT_LT(elapsed.elapsed(), 1000);
    // Gives the event loop a moment after the last failure, so that a close wrongly sent at the
    // end would show in the next check.
    QTest::qWait(20);
    EXPECT_TRUE(shown.window.isVisible());
    EXPECT_EQ(hung, 3);

    {
        const std::lock_guard lock(gate.mutex);
        // Set under the mutex, so that a worker between testing the flag and falling asleep cannot
        // miss the notification. All the stuck workers wait on the one condition, hence
        // notify_all.
        gate.open = true;
    }
    gate.opened.notify_all();
    // Once all three late answers are in, the window must still be open: an answer to an expired
    // attempt may not close it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late == 3; }, 2000));
    EXPECT_TRUE(shown.window.isVisible());

    // The handshake ended in "cancelClose", so this close starts a new one.
    EXPECT_FALSE(shown.window.close());
    EXPECT_TRUE(shown.closesWithin(2000));
    // The count is still 3, so the new handshake took the open branch and logged no failure.
    EXPECT_EQ(loggedCount(tag, diagnostics), 3);
}

TEST(WindowCloseLifecycle, TheWindowClosesAsUsualWhileNobodyListensAndComesToTheFrontWhenAsked)
{
    ShownWindow shown;
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window has to be active first, or the later check could pass without the
    // activation request doing anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    shown.channel.program->setMethodCallHandler([](const MethodCall &) {});
    shown.channel.program->invokeMethod(lifecycle::activatePrimary());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&shown.window));

    // With the handler gone there is no one to ask, so the native host lets the close through at
    // once and close() returns true, unlike in the handshake tests.
    shown.channel.program->setMethodCallHandler({});
    EXPECT_TRUE(shown.window.close());
    EXPECT_FALSE(shown.window.isVisible());
}

// The window's own close handshake over a note open beside another process.
class NoteWindowCloseTest : public testing::NoteOtherProcessTest {
protected:
    // The handshake as the program's window runs it: the pending editor saves, then a timer
    // checkpoint that has nothing to write.
    void listenForTheClose()
    {
        new WindowLifecycleNativeHost(channel.native, &window);
        host = std::make_unique<WindowsCloseLifecycleHost>(
            channel.program, WindowsCloseLifecycleHostOptions{
                                 .editorFlushes = {[](std::function<void(bool)> done) {
                                     // The flush reports through a bool whether the editors' work
                                     // is kept; the host has to hear it before the window may
                                     // close.
                                     PendingEditorSaves::instance().flushAll(std::move(done));
                                 }},
                                 .checkpoint = [](std::function<void(std::exception_ptr)> done) { done(nullptr); },
                             });
    }

    // Declared before the host, so the host is destroyed while its end of the channel still
    // exists.
    MethodChannel::Ends channel = MethodChannel::connect(window_lifecycle::channelName());
    std::unique_ptr<WindowsCloseLifecycleHost> host;
};

// The other window saved the note while this one typed into it: nothing can save here, but
// the typing is held as a draft, so closing the window closes it within the barrier's bounds.
TEST_F(NoteWindowCloseTest, AWindowWhoseNoteLostToAnotherWindowClosesWithItsTypingKept)
{
    const NoteDocument note = openBesideTheOtherWindowsSave();
    listenForTheClose();
    // Without the conflict the typing below could simply be saved, and the test would show nothing
    // about drafts.
    ASSERT_TRUE(page->session()->hasConflict());
    type(controller(), u" A"_s);

    QElapsedTimer closing;
    closing.start();
    EXPECT_FALSE(window.close()) << "the handshake answers first";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_LT(closing.elapsed(), 5000);
    // Typing " A" after "Plan" leaves "Plan A" as the only draft, while the stored note keeps the
    // other window's "Plan B": neither text overwrites the other.
    EXPECT_EQ(draftTexts(note), QStringList{u"Plan A"_s});
    EXPECT_EQ(storedContent(note).plainText(), u"Plan B"_s);
}

} // namespace
} // namespace orvel
