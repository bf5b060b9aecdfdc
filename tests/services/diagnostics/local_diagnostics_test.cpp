/*
 * Checks the error log kept by LocalDiagnostics: the exact text of its entries, moving a large log
 * aside, failed writes, and records made from several threads. The fixture supplies a temporary
 * directory and a clock that stands still until a test moves it, so whole files can be compared
 * byte for byte. The tests for failed writes and for threads build their own LocalDiagnostics, as
 * they need another directory source or clock.
 */
#include "services/diagnostics/local_diagnostics.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// The largest size at which the log still takes another entry, one byte below 1024 * 1024.
constexpr qint64 kRotationLimit = 1048575;

// A file that is missing or cannot be opened reads as empty, so this alone does not tell a missing
// log from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT macros need a function that returns void. A failure here ends this helper, not the test
// that called it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

class LocalDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_directory.isValid()); }

    QString logPath() const { return _directory.filePath(u"diagnostics/orvel-errors.log"_s); }
    QString previousPath() const { return logPath() + u".previous"_s; }
    void makeLogDirectory() const { ASSERT_TRUE(QDir(_directory.path()).mkpath(u"diagnostics"_s)); }

    QTemporaryDir _directory;
    // Local instants, so the entries show the conversion to UTC (the tests run in several zones).
    Instant _now = Instant::utc(2026, 3, 28, 12).toLocal();
    // Both callbacks read the fixture's members at the time of the call, so a test moves the clock
    // by assigning _now between two records.
    LocalDiagnostics _diagnostics{[this] { return _directory.path(); }, [this] { return _now; }};
};

TEST_F(LocalDiagnosticsTest, AppendsEntriesInCallOrderWithTheWriteInstantInUtc)
{
    _diagnostics.record(u"database-bootstrap"_s, u"Kayıt açılamadı: ğüşiöç"_s, u"#0 open\n#1 main"_s);
    // 1500250 microseconds are 1.500250 s. The second entry therefore shows six decimals, where
    // the first, on a whole second, shows three.
    _now = _now.addMicroseconds(1500250);
    _diagnostics.record(u"timer-ticker-start"_s, std::make_exception_ptr(StateError(u"no event loop"_s)));

    // The trace is followed by two line breaks. Without a trace its line stays empty, so the
    // second entry ends in three.
    const QString expected = u"[2026-03-28T12:00:00.000Z] database-bootstrap\nKayıt açılamadı: ğüşiöç\n#0 open\n#1 main\n\n"
                             u"[2026-03-28T12:00:01.500250Z] timer-ticker-start\nBad state: no event loop\n\n\n"_s;
    EXPECT_EQ(readAll(logPath()), expected.toUtf8());
    EXPECT_EQ(_diagnostics.logFile(), logPath());
}

TEST_F(LocalDiagnosticsTest, GuardRecordsOnlyWhatItsActionThrows)
{
    _diagnostics.guard(u"timer-periodic-checkpoint"_s, [] {});
    EXPECT_FALSE(QFile::exists(logPath()));

    _diagnostics.guard(u"timer-periodic-checkpoint"_s, [] { throw ArgumentError(u"Geçersiz"_s, u"elapsed"_s); });
    // An int is no std::exception and carries no message, so the entry's text is only required not
    // to be empty.
    _diagnostics.guard(u"timer-resume-checkpoint"_s, [] { throw 42; });
    const QString log = QString::fromUtf8(readAll(logPath()));
    // Entries without a trace end in three line breaks, which makes that a usable separator here.
    const QStringList entries = log.split(u"\n\n\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 2) << log.toStdString();
    EXPECT_TRUE(entries[0].startsWith(u"[2026-03-28T12:00:00.000Z] timer-periodic-checkpoint\n"_s));
    // Everything from the second line on, that is, the entry without its header.
    EXPECT_EQ(entries[0].section(u'\n', 1), describeError(ArgumentError(u"Geçersiz"_s, u"elapsed"_s)));
    EXPECT_TRUE(entries[1].startsWith(u"[2026-03-28T12:00:00.000Z] timer-resume-checkpoint\n"_s));
    EXPECT_FALSE(entries[1].section(u'\n', 1).isEmpty());
}

TEST_F(LocalDiagnosticsTest, MovesALogAboveTheLimitAsideBeforeTheNewEntry)
{
    struct Case {
        const char *name;
        qint64 size;
        bool rotated;
    };
    const Case cases[] = {{"at the limit", kRotationLimit, false}, {"one byte above", kRotationLimit + 1, true}};
    const QByteArray entry = "[2026-03-28T12:00:00.000Z] windows-close-checkpoint\nfull\n\n\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLogDirectory();
        const QByteArray old(c.size, 'x');
        writeFile(logPath(), old);
        writeFile(previousPath(), "an older generation");

        _diagnostics.record(u"windows-close-checkpoint"_s, u"full"_s);

        // The size before the write decides. At the limit the entry is still appended and takes
        // the file past it; one byte more and the old log replaces the older generation, leaving
        // the new entry alone in the file.
        EXPECT_EQ(readAll(logPath()), c.rotated ? entry : old + entry);
        EXPECT_EQ(readAll(previousPath()), c.rotated ? old : QByteArray("an older generation"));
        ASSERT_TRUE(QFile::remove(logPath()));
        ASSERT_TRUE(QFile::remove(previousPath()));
    }
}

