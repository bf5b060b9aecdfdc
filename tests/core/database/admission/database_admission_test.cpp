/*
 * Tests the lease file that keeps database operations and a restore apart: an operation holds a
 * shared lock on it while it runs, and a restore needs the exclusive one. The tests take the
 * restore's side with a second process or with a FileLock on the same path, and arm fault points
 * to make the release fail. Most go through AppDatabase, while some drive the admission and its
 * handle directly. The last two cover the owner that keeps one database for widget work and drops
 * it when idle or when opening fails.
 */
#include "core/database/handle/app_database.h"
#include "core/database/admission/database_admission.h"
#include "core/errors/cleanup_failure.h"
#include "core/database/admission/database_admission_handle.h"
#include "core/database/handle/headless_widget_database_owner.h"
#include "core/platform/file_lock.h"
#include "core/database/database_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <future>
#include <thread>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::LeaseHolder;
using testing::thrownMessage;

class DatabaseAdmissionTest : public ::testing::Test {
protected:
    // Must match the path the database derives for itself, or the tests would lock an unrelated
    // file.
    QString leasePath() const { return dir.databasePath() + u".restore-lease"_s; }

    // Declared before the database, so the data directory is set before the database is built, and
    // faults are cleared only after it is destroyed.
    DataDirectory dir;
    AppDatabase database{testing::itemsSchema()};
};

TEST_F(DatabaseAdmissionTest, AnotherProcessRestoreLeaseStopsOperationsAtOnce)
{
    // Opens the database before the lease is taken and leaves the one row that is counted after
    // the restore ends.
    database.exclusive([](SqlConnection &db) {
        db.insert(u"items"_s, {{u"title"_s, u"a"_s}});
    });
    // The constructor returns only once the other process has reported its lock, so the operations
    // below cannot run ahead of it.
    LeaseHolder restore(leasePath(), "exclusive");
    bool actionRan = false;
    const std::function<void()> operations[] = {
        [&] { database.exclusive([&](SqlConnection &) { actionRan = true; }); },
        [&] { database.read([&](SqlConnection &) { actionRan = true; }); },
    };
    for (const auto &operation : operations) {
        QElapsedTimer timer;
        timer.start();
        const QString message = thrownMessage<StateError>(operation);
        EXPECT_LT(timer.elapsed(), 1000); // no waiting, no retry
        EXPECT_TRUE(message.startsWith(u"lock failed, path = '"_s + leasePath() + u"'"_s)) << qPrintable(message);
    }
    EXPECT_FALSE(actionRan);
    restore.stop();
    EXPECT_EQ(database.read([](SqlConnection &db) { return schemaRowCount(db, u"items"_s); }), 1);
    // The refusals leave no lasting mark: the same handle reads and writes again as soon as the
    // lease is free.
    EXPECT_NO_THROW(database.exclusive([&](SqlConnection &) { actionRan = true; }));
    EXPECT_TRUE(actionRan);
}

TEST_F(DatabaseAdmissionTest, AnotherProcessOperationStopsARestoreLeaseAttempt)
{
    // Asking for the path also opens the database, so that is done before the other process takes
    // its lock.
    database.databaseFilePath();
    LeaseHolder operation(leasePath(), "shared");
    // Shared leases coexist with this process's operations...
    EXPECT_NO_THROW(database.read([](SqlConnection &) {}));
    // ...but a restore's exclusive lease fails at once.
    FileLock restoreLease = FileLock::open(leasePath());
    EXPECT_THROW(restoreLease.lock(FileLockMode::exclusive), StateError);
    operation.stop();
    // The same FileLock object can try again after a refused attempt.
    EXPECT_NO_THROW(restoreLease.lock(FileLockMode::exclusive));
}

TEST_F(DatabaseAdmissionTest, TheLeaseStaysLockedUntilTheLastOperationInFlightEnds)
{
    database.databaseFilePath();
    std::promise<void> entered;
    std::promise<void> finish;
    // The two promises hold the read open: entered tells the test that the action is running, and
    // finish lets it end.
    std::thread reader([&] {
        database.read([&](SqlConnection &) {
            entered.set_value();
            finish.get_future().wait();
        });
    });
    entered.get_future().wait();
    // Another operation begins and ends while the read is still running.
    database.exclusive([](SqlConnection &) {});
    FileLock restoreLease = FileLock::open(leasePath());
    EXPECT_THROW(restoreLease.lock(FileLockMode::exclusive), StateError);
    // Must come before the join, since the reader waits for it and the join would otherwise never
    // return.
    finish.set_value();
    reader.join();
    // Between operations a restore finds the lease free.
    EXPECT_NO_THROW(restoreLease.lock(FileLockMode::exclusive));
}

