#include "services/focus_timer/focus_timer_fixture.h"

#include <QCoreApplication>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

class FocusTimerConcurrencyTest : public testing::FocusTimerFixture {};

// A wall clock that, once armed, holds its next reader until it is opened: the operation that
// reads the time stays in flight, inside its body, for as long as the test wants.
class ClockGate {
public:
    explicit ClockGate(Clock inner) : _inner(std::move(inner)) {}

    Clock clock()
    {
        return [this] {
            _holdIfArmed();
            return _inner();
        };
    }
    void arm()
    {
        const std::lock_guard lock(_mutex);
        _armed = true;
    }
    void awaitHeld()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _held; });
    }
    void open()
    {
        {
            const std::lock_guard lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }

private:
    void _holdIfArmed()
    {
        std::unique_lock lock(_mutex);
        if (!std::exchange(_armed, false))
            return;
        _held = true;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _open; });
    }

    Clock _inner;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _armed = false;
    bool _held = false;
    bool _open = false;
};

// Two quick presses on one task: the second toggle decides on the state the first one leaves,
// not on the state it found while the first was still in flight. The second press comes the
// moment the first is let go, so a toggle that decides at once sees the state from before the
// first; a few rounds make that all but certain.
TEST_F(FocusTimerConcurrencyTest, ASecondToggleDecidesAfterTheFirstSettled)
{
    const struct {
        const char *firstPress;
        bool runningBefore;
    } cases[] = {{"a start", false}, {"a stop", true}};
    const Task task = insertTask(u"Çift basış"_s);
    for (int round = 0; round < 5; ++round) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.firstPress);
            ClockGate gate(clocks.clock());
            const auto timer = makeTimer(gate.clock());
            if (c.runningBefore)
                timer->start(task);

            gate.arm();
            std::thread first([&] { timer->toggleTask(task); });
            gate.awaitHeld(); // the first press is in flight, inside its body
            gate.open();
            timer->toggleTask(task);
            first.join();
            QCoreApplication::processEvents();

            EXPECT_EQ(timer->currentState().isRunning(), c.runningBefore) << "two presses end where they began";
            EXPECT_EQ(activeRow().has_value(), c.runningBefore);
            timer->stop();
        }
    }
}

// Starts, stops, edits and shutdown checkpoints from many threads at once: the bodies run one
// at a time, so there is never more than the one row, every committed session is one entry,
// and the row left at the end is the session the timer reports.
TEST_F(FocusTimerConcurrencyTest, OperationsFromManyThreadsLeaveOneConsistentRowAndOneEntryPerSession)
{
    const std::vector<Task> tasks{insertTask(u"A"_s), insertTask(u"B"_s), insertTask(u"C"_s)};
    const auto timer = makeTimer();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            for (int i = 0; i < 40; ++i) {
                clocks.advance(std::chrono::milliseconds(random() % 3000));
                const Task &task = tasks[random() % tasks.size()];
                try {
                    switch (random() % 5) {
                    case 0:
                    case 1:
                        timer->toggleTask(task);
                        break;
                    case 2:
                        timer->stop();
                        break;
                    case 3:
                        timer->updateActiveTimer(clocks.clock()().addSeconds(-60),
                                                 TimerRecordTarget{.id = *task.id(), .title = task.title()});
                        break;
                    default:
                        timer->checkpointForShutdown();
                    }
                } catch (const std::exception &) {
                    ++failures; // an edit of an idle timer, a start raced by an edit: refused cleanly
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCoreApplication::processEvents();

    EXPECT_LE(count(u"active_timer"_s), 1);
    const auto entries = db.query(u"SELECT started_at FROM time_entries"_s);
    std::set<QString> starts;
    for (const SqlRow &entry : entries)
        EXPECT_TRUE(starts.insert(entry.text(u"started_at"_s)).second) << "one session, two entries";
    const FocusTimerState state = timer->currentState();
    const auto row = activeRow();
    ASSERT_EQ(row.has_value(), state.isRunning());
    if (row) {
        EXPECT_EQ(row->integer(u"target_id"_s), *state.targetId());
        EXPECT_EQ(row->text(u"started_at"_s), state.startedAt()->toUtc().toIsoString());
        EXPECT_FALSE(starts.contains(row->text(u"started_at"_s)));
    }
    EXPECT_EQ(timer->state().targetId(), state.targetId()) << "the published state caught up";
    EXPECT_GT(entries.size(), 0u);
}

} // namespace
} // namespace orvel