TEST_F(LocalDiagnosticsTest, AFailedWriteGoesToStandardErrorAndNeverThrows)
{
    struct Case {
        const char *name;
        LocalDiagnostics::SupportDirectory supportDirectory;
    };
    // A regular file stands where the log's directory should be.
    writeFile(_directory.filePath(u"diagnostics"_s), "not a directory");
    const Case cases[] = {
        {"the log directory cannot be created", [this] { return _directory.path(); }},
        {"the support directory cannot be resolved",
         []() -> QString { throw StateError(u"No application data directory is available."_s); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built without a clock of its own, since no entry is written whose time could be
        // compared.
        LocalDiagnostics diagnostics(c.supportDirectory);
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(diagnostics.record(u"platform-dispatcher"_s, u"first"_s));
        EXPECT_NO_THROW(diagnostics.guard(u"platform-dispatcher"_s, [] { throw StateError(u"second"_s); }));
        const QString output = QString::fromStdString(::testing::internal::GetCapturedStderr());

        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        // One line for each of the two calls: guard lets out neither its action's exception nor
        // the failure to record it.
        ASSERT_EQ(lines.size(), 2) << output.toStdString();
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith(u"Orvel diagnostics write failed: "_s)) << line.toStdString();
    }
    // The file in the way must be neither replaced nor written to.
    EXPECT_EQ(readAll(_directory.filePath(u"diagnostics"_s)), QByteArray("not a directory"));
}

TEST_F(LocalDiagnosticsTest, ConcurrentRecordsGiveWholeEntriesInEachThreadsOrder)
{
    constexpr int kThreads = 8;
    constexpr int kRecords = 40;
    // The clock is read inside each write; two threads in it at once would be two writes at once.
    std::atomic<int> writing = 0;
    std::atomic<int> overlaps = 0;
    LocalDiagnostics diagnostics([this] { return _directory.path(); },
                                 [&] {
                                     // fetch_add returns the count before this thread entered, so
                                     // a value above zero means that another one is still inside.
                                     if (writing.fetch_add(1) > 0)
                                         ++overlaps;
                                     // Keeps each thread in the clock for a while, so that writes
                                     // not held apart would be likely to meet here.
                                     std::this_thread::sleep_for(100us);
                                     writing.fetch_sub(1);
                                     return _now;
                                 });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&diagnostics, t] {
            for (int r = 0; r < kRecords; ++r)
                diagnostics.record(u"thread-%1"_s.arg(t), u"%1:%2"_s.arg(r).arg(QString(2000, QChar(u'a' + t))),
                                    u"#0 thread %1"_s.arg(t));
        });
    for (std::thread &thread : threads)
        thread.join();

    // Every entry here has a trace and ends in two line breaks, so 8 * 40 = 320 entries split into
    // 321 pieces, the last one empty.
    const QStringList entries = QString::fromUtf8(readAll(logPath())).split(u"\n\n"_s);
    ASSERT_EQ(entries.size(), kThreads * kRecords + 1);
    EXPECT_TRUE(entries.last().isEmpty());
    // The record number expected next from each thread. Threads may interleave in any way, but
    // each one's own records must run from 0 to 39 without a gap.
    std::vector<int> nextRecord(kThreads, 0);
    for (int i = 0; i < kThreads * kRecords; ++i) {
        const QStringList lines = entries[i].split(u'\n');
        ASSERT_EQ(lines.size(), 3) << i;
        ASSERT_TRUE(lines[0].startsWith(u"[2026-03-28T12:00:00.000Z] thread-"_s)) << i;
        // The date in the header has dashes too, so the thread number is taken from after the last
        // one.
        const int t = lines[0].section(u'-', -1).toInt();
        ASSERT_TRUE(t >= 0 && t < kThreads) << i;
        // The 2000 repeats of the thread's own letter would show a piece of another thread's entry
        // mixed into this one.
        EXPECT_EQ(lines[1], u"%1:%2"_s.arg(nextRecord[t]++).arg(QString(2000, QChar(u'a' + t)))) << i;
        EXPECT_EQ(lines[2], u"#0 thread %1"_s.arg(t)) << i;
    }
    EXPECT_EQ(nextRecord, std::vector<int>(kThreads, kRecords));
    EXPECT_EQ(overlaps, 0);
}

} // namespace
} // namespace orvel
