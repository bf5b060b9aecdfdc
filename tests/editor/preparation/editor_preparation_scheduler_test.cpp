/*
 * Drives the preparation scheduler by hand, with a fake clock and a fake frame queue. A job is
 * scheduled, the scheduler asks for a frame, and runFrame runs one such request, answering false
 * when none is waiting. Within a frame the scheduler checks that a job is still current, takes one
 * step and moves on to the next job, until a step, time or ticket limit is reached or a job
 * completes. The tests pin these limits and the rule that a job either completes or is cancelled,
 * a failed step counting as a cancellation plus an error.
 */
#include "core/errors/errors.h"
#include "editor/preparation/editor_preparation_scheduler.h"
#include "support/fake_preparation_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace orvel;
using orvel::testing::FakePreparationFrames;

namespace {

// A fake job: `length` steps of `cost` µs each, recording what the scheduler did to it.
struct FakeJob {
    int length = 1;
    qint64 cost = 0;
    int steps = 0;
    int completions = 0;
    int cancels = 0;
    int errors = 0;
    std::function<bool()> current = [] { return true; };
    std::function<void(FakeJob &)> duringStep = [](FakeJob &) {};

    // The callbacks capture this job by pointer and the frames by reference, so both must stay in
    // place while the scheduler may still call them.
    EditorPreparationJob job(FakePreparationFrames &frames)
    {
        return {.isCurrent = [this] { return current(); },
                .step =
                    [this, &frames] {
                        // The clock and the step count move before duringStep runs, so a step that
                        // throws or cancels is still counted and paid for.
                        frames.now += cost;
                        ++steps;
                        duringStep(*this);
                        return steps >= length;
                    },
                .onComplete = [this] { ++completions; },
                .onCancel = [this] { ++cancels; },
                .onError = [this](std::exception_ptr) { ++errors; }};
    }
};

} // namespace

