/*
 * Pulls again and again from a sync server that has already gone, turns each failure into a
 * presentation and has one recorder append it to a file. The file is read back after the first
 * failure and after the last, checking the line count and the newest line's fields.
 */
#include "core/utils/json.h"
#include "sync/failures/file_sync_diagnostic_recorder.h"
#include "sync/failures/sync_failure_presentation.h"
#include "sync/transport/sync_server_fixture.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

TEST(UnreachableSyncServer, EachFailureLeavesOneSafeDiagnosticLine)
{
    QTemporaryDir dir;
    int closedPort = 0;
    QByteArray authority;
    {
        // Leaving this scope destroys the server, so only its port number and certificate remain
        // for the transport.
        SyncTestServer gone(dir.path());
        closedPort = gone.port();
        authority = gone.certificatePem();
    }
    OrvelSyncTransport transport(QUrl(u"https://127.0.0.1:%1"_s.arg(closedPort)), {authority});
    const FileSyncDiagnosticRecorder recorder([&] { return dir.path(); });

    for (int failure = 1; failure <= 105; ++failure) {
        recorder.record(SyncFailurePresentation::fromError(failureOf([&] { transport.pull(u"t"_s, 0, 100); })));
        // Failure 105 comes five after the expected ceiling of 100 lines, so older lines must have
        // been dropped by then.
        if (failure != 1 && failure != 105)
            continue;
        QFile file(recorder.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_EQ(lines.takeLast(), QByteArray()); // every line ends with a line feed
        EXPECT_EQ(lines.size(), failure == 1 ? 1 : 100);

        const Json last = parseJsonUtf8(lines.last().toStdString());
        std::vector<std::string> keys;
        for (const auto &item : last.items())
            keys.push_back(item.key());
        // Order counts here, and any additional key fails the comparison.
        EXPECT_EQ(keys, (std::vector<std::string>{"at", "code", "kind", "action", "automatic_recovery"}));
        EXPECT_EQ(last["code"], "SYNC-NETWORK");
        EXPECT_EQ(last["kind"], "network");
        EXPECT_EQ(last["action"], "waitForConnection");
        EXPECT_EQ(last["automatic_recovery"], true);
        const std::optional<Instant> at = Instant::tryParse(jsonText(last["at"].get<std::string>()));
        ASSERT_TRUE(at);
        EXPECT_TRUE(at->isUtc());
    }
}

} // namespace
} // namespace orvel::testing
