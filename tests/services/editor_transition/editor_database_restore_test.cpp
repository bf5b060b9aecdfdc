/*
 * Runs EditorDatabaseRestore against a real database file and checks what is left behind by
 * success, refusal, a busy coordinator and an uncertain outcome. A marker row holds 'backup' in
 * the backup file and 'live' in the working database, so reading it tells which content is in
 * place. Counters on the fake editors, the sync pauses and the timer callback show which side
 * effects a restore had. The restore finishes asynchronously, so the fixture pumps Qt events until
 * its future is done.
 */
#include "services/editor_transition/editor_database_restore.h"
#include "core/database/handle/app_database.h"
#include "core/database/files/database_checks.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/sqlite/sql_faults.h"
#include "core/utils/fault_point.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "editor_transition_fakes.h"
#include "process_events_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::FakeEditor;
using testing::FakeEditorScript;
using Status = EditorTransitionStatus;

const QString kRestored = u"Yedek geri yüklendi."_s;
const QString kNotRestored = u"Yedek geri yüklenmedi. Dosyayı kontrol edip yeniden deneyin; mevcut çalışma korunuyor."_s;

// joined() answers at once, so this fake never holds a restore up. The release count lets a test
// tell a pause still held (0) from one released exactly once (1).
class FakeSyncPause final : public TransitionSyncPause {
public:
    UiFuture<void> joined() override { return UiFuture<void>::ready(); }
    void release() override { ++releases; }
    int releases = 0;
};

// A real database with a backup of it beside, two open editors and a sync that pauses.
class EditorDatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the marker is written, then the backup is taken, then the live row is
        // changed. If the update came before the backup, both files would hold the same value and
        // marker() could not tell a restore from a refusal.
        database.exclusive([](SqlConnection &db) {
            db.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'backup')"_s);
        });
        backupPath = dir.filePath(u"picked.sqlite"_s);
        database.createConsistentBackup(backupPath);
        database.exclusive([](SqlConnection &db) {
            db.execute(u"UPDATE app_settings SET value = 'live' WHERE key = 'test.marker'"_s);
        });
        for (int i = 0; i < 2; ++i) {
            editors.push_back(std::make_shared<FakeEditor>(u"editor"_s));
            coordinator->registerParticipant(editors.back());
        }
    }
    void TearDown() override
    {
        // Faults are armed through static calls, not through a fixture member, so one that did not
        // fire could otherwise hit the next test.
        FaultPoints::clear();
        SqlFaults::clear();
        // Jobs on the pool may still use the database, so they have to end before the fixture's
        // members are destroyed.
        workers.waitForDone();
    }

    // Without an explicit binding the expectation is captured right at the call, so it matches the
    // current state. Passing another binding simulates a change between choosing the file and
    // restoring it.
    EditorTransitionResult<bool> restore(const QString &path, std::optional<EditorTransitionBinding> expected = {})
    {
        auto result = port.restore(
            [this] {
                ++timerStops;
                return UiFuture<void>::ready();
            },
            expected.value_or(port.captureExpectation()), path);
        // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
        // The wait is bounded at 20000, so a stuck restore is reported here as a failure.
        EXPECT_TRUE(testing::processEventsUntil([&] { return result.isDone(); }, 20000));
        return result.get();
    }

    QString marker()
    {
        return database.read([](SqlConnection &db) {
            return db.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s).front().text(u"value"_s);
        });
    }
    int resumed() const { return editors[0]->resumes + editors[1]->resumes; }
    int retired() const { return editors[0]->retirements + editors[1]->retirements; }

    testing::PlannerTestDatabase files;
    // Members are initialised in declaration order, and each of the following relies on earlier
    // ones: the database on files, the path on the database, and the restorer on database,
    // coordinator and workers. Keep this order when adding a member.
    AppDatabase &database = files.database();
    const QString databasePath = database.databaseFilePath();
    const QDir dir = QFileInfo(databasePath).dir();
    WorkerPool workers;
    std::shared_ptr<EditorTransitionCoordinator> coordinator = std::make_shared<EditorTransitionCoordinator>();
    std::vector<std::shared_ptr<FakeEditor>> editors;
    std::vector<std::shared_ptr<FakeSyncPause>> pauses;
    std::shared_ptr<EditorDatabaseRestore> restorer =
        std::make_shared<EditorDatabaseRestore>(database, coordinator, workers, [this] {
            // A new pause is stored for each call, so the size of the list counts the pauses
            // started and an entry can still be inspected after the restore has ended.
            pauses.push_back(std::make_shared<FakeSyncPause>());
            return pauses.back();
        });
    EditorDatabaseRestore &port = *restorer;
    QString backupPath;
    int timerStops = 0;
};

TEST_F(EditorDatabaseRestoreTest, AGoodBackupRetiresTheEditorsAndSyncResumesAtIdle)
{
    const auto result = restore(backupPath);
    EXPECT_EQ(result.status, Status::completed);
    EXPECT_EQ(editorRestoreMessage(result), kRestored);
    EXPECT_EQ(coordinator->rebindEpoch(), 1);
    EXPECT_EQ(retired(), 2);
    EXPECT_EQ(resumed(), 0);
    EXPECT_EQ(timerStops, 1);
    EXPECT_EQ(marker(), u"backup"_s);
    EXPECT_EQ(database.restoreGeneration(), 1);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0]->releases, 1);
}