TEST(EditorPreparationScheduler, StopsAFrameAtItsStepAndTimeLimits)
{
    struct Case {
        const char *name;
        qint64 cost;
        int firstFrameSteps;
    };
    // The frame budget works out as 3,000 µs: after three steps of 1,000 µs the clock stands at
    // the limit and no fourth starts, while three of 999 µs leave it at 2,997, so a fourth runs
    // and the frame ends at 3,996.
    const Case cases[] = {
        {"free steps stop at the step limit", 0, 96},
        {"1,000 µs steps: the fourth would start at the budget", 1000, 3},
        {"999 µs steps: the fourth starts just inside it", 999, 4},
        {"a 10 ms step still runs, alone", 10000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePreparationFrames frames;
        FakeJob job{.length = 1000, .cost = c.cost};
        frames.scheduler.schedule(job.job(frames));
        ASSERT_TRUE(frames.runFrame());
        EXPECT_EQ(job.steps, c.firstFrameSteps);
        EXPECT_EQ(frames.stepsPerFrame, (std::vector<int>{c.firstFrameSteps}));
        EXPECT_EQ(frames.scheduler.lastFrameMicroseconds(), c.cost * c.firstFrameSteps);
        // No slice goes over the budget by more than one step.
        EXPECT_LT(frames.scheduler.lastFrameMicroseconds(),
                  EditorPreparationScheduler::frameBudgetMicroseconds + std::max<qint64>(c.cost, 1));
        ASSERT_TRUE(frames.runFrame()); // the unfinished job asked for the next frame
        EXPECT_EQ(job.steps, 2 * c.firstFrameSteps);
    }
}

TEST(EditorPreparationScheduler, VisitsAtMost192TicketsPerFrame)
{
    FakePreparationFrames frames;
    // Sized up front: the scheduled callbacks hold pointers to the elements, which a growing
    // vector would move.
    std::vector<FakeJob> stale(300);
    for (FakeJob &job : stale) {
        job.current = [] { return false; };
        frames.scheduler.schedule(job.job(frames));
    }
    ASSERT_TRUE(frames.runFrame());
    int cancelled = 0;
    for (const FakeJob &job : stale)
        cancelled += job.cancels;
    // A stale job costs a visit but no step, so the step limit of 96 does not apply. The second
    // frame takes the remaining 300 - 192 = 108.
    EXPECT_EQ(cancelled, 192);
    ASSERT_TRUE(frames.runFrame());
    cancelled = 0;
    for (const FakeJob &job : stale) {
        cancelled += job.cancels;
        EXPECT_EQ(job.steps, 0);
    }
    EXPECT_EQ(cancelled, 300);
    EXPECT_FALSE(frames.runFrame()); // nothing left: no frame requested
}

TEST(EditorPreparationScheduler, CompletesOneJobPerFrameAndServesJobsInTurn)
{
    FakePreparationFrames frames;
    FakeJob a{.length = 1};
    FakeJob b{.length = 1};
    frames.scheduler.schedule(a.job(frames));
    frames.scheduler.schedule(b.job(frames));
    ASSERT_TRUE(frames.runFrame());
    EXPECT_EQ(a.completions, 1);
    // Completing a ended the frame, although b's single free step would have fitted the step and
    // time limits.
    EXPECT_EQ(b.steps, 0);
    ASSERT_TRUE(frames.runFrame());
    EXPECT_EQ(b.completions, 1);
    EXPECT_FALSE(frames.runFrame());

    FakeJob slow{.length = 5};
    FakeJob other{.length = 5};
    std::vector<char> order;
    slow.duringStep = [&](FakeJob &) { order.push_back('s'); };
    other.duringStep = [&](FakeJob &) { order.push_back('o'); };
    frames.scheduler.schedule(slow.job(frames));
    frames.scheduler.schedule(other.job(frames));
    ASSERT_TRUE(frames.runFrame());
    // The jobs take one step each in turn: slow takes its fifth step as the ninth of the frame and
    // completes, which leaves other at four steps until a later frame.
    EXPECT_EQ(order, (std::vector<char>{'s', 'o', 's', 'o', 's', 'o', 's', 'o', 's'}));
    EXPECT_EQ(slow.completions, 1);
    EXPECT_EQ(other.completions, 0);
}

TEST(EditorPreparationScheduler, DropsAJobWhoseRevisionOrEpochChanged)
{
    struct Case {
        const char *name;
        bool changeRevision;
        bool duringStep; // the change lands inside the last step, which answers finished
    };
    const Case cases[] = {
        {"revision between frames", true, false},
        {"epoch between frames", false, false},
        {"revision during the finishing step", true, true},
        {"epoch during the finishing step", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePreparationFrames frames;
        int revision = 4;
        int epoch = 1;
        // 200 steps do not fit into one frame of 96, which leaves a gap between frames for the
        // change. A single step finishes in the first frame, so there the change must fall inside
        // it.
        FakeJob job{.length = c.duringStep ? 1 : 200};
        job.current = [&, capturedRevision = revision, capturedEpoch = epoch] {
            return revision == capturedRevision && epoch == capturedEpoch;
        };
        const auto change = [&] { (c.changeRevision ? revision : epoch) += 1; };
        if (c.duringStep)
            job.duringStep = [&](FakeJob &) { change(); };
        const EditorPreparationTicketHandle ticket = frames.scheduler.schedule(job.job(frames));
        ASSERT_TRUE(frames.runFrame());
        if (!c.duringStep) {
            EXPECT_EQ(job.steps, 96);
            change();
            ASSERT_TRUE(frames.runFrame());
        }
        // By now the job is dropped in either case: isCurrent is asked before a step and again
        // after the finishing one, before onComplete.
        const int stepsTaken = job.steps;
        EXPECT_EQ(job.cancels, 1);
        EXPECT_EQ(job.completions, 0);
        EXPECT_FALSE(ticket->active());
        EXPECT_FALSE(frames.runFrame());
        EXPECT_EQ(job.steps, stepsTaken);
    }
}

TEST(EditorPreparationScheduler, CancelsAJobExactlyOnce)
{
    FakePreparationFrames frames;
    FakeJob waiting{.length = 3};
    const EditorPreparationTicketHandle ticket = frames.scheduler.schedule(waiting.job(frames));
    ticket->cancel();
    ticket->cancel();
    EXPECT_EQ(waiting.cancels, 1);
    ASSERT_TRUE(frames.runFrame()); // requested before the cancel; finds nothing to do
    EXPECT_EQ(waiting.steps, 0);
    EXPECT_EQ(frames.stepsPerFrame, (std::vector<int>{0}));

    FakeJob selfCancelling{.length = 1};
    EditorPreparationTicketHandle own;
    // Captures the handle by reference, because schedule() returns it only after the job has been
    // built; no step runs before runFrame.
    selfCancelling.duringStep = [&](FakeJob &) { own->cancel(); };
    own = frames.scheduler.schedule(selfCancelling.job(frames));
    ASSERT_TRUE(frames.runFrame());
    EXPECT_EQ(selfCancelling.cancels, 1);
    EXPECT_EQ(selfCancelling.completions, 0);
    EXPECT_EQ(selfCancelling.errors, 0);
}

TEST(EditorPreparationScheduler, IsolatesAFailingJob)
{
    FakePreparationFrames frames;
    FakeJob failing{.length = 3};
    failing.duringStep = [](FakeJob &) { throw std::runtime_error("broken step"); };
    FakeJob healthy{.length = 2};
    frames.scheduler.schedule(failing.job(frames));
    frames.scheduler.schedule(healthy.job(frames));
    ASSERT_TRUE(frames.runFrame());
    EXPECT_EQ(failing.cancels, 1);
    EXPECT_EQ(failing.errors, 1);
    EXPECT_EQ(failing.steps, 1);
    // The healthy job takes both its steps and completes in the same frame: a failed step does not
    // end the frame or use up its one completion.
    EXPECT_EQ(healthy.completions, 1);

    // An onError that throws ends the frame run; the bookkeeping still runs and the
    // remaining job still gets a frame.
    FakeJob loud{.length = 1};
    loud.duringStep = [](FakeJob &) { throw std::runtime_error("broken step"); };
    EditorPreparationJob loudJob = loud.job(frames);
    loudJob.onError = [](std::exception_ptr) { throw std::runtime_error("broken handler"); };
    FakeJob after{.length = 1};
    frames.scheduler.schedule(std::move(loudJob));
    frames.scheduler.schedule(after.job(frames));
    const size_t framesBefore = frames.stepsPerFrame.size();
    EXPECT_THROW(frames.runFrame(), std::runtime_error);
    EXPECT_EQ(frames.stepsPerFrame.size(), framesBefore + 1);
    EXPECT_EQ(loud.steps, 1);
    EXPECT_EQ(loud.cancels, 1);
    EXPECT_EQ(after.steps, 0);
    ASSERT_TRUE(frames.runFrame());
    EXPECT_EQ(after.completions, 1);
}

TEST(EditorPreparationScheduler, RefusesAFrameStartedInsideAFrame)
{
    FakePreparationFrames frames;
    FakeJob reentrant;
    EditorPreparationJob job = reentrant.job(frames);
    std::function<void()> frame;
    QString message;
    job.step = [&] {
        frame();
        return true;
    };
    // The inner frame() throws inside the step, so the refusal arrives here like the error of any
    // failed step.
    job.onError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const StateError &stateError) {
            message = stateError.message();
        }
    };
    frames.scheduler.schedule(std::move(job));
    ASSERT_EQ(frames.requested.size(), 1u);
    // Takes the requested callback out of the fake queue, so the step can call the very same frame
    // function while it is running.
    frame = std::move(frames.requested.front());
    frames.requested.clear();
    frame();
    EXPECT_EQ(message, u"Reentrant preparation frame."_s);
    EXPECT_EQ(reentrant.cancels, 1);
    EXPECT_EQ(reentrant.completions, 0);
}
