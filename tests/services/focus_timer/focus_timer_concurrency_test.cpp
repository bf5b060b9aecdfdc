#include "services/focus_timer/focus_timer_fixture.h"

#include <QCoreApplication>
#include <random>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

class FocusTimerConcurrencyTest : public testing::FocusTimerFixture {};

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
