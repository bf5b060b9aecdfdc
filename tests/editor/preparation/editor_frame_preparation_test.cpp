/*
 * Checks that the shared frame scheduler, the same object on each call, runs a job from Qt's event
 * loop and spreads its steps over several turns.
 */
#include "editor/preparation/editor_frame_preparation.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvel;

TEST(EditorFramePreparation, RunsItsJobsOnTheEventLoop)
{
    EditorPreparationScheduler &scheduler = editorFramePreparation();
    EXPECT_EQ(&scheduler, &editorFramePreparation());

    int steps = 0;
    int completions = 0;
    QEventLoop loop;
    scheduler.schedule({.isCurrent = [] { return true; },
                        .step = [&] { return ++steps == 200; },
                        .onComplete =
                            [&] {
                                ++completions;
                                loop.quit();
                            },
                        .onCancel = [] {},
                        .onError = [](std::exception_ptr) {}});
    EXPECT_EQ(steps, 0); // nothing runs before the event loop turns
    // Ends the loop after five seconds, so a job that does not complete fails the expectations
    // below instead of hanging the test.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(steps, 200); // 96 steps at most per turn, so at least three turns
}
