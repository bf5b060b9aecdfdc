#include "core/platform/app_runtime.h"
#include "core/database/files/backup_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Points both the override and the platform's data location into a temporary tree.
class AppRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_DATA_HOME", dir.filePath(u"xdg"_s).toLocal8Bit()); }
    void TearDown() override
    {
        qunsetenv("ORVEL_DATA_DIR");
        qunsetenv("XDG_DATA_HOME");
    }
    QTemporaryDir dir;
};

TEST_F(AppRuntimeTest, OverrideIsTrimmedAndCreatedWithParents)
{
    const QString wanted = dir.filePath(u"a/b/c"_s);
    qputenv("ORVEL_DATA_DIR", (u" \t"_s + wanted + u"\n "_s).toLocal8Bit());
    EXPECT_EQ(AppRuntime::supportDirectory(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

// The database and its copies are the user's alone: other accounts on the machine cannot
// list or read a folder the program makes. A folder the user named and made is theirs to set.
TEST_F(AppRuntimeTest, FoldersItCreatesAreTheUsersAloneAndAnExistingOneKeepsItsPermissions)
{
    const auto othersMay = [](const QString &path) {
        return QFileInfo(path).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
               | QFile::ExeOther);
    };
    const QString created = dir.filePath(u"new/data"_s);
    qputenv("ORVEL_DATA_DIR", created.toLocal8Bit());
    ASSERT_EQ(AppRuntime::supportDirectory(), created);
    EXPECT_FALSE(othersMay(created));
    EXPECT_TRUE(QFileInfo(created).isWritable());
    const QString copy = persistentSafetyBackupPath(QDir(created).filePath(u"orvel.sqlite"_s), u"pre-restore"_s);
    EXPECT_FALSE(othersMay(QFileInfo(copy).absolutePath()));

    const QString existing = dir.filePath(u"shared"_s);
    ASSERT_TRUE(QDir().mkdir(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    qputenv("ORVEL_DATA_DIR", existing.toLocal8Bit());
    ASSERT_EQ(AppRuntime::supportDirectory(), existing);
    EXPECT_TRUE(othersMay(existing));
}

TEST_F(AppRuntimeTest, BlankOrMissingOverrideUsesThePlatformLocation)
{
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
    QFile blocker(dir.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("ORVEL_DATA_DIR", dir.filePath(u"file/below"_s).toLocal8Bit());
    EXPECT_ANY_THROW(AppRuntime::supportDirectory());
}

} // namespace
} // namespace orvel
