/*
 * Checks that FileLock handles on one path exclude each other within a single process, and that
 * unlocking or closing a handle lets another one in. The first test runs the four pairs of held
 * and wanted modes; the second passes the lock back and forth between two handles. A refused lock
 * must throw and not wait, since one thread owns both handles and would hang.
 */
#include "core/platform/file_lock.h"

#include "core/errors/errors.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;

struct LockCase {
    FileLockMode held;
    FileLockMode wanted;
    bool granted;
};

// Two handles of one process must exclude each other as two processes do.
TEST(FileLock, HandlesOfOneProcessExcludeEachOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"db.restore-lease"_s);
    const LockCase cases[] = {
        {FileLockMode::shared, FileLockMode::shared, true},
        {FileLockMode::shared, FileLockMode::exclusive, false},
        {FileLockMode::exclusive, FileLockMode::shared, false},
        {FileLockMode::exclusive, FileLockMode::exclusive, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.held) * 2 + int(c.wanted));
        // Opened anew in each round; the next round relies on this lock having gone with its
        // handle.
        FileLock holder = FileLock::open(path);
        holder.lock(c.held);
        FileLock other = FileLock::open(path);
        if (c.granted) {
            EXPECT_NO_THROW(other.lock(c.wanted));
        } else {
            // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has
            // to name the path.
            try {
                other.lock(c.wanted);
                ADD_FAILURE() << "lock granted";
            } catch (const StateError &error) {
                EXPECT_TRUE(error.message().startsWith(u"lock failed, path = '"_s + path + u"'"_s));
            }
            EXPECT_FALSE(other.isLocked());
        }
        other.close();
    }
}

TEST(FileLock, UnlockAndCloseLetOthersIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"db.restore-lease"_s);
    FileLock first = FileLock::open(path);
    first.lock(FileLockMode::exclusive);
    FileLock second = FileLock::open(path);
    // The same handle gets its lock after the unlock below, so a refused attempt must leave it
    // usable.
    EXPECT_ANY_THROW(second.lock(FileLockMode::shared));
    first.unlock();
    EXPECT_NO_THROW(second.lock(FileLockMode::shared));
    second.close(); // closing drops the lock
    first.lock(FileLockMode::exclusive);
    EXPECT_TRUE(first.isLocked());
    // Locking must not write to the file, which is still empty after all these steps.
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

} // namespace
} // namespace orvel
