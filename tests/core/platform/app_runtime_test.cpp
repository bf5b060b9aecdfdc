/*
 * Checks which data folder AppRuntime::supportDirectory chooses, that it creates the folder, and
 * that it closes it to other users or refuses it. Each test sets ORVEL_DATA_DIR and then calls
 * supportDirectory, which must follow the variable as it stands at that call. The fixture keeps
 * the platform's own location inside a temporary tree as well. Environment variables belong to the
 * whole process, so TearDown unsets both, and these tests cannot run side by side in one process.
 */
#include "core/platform/app_runtime.h"
#include "core/database/files/backup_names.h"
#include "core/database/database_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;

// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison with
// 0700 fails on those too. If stat fails, the test is marked failed and the result is 0.
int posixMode(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return int(status.st_mode & 07777);
}

// Points both the override and the platform's data location into a temporary tree.
class AppRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_DATA_HOME", dir.filePath(u"xdg"_s).toLocal8Bit()); }
    void TearDown() override
    {
        qunsetenv("ORVEL_DATA_DIR");
        qunsetenv("XDG_DATA_HOME");
    }
    // A new one for each test, since the framework builds a fixture object per test.
    QTemporaryDir dir;
};

TEST_F(AppRuntimeTest, OverrideIsTrimmedAndCreatedWithParents)
{
    // None of a, a/b and a/b/c exists yet, so the parents have to be made as well.
    const QString wanted = dir.filePath(u"a/b/c"_s);
    qputenv("ORVEL_DATA_DIR", (u" \t"_s + wanted + u"\n "_s).toLocal8Bit());
    EXPECT_EQ(AppRuntime::supportDirectory(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

// The database and its copies are the user's alone: other accounts on the machine cannot
// list or read a folder the program makes, nor one that existed open (the one
// ORVEL_DATA_DIR names too); one of another user's is refused.
TEST_F(AppRuntimeTest, ItsFoldersAreTheUsersAloneWhetherItMadeThemOrFoundThem)
{
    const QString created = dir.filePath(u"new/data"_s);
    qputenv("ORVEL_DATA_DIR", created.toLocal8Bit());
    ASSERT_EQ(AppRuntime::supportDirectory(), created);
    EXPECT_EQ(posixMode(created), 0700);
    const QString copy = persistentSafetyBackupPath(QDir(created).filePath(u"orvel.sqlite"_s), u"pre-restore"_s);
    // Asking for the path of a safety copy must already have made its folder, or stat would fail
    // here.
    EXPECT_EQ(posixMode(QFileInfo(copy).absolutePath()), 0700);

    for (const int found : {0755, 0777, 0750}) {
        SCOPED_TRACE(found);
        const QString existing = dir.filePath(u"shared-%1"_s.arg(found, 0, 8));
        ASSERT_TRUE(QDir().mkdir(existing));
        // The mode is set separately because mkdir is subject to the umask: with 022, a wanted
        // 0777 would become 0755.
        ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), mode_t(found)), 0);
        qputenv("ORVEL_DATA_DIR", existing.toLocal8Bit());
        ASSERT_EQ(AppRuntime::supportDirectory(), existing);
        EXPECT_EQ(posixMode(existing), 0700);
    }
}

TEST_F(AppRuntimeTest, AFolderOfAnotherUserIsRefusedInTurkish)
{
    const QString foreign = dir.filePath(u"foreign"_s);
    ASSERT_TRUE(QDir().mkdir(foreign));
    // The group is left alone by gid_t(-1); only the owner changes, to an id other than the one
    // the test runs under.
    if (::chown(QFile::encodeName(foreign).constData(), ::geteuid() + 4242, gid_t(-1)) != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    qputenv("ORVEL_DATA_DIR", foreign.toLocal8Bit());
    EXPECT_EQ(testing::thrownMessage<StateError>([] { AppRuntime::supportDirectory(); }),
              u"Veri klasörü başka bir kullanıcıya ait olduğu için kullanılamıyor: "_s + foreign);
}

TEST_F(AppRuntimeTest, BlankOrMissingOverrideUsesThePlatformLocation)
{
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Stops the test before supportDirectory could create a folder outside the temporary tree.
    ASSERT_TRUE(platform.startsWith(dir.path()));
    for (const char *value : {"", "   \t "}) {
        qputenv("ORVEL_DATA_DIR", value);
        EXPECT_EQ(AppRuntime::supportDirectory(), platform);
    }
    qunsetenv("ORVEL_DATA_DIR");
    EXPECT_EQ(AppRuntime::supportDirectory(), platform);
    EXPECT_TRUE(QFileInfo(platform).isDir());
}

TEST_F(AppRuntimeTest, CreationFailureReachesTheCaller)
{
    // A regular file stands where a parent folder is needed, so creation fails even for the
    // superuser, whom missing permissions would not stop.
    QFile blocker(dir.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("ORVEL_DATA_DIR", dir.filePath(u"file/below"_s).toLocal8Bit());
    EXPECT_ANY_THROW(AppRuntime::supportDirectory());
}

} // namespace
} // namespace orvel