TEST_F(DatabaseAdmissionTest, AnOperationLocksTheLeaseFileNowAtThePath)
{
    database.read([](SqlConnection &) {});
    // Removed between operations: another process's restore would lock a new file there.
    ASSERT_TRUE(QFile::remove(leasePath()));
    // The lock is tried from inside the action, while the operation holds its lease. Had the
    // operation locked a descriptor kept from the removed file, the file now at the path would be
    // free and the exclusive lock would succeed.
    database.read([&](SqlConnection &) {
        FileLock restoreLease = FileLock::open(leasePath());
        EXPECT_THROW(restoreLease.lock(FileLockMode::exclusive), StateError);
    });
}

TEST_F(DatabaseAdmissionTest, AFailedReleaseLeavesNoLockBehind)
{
    database.read([](SqlConnection &) {});
    // The fault strikes on release, after the action has finished, so ran is true although the
    // call throws.
    FaultPoints::arm(u"admission.unlock"_s, FaultAction::throwError);
    bool ran = false;
    EXPECT_EQ(thrownMessage<StateError>([&] { database.read([&](SqlConnection &) { ran = true; }); }),
              u"Fault point admission.unlock"_s);
    EXPECT_TRUE(ran);
    {
        // The block ends this exclusive lock before the next read, which would otherwise be
        // refused.
        FileLock restoreLease = FileLock::open(leasePath());
        EXPECT_NO_THROW(restoreLease.lock(FileLockMode::exclusive));
    }
    EXPECT_EQ(database.read([](SqlConnection &db) { return schemaRowCount(db, u"items"_s); }), 0);
}

TEST_F(DatabaseAdmissionTest, ReleaseFailureJoinsTheActionError)
{
    DatabaseAdmission admission(dir.databasePath());
    FaultPoints::arm(u"admission.unlock"_s, FaultAction::throwError);
    try {
        // Both the action and the release fail here, so one exception carries the two: the
        // action's error as primary, the release's as cleanup.
        admission.runRoot([] { throw StateError(u"boom"_s); });
        FAIL() << "nothing thrown";
    } catch (const DatabaseAdmissionFailure &failure) {
        EXPECT_EQ(failure.message(), u"DatabaseAdmissionFailure(primary: Bad state: boom, cleanup: "
                                     "Bad state: Fault point admission.unlock)"_s);
    }
    // A release failure alone replaces the action's result.
    FaultPoints::arm(u"admission.close"_s, FaultAction::throwError);
    bool ran = false;
    EXPECT_EQ(thrownMessage<StateError>([&] { admission.runRoot([&] { ran = true; }); }),
              u"Fault point admission.close"_s);
    EXPECT_TRUE(ran);
    // The action's own error passes unchanged.
    EXPECT_THROW(admission.runRoot([] { throw FormatError(u"bad"_s); }), FormatError);
    // Whatever failed, no lock was left behind.
    FileLock after = FileLock::open(admission.leaseFilePath());
    EXPECT_NO_THROW(after.lock(FileLockMode::exclusive));
}

TEST_F(DatabaseAdmissionTest, ReleasedHandleCannotLockAgain)
{
    DatabaseAdmissionHandle handle = DatabaseAdmissionHandle::open(leasePath());
    handle.acquireShared();
    EXPECT_TRUE(handle.isLocked());
    handle.release();
    // A second release does nothing, but the handle stays released for good: locking again throws
    // instead of reopening the file.
    handle.release();
    EXPECT_EQ(thrownMessage<StateError>([&] { handle.acquireShared(); }),
              u"Database admission handle was released."_s);
}

TEST_F(DatabaseAdmissionTest, WidgetOwnerKeepsOneDatabaseUntilIdle)
{
    // Counts how often the owner asks for a new database: once for the first two opens, and once
    // more after the idle release.
    int made = 0;
    HeadlessWidgetDatabaseOwner owner(
        [&] {
            ++made;
            return std::make_unique<AppDatabase>(testing::itemsSchema(), false);
        },
        u"widget-task-action"_s);
    const auto first = owner.open();
    EXPECT_EQ(owner.open(), first);
    EXPECT_EQ(made, 1);
    owner.releaseIdle();
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(owner.database(), nullptr);
    EXPECT_TRUE(owner.open()->isOpen());
    EXPECT_EQ(made, 2);
}

TEST_F(DatabaseAdmissionTest, WidgetOwnerKeepsNothingAfterAFailedOpening)
{
    HeadlessWidgetDatabaseOwner owner(
        [] {
            DatabaseSchema schema = testing::itemsSchema();
            // The factory itself succeeds and the error comes only when the database is opened, so
            // the owner already has an object that it must let go.
            schema.onOpen = [](SqlConnection &) { throw StateError(u"maintenance failed"_s); };
            return std::make_unique<AppDatabase>(schema, false);
        },
        u"widget-quick-task"_s);
    EXPECT_EQ(thrownMessage<StateError>([&] { owner.open(); }), u"maintenance failed"_s);
    EXPECT_EQ(owner.database(), nullptr);
    // A failed opening must also leave no release outstanding, as there is no database left to
    // close.
    EXPECT_FALSE(owner.releasePending());
}

} // namespace
} // namespace orvel
