/*
 * Exercises writeFileDurably from three sides: the content and folder listing it leaves, the order
 * of its fsync calls, and the state after a failed write. The sync order and the forced rename
 * failure rely on the file call shim, so these checks run only where the shim is available.
 * Failures are expected as FileSystemError, with the earlier content in place and no extra file in
 * the folder.
 */
#include "core/platform/durable_file_write.h"

#include "core/platform/file_call_shim.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// QDir sorts the entries by name, which the comparison with two expected names relies on.
QStringList namesIn(const QString &folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

TEST(WriteFileDurably, WritesANewFileAndReplacesAnOldOneLeavingNothingBeside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Plan.md"_s);
    writeFileDurably(path, "first");
    EXPECT_EQ(contentOf(path), "first");
    writeFileDurably(path, "second, longer");
    EXPECT_EQ(contentOf(path), "second, longer");
    writeFileDurably(path, {});
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(namesIn(folder.path()), QStringList{u"Plan.md"_s});
}

TEST(WriteFileDurably, FlushesTheBytesBeforeTheyTakeTheName)
{
    if (!testing::kFileCallShimAvailable)
        GTEST_SKIP() << "no fsync recorder on this platform";
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Plan.md"_s);
    testing::SyncRecorder syncs;
    writeFileDurably(path, "bytes");
    const QStringList synced = syncs.syncedFiles();
    // One sync is for the bytes and one for the folder that holds the name. The recorder resolves
    // the path at the moment of the call, so a first path that still ends in ".tmp" shows that the
    // bytes were flushed before the rename.
    ASSERT_EQ(synced.size(), 2) << synced.join(u", "_s).toStdString();
    EXPECT_TRUE(synced[0].startsWith(QFileInfo(folder.path()).canonicalFilePath() + u"/Plan.md."_s)
                && synced[0].endsWith(u".tmp"_s))
        << synced[0].toStdString();
    EXPECT_EQ(synced[1], QFileInfo(folder.path()).canonicalFilePath());
}

TEST(WriteFileDurably, AFailedWriteLeavesTheTargetAsItWasAndRemovesItsOwnFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Plan.md"_s);
    writeFileDurably(path, "kept");
    if (testing::kFileCallShimAvailable) {
        // The trailing dot matters: the text fits a temporary name that starts with "Plan.md." but
        // not the target "Plan.md" itself.
        testing::RenameFailure failure(u"Plan.md."_s, EIO);
        EXPECT_THROW(writeFileDurably(path, "lost"), FileSystemError);
        EXPECT_EQ(contentOf(path), "kept");
        EXPECT_EQ(namesIn(folder.path()), QStringList{u"Plan.md"_s});
    }

    // A folder cannot be replaced by a file, nor a file made in a folder that is not there.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"Klasör"_s));
    EXPECT_THROW(writeFileDurably(folder.filePath(u"Klasör"_s), "x"), FileSystemError);
    EXPECT_TRUE(QFileInfo(folder.filePath(u"Klasör"_s)).isDir());
    EXPECT_THROW(writeFileDurably(folder.filePath(u"yok/Plan.md"_s), "x"), FileSystemError);
    EXPECT_EQ(namesIn(folder.path()), (QStringList{u"Klasör"_s, u"Plan.md"_s}));
}

} // namespace
} // namespace orvel
