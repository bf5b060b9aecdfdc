/*
 * Checks the diagnostic file through real files in a temporary directory: the exact text of a
 * record, the limit of a hundred lines, writes from several threads and a directory that does not
 * exist. The fixture fixes the clock and reads the file back as raw lines, so a test can compare
 * whole records.
 */
#include "core/utils/json.h"
#include "sync/failures/file_sync_diagnostic_recorder.h"
#include "sync/failures/sync_exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class DiagnosticRecorderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The fixed clock makes the "at" field predictable. The directory is handed over as a
    // function, so dir must be declared before the recorder that asks for it.
    FileSyncDiagnosticRecorder recorder{[this] { return dir.path(); },
                                        [] { return Instant::utc(2026, 8, 20, 7, 5, 3, 120); }};

    QList<QByteArray> lines() const
    {
        QFile file(recorder.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        // The last newline is required and then cut off, since split would otherwise add an empty
        // last line. A blank line elsewhere still counts and would show in the size.
        EXPECT_TRUE(content.endsWith('\n'));
        content.chop(1);
        return content.split('\n');
    }
    // Opening with WriteOnly empties the file first, so the cases of one test do not add up. The
    // blank lines hold two spaces, so they are not simply empty.
    void seed(int records, int blanks) const
    {
        QByteArray content;
        for (int i = 0; i < records; ++i)
            content += "{\"seq\":" + QByteArray::number(i) + "}\n";
        for (int i = 0; i < blanks; ++i)
            content += "  \n";
        QFile file(recorder.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(DiagnosticRecorderTest, WritesExactlyTheSafeKeys)
{
    recorder.record(SyncFailurePresentation::fromError(SyncConnectionException()));
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 1);
    // The whole line is compared, so an added key or a changed order fails too.
    EXPECT_EQ(written[0], R"({"at":"2026-08-20T07:05:03.120Z","code":"SYNC-NETWORK","kind":"network",)"
                          R"("action":"waitForConnection","automatic_recovery":true})");
}

TEST_F(DiagnosticRecorderTest, KeepsTheNewestHundredLinesAndDropsBlankOnes)
{
    struct Case {
        int seeded, blanks, expected;
        const char *firstKept;
    };
    // 100 records and the new one make 101, so seq 0 goes and seq 1 comes first; the three blank
    // lines take none of the places. With 20 records nothing is cut and 21 remain.
    for (const Case c : {Case{100, 3, 100, "{\"seq\":1}"}, Case{20, 0, 21, "{\"seq\":0}"}}) {
        SCOPED_TRACE(c.seeded);
        seed(c.seeded, c.blanks);
        recorder.record(SyncFailurePresentation::fromError(SyncTimeoutException()));
        const QList<QByteArray> written = lines();
        ASSERT_EQ(written.size(), c.expected);
        EXPECT_EQ(written.front(), c.firstKept);
        EXPECT_TRUE(written.back().contains("\"code\":\"SYNC-TIMEOUT\""));
    }
}

TEST_F(DiagnosticRecorderTest, RecordsArrivingTogetherAreAllKept)
{
    std::vector<std::thread> threads;
    // Eight threads with five records each make 40, well under the limit of a hundred, so a
    // missing line can only be a lost write.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([this] {
            for (int j = 0; j < 5; ++j)
                recorder.record(SyncFailurePresentation::fromError(SyncConnectionException()));
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(lines().size(), 40);
    // Each record went through a file of its own renamed over the old one; none is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"sync-diagnostics.jsonl"_s});
}

TEST_F(DiagnosticRecorderTest, AnUnwritableDirectoryLosesTheRecordQuietly)
{
    // Neither "missing" nor "deeper" is ever created by the test, and the last check shows that
    // recording did not produce the file.
    FileSyncDiagnosticRecorder lost([this] { return dir.filePath(u"missing/deeper"_s); });
    EXPECT_NO_THROW(lost.record(SyncFailurePresentation::fromError(SyncConnectionException())));
    EXPECT_FALSE(QFile::exists(lost.path()));
}

} // namespace
} // namespace orvel
