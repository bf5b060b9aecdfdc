#include "services/focus_timer/focus_timer_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// A program killed while a session runs loses at most the time since its last checkpoint:
// the next start restores the row and counts the gap since it was last observed.
TEST(FocusTimerCrash, AKilledSessionRestoresWithAtMostFiveSecondsLost)
{
    testing::PlannerTestDatabase db;
    const qint64 taskId = db.insertTaskRow(u"Çökme"_s);

    QProcess child;
    child.start(QStringLiteral(ORVEL_TIMER_SESSION_PATH), {QString::number(taskId)});
    ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readLine().trimmed(), "started");

    // Killed right after its second checkpoint (the first tick writes at once, then every 5 s).
    QElapsedTimer waited;
    waited.start();
    qint64 stored = 0;
    while (stored < 5 && waited.elapsed() < 30000) {
        QThread::msleep(100);
        stored = db.value(u"SELECT elapsed_seconds FROM active_timer"_s).toInteger();
    }
    ASSERT_GE(stored, 5) << "the child never checkpointed";
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));

    const SqlRow row = db.query(u"SELECT * FROM active_timer"_s).front();
    const Instant started = Instant::parse(row.text(u"started_at"_s));
    QTemporaryDir logs;
    LocalDiagnostics diagnostics([&] { return logs.path(); });
    ManualAppLifecycleSource lifecycle;
    testing::FakeTickers tickers;
    FocusTimerController timer(FocusTimerDependencies{
        .database = db.database(),
        .routines = std::make_shared<SqliteRoutineRepository>(db.database()),
        .creator = std::make_shared<SqliteCreatorRepository>(db.database()),
        .creatorIsEnabled = [] { return false; },
        .lifecycle = lifecycle,
        .tickers = tickers.factory(),
        .diagnostics = diagnostics,
    });

    ASSERT_TRUE(timer.state().isRunning());
    EXPECT_EQ(timer.state().targetId(), taskId);
    const qint64 wallSeconds = started.secondsUntil(Instant::now());
    EXPECT_GE(timer.state().elapsedSeconds(), stored);
    EXPECT_LE(wallSeconds - timer.state().elapsedSeconds(), 5);
    EXPECT_EQ(db.value(u"SELECT started_at FROM active_timer"_s).toText(), row.text(u"started_at"_s));
}

} // namespace
} // namespace orvel