// Refusals leave the old editors working on the old database.
TEST_F(EditorDatabaseRestoreTest, ARefusedBackupResumesTheEditorsOnTheUntouchedDatabase)
{
    // The trigger goes into a copy, which leaves the fixture's own backup valid for the last case.
    const QString withTrigger = dir.filePath(u"trigger.sqlite"_s);
    ASSERT_TRUE(QFile::copy(backupPath, withTrigger));
    {
        SqlConnection db = SqlConnection::open(withTrigger);
        db.execute(u"CREATE TRIGGER tags_wipe AFTER INSERT ON tasks BEGIN DELETE FROM tags; END"_s);
        db.close();
    }
    const EditorTransitionBinding signedInMeanwhile(u"other-device"_s, u"account-2"_s, std::nullopt, 0);
    const struct {
        const char *name;
        QString path;
        std::optional<EditorTransitionBinding> expected;
        // Expected calls of the timer callback: 1 when the file itself is refused, which happens
        // after the timers stop, and 0 when the binding mismatch ends the attempt before that.
        int timerStops;
    } cases[] = {
        {"the active database", databasePath, std::nullopt, 1},
        {"a backup with a trigger of its own", withTrigger, std::nullopt, 1},
        {"a binding that changed after the file was chosen", backupPath, signedInMeanwhile, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Moves committed pages from the write-ahead log into the main file before hashing.
        // Otherwise a later checkpoint could change the file's bytes although its content stayed
        // the same.
        database.exclusive([](SqlConnection &db) { db.query(u"PRAGMA wal_checkpoint(TRUNCATE)"_s); });
        const QString bytes = fileSha256(databasePath);
        // The counters keep growing over the cases, so each case compares with the values at its
        // start: two editors resuming once each add 2.
        const int stops = timerStops;
        const int resumes = resumed();
        const auto result = restore(c.path, c.expected);
        EXPECT_EQ(result.status, Status::completed);
        // A refusal is a completed transition whose value is false, so checking the status alone
        // would mistake it for a successful restore.
        EXPECT_EQ(result.value, false);
        EXPECT_EQ(editorRestoreMessage(result), kNotRestored);
        EXPECT_EQ(resumed(), resumes + 2);
        EXPECT_EQ(timerStops - stops, c.timerStops);
        EXPECT_EQ(fileSha256(databasePath), bytes);
        EXPECT_EQ(pauses.back()->releases, 1);
    }
    EXPECT_EQ(retired(), 0);
    EXPECT_EQ(coordinator->rebindEpoch(), 0);
    EXPECT_EQ(database.restoreGeneration(), 0);
    EXPECT_EQ(marker(), u"live"_s);
}

TEST_F(EditorDatabaseRestoreTest, WhileAnotherTransitionRunsItIsBusyAndStartsNoSyncPause)
{
    // The script is read when the editor is frozen, so it has to change before run(). With no
    // pause answer the other transition stays in freezing until the test completes it below.
    editors[0]->script.paused = std::nullopt;
    const auto other = coordinator->run<int>(
        [](EditorTransitionCommitContext) { return UiFuture<int>::ready(0); },
        [this] { return UiFuture<EditorTransitionBinding>::ready(port.captureExpectation()); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    ASSERT_EQ(coordinator->phase(), EditorTransitionPhase::freezing);

    const auto result = restore(backupPath);
    EXPECT_EQ(result.status, Status::busy);
    EXPECT_EQ(editorRestoreMessage(result), u"Başka bir hesap veya yedek işlemi sürüyor. Tamamlanmasını bekleyin."_s);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(timerStops, 0);
    editors[0]->last->pausedAnswer.complete(true);
    EXPECT_EQ(other.get().status, Status::completed);
    EXPECT_EQ(marker(), u"live"_s);
}

// A swap that fails half-way leaves the outcome open: the editors stay frozen and sync stays
// paused until the retry has put the previous database back and resumed them.
TEST_F(EditorDatabaseRestoreTest, AnUncertainRestoreWaitsForTheRetryWithSyncPaused)
{
    // Both faults are armed before the restore starts. Together they end it as recoveryRequired,
    // while the refusals above end as completed with false.
    FaultPoints::arm(u"restore.exchange.4"_s, FaultAction::throwError);
    SqlFaults::failNext(SqlCall::open, 1, databasePath, 3);
    const auto result = restore(backupPath);
    EXPECT_EQ(result.status, Status::recoveryRequired);
    EXPECT_EQ(editorRestoreMessage(result),
              u"Geri yükleme sonucu henüz doğrulanamadı. Güvenlik ekranındaki güvenli kurtarma adımını kullanın."_s);
    EXPECT_EQ(coordinator->phase(), EditorTransitionPhase::recoveryRequired);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0]->releases, 0);
    EXPECT_EQ(resumed(), 0);

    // The first result stays recoveryRequired; the retry reports through a future of its own. Zero
    // retirements, an unchanged generation and the 'live' marker together show that the old
    // database is back in use.
    const auto retry = coordinator->retryRecovery();
    ASSERT_TRUE(testing::processEventsUntil([&] { return retry.isDone(); }, 20000));
    EXPECT_TRUE(retry.get());
    EXPECT_EQ(coordinator->phase(), EditorTransitionPhase::idle);
    EXPECT_EQ(resumed(), 2);
    EXPECT_EQ(retired(), 0);
    EXPECT_EQ(pauses[0]->releases, 1);
    EXPECT_EQ(marker(), u"live"_s);
    EXPECT_EQ(database.restoreGeneration(), 0);
}

TEST(EditorRestoreMessage, BlockedAsksToFinishTheEdit)
{
    EXPECT_EQ(editorRestoreMessage({Status::blocked, std::nullopt}),
              u"Açık bir düzenleme henüz güvenle kaydedilemedi. Düzenlemeyi tamamlayıp yeniden deneyin."_s);
    // A completed result without a value reads as not restored, the same as one holding false.
    EXPECT_EQ(editorRestoreMessage({Status::completed, std::nullopt}), kNotRestored);
}

} // namespace
} // namespace orvel
