/*
 * Checks, on Linux only, that the stamp of a DirectoryChangeWatch changes when an entry under a
 * watched name is removed, replaced or created, and that there is no stamp where the path could
 * lead elsewhere. The table-driven cases build a fresh temporary directory, start the watch, take
 * a stamp, run one change through a callback and ask again. Stamps are only tested for presence
 * and compared with each other, so no case depends on their actual values. Paths are made
 * canonical first, so that a link on the way to the temporary directory cannot decide the outcome.
 */
#include "core/platform/directory_change_watch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace orvel {
namespace {

#ifdef __linux__

using namespace Qt::Literals::StringLiterals;

// The names watched in every case: "db" and "db-wal" exist, "db-shm" does not yet.
const QStringList kWatchedNames = {u"db"_s, u"db-wal"_s, u"db-shm"_s};

// Appends, so writing to an existing file leaves its directory entry alone, and only a missing
// file gets a new one. A failed ASSERT returns from this helper only; the calling test runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(file.write(content), content.size());
}

// `heard` tells whether the stamp must differ once `change` has run on the directory.
struct EntryChangeCase {
    const char *name;
    std::function<void(const QDir &)> change;
    bool heard;
};

TEST(DirectoryChangeWatch, HearsEveryWayAWatchedEntryChangesAndNothingElse)
{
    const EntryChangeCase cases[] = {
        {"removed", [](const QDir &d) { ASSERT_TRUE(QFile::remove(d.filePath(u"db"_s))); }, true},
        {"renamed away", [](const QDir &d) { ASSERT_TRUE(QFile::rename(d.filePath(u"db-wal"_s), d.filePath(u"old"_s))); }, true},
        {"replaced by a rename",
         [](const QDir &d) {
             // std::rename puts the new file over the existing "db" in one step. QFile::rename
             // would refuse, as it does not overwrite a target that exists.
             writeFile(d.filePath(u"restored"_s), "other");
             ASSERT_EQ(std::rename(QFile::encodeName(d.filePath(u"restored"_s)).constData(),
                                   QFile::encodeName(d.filePath(u"db"_s)).constData()),
                       0);
         },
         true},
        {"created", [](const QDir &d) { writeFile(d.filePath(u"db-shm"_s), "index"); }, true},
        {"written to", [](const QDir &d) { writeFile(d.filePath(u"db"_s), "more"); }, false},
        {"another entry created and removed",
         [](const QDir &d) {
             // "db-journal" begins with the watched name "db", so a match by prefix instead of by
             // the whole name would show up here.
             writeFile(d.filePath(u"db-journal"_s), "x");
             ASSERT_TRUE(QFile::remove(d.filePath(u"db-journal"_s)));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QDir dir(QDir(temporary.path()).canonicalPath());
        writeFile(dir.filePath(u"db"_s), "data");
        writeFile(dir.filePath(u"db-wal"_s), "log");
        // The two files are written before the watch starts, so their creation is not among the
        // changes it can hear.
        DirectoryChangeWatch watch(dir.path(), kWatchedNames);
        const std::optional<quint64> before = watch.stamp();
        ASSERT_TRUE(before.has_value());
        // Two stamps with nothing in between must be equal, or a difference after the change would
        // prove nothing.
        EXPECT_EQ(watch.stamp(), before);
        c.change(dir);
        const std::optional<quint64> after = watch.stamp();
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after != before, c.heard);
        EXPECT_EQ(watch.stamp(), after); // heard once, not again
    }
}

// A check kept from a watch that was closed must not pass against its successor's stamps.
TEST(DirectoryChangeWatch, StampsOfAReplacedWatchNeverMatchItsSuccessors)
{
    QTemporaryDir temporary;
    const QString path = QDir(temporary.path()).canonicalPath();
    std::optional<quint64> earlier;
    {
        // The first watch is gone before the second starts on the same path. If each watch counted
        // from the same number, the two stamps would be equal.
        DirectoryChangeWatch first(path, kWatchedNames);
        earlier = first.stamp();
    }
    DirectoryChangeWatch second(path, kWatchedNames);
    const std::optional<quint64> later = second.stamp();
    // Both must hold a value: EXPECT_NE would also pass if just one of them were empty, without
    // comparing two stamps.
    ASSERT_TRUE(earlier && later);
    EXPECT_NE(earlier, later);
}

// Where the path may come to lead elsewhere without an event in the directory, the watch
// says it cannot tell, and keeps saying so once the path moved.
TEST(DirectoryChangeWatch, CannotTellWhereThePathMayLeadElsewhere)
{
    struct Case {
        const char *name;
        const char *watched; // the directory watched, under the temporary one
        std::function<void(const QDir &)> change; // nothing: the watch cannot tell from the start
    };
    const Case cases[] = {
        {"missing directory", "absent", nullptr},
        {"directory reached through a link", "link", nullptr},
        {"the directory moved",
         "outer/data",
         [](const QDir &d) { ASSERT_TRUE(QDir(d.path()).rename(u"outer/data"_s, u"outer/moved"_s)); }},
        {"a directory above moved",
         "outer/data",
         [](const QDir &d) { ASSERT_TRUE(QDir(d.path()).rename(u"outer"_s, u"elsewhere"_s)); }},
        {"a watched name became a link",
         "outer/data",
         [](const QDir &d) {
             // The old entry goes first because QFile::link does not overwrite an existing name.
             // The link's target lies outside the watched directory, so later changes to the
             // target would cause no event inside it.
             ASSERT_TRUE(QFile::remove(d.filePath(u"outer/data/db"_s)));
             ASSERT_TRUE(QFile::link(d.filePath(u"target"_s), d.filePath(u"outer/data/db"_s)));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QDir dir(QDir(temporary.path()).canonicalPath());
        ASSERT_TRUE(dir.mkpath(u"outer/data"_s));
        writeFile(dir.filePath(u"outer/data/db"_s), "data");
        writeFile(dir.filePath(u"target"_s), "data");
        ASSERT_TRUE(QFile::link(dir.filePath(u"outer/data"_s), dir.filePath(u"link"_s)));
        DirectoryChangeWatch watch(dir.filePath(QString::fromLatin1(c.watched)), kWatchedNames);
        // Where a change follows, the watch must be able to tell at first. This shows that the
        // change, and not the setup, took the stamp away.
        if (c.change) {
            ASSERT_TRUE(watch.stamp().has_value());
            c.change(dir);
        }
        EXPECT_FALSE(watch.stamp().has_value());
        EXPECT_FALSE(watch.stamp().has_value());
    }
}

#endif

} // namespace
} // namespace orvel
