#include "core/database/sqlite/sql_connection.h"
#include "domain/document/text_document_content.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Typist {
    QTemporaryDir directory;
    QProcess process;
    qint64 firstKeyAt = 0;
    qint64 killedAt = 0;
};

// A writer killed while the user types steadily (a key every 100 ms, never a pause of
// 150 ms) loses nothing typed more than a second before: twenty typists, each killed with
// SIGKILL at its own moment of its 5 s of typing.
TEST(NoteDraftCrash, SteadyTypingKilledLosesNothingOlderThanOneSecond)
{
    constexpr int kTypists = 20;
    std::vector<std::unique_ptr<Typist>> typists;
    for (int i = 0; i < kTypists; ++i) {
        auto typist = std::make_unique<Typist>();
        ASSERT_TRUE(typist->directory.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ORVEL_DATA_DIR"_s, typist->directory.path());
        typist->process.setProcessEnvironment(environment);
        typist->process.start(QStringLiteral(ORVEL_NOTE_TYPIST_PATH));
        typists.push_back(std::move(typist));
    }
    for (auto &typist : typists) {
        ASSERT_TRUE(typist->process.waitForReadyRead(30000)) << typist->process.readAllStandardError().toStdString();
        const QList<QByteArray> first = typist->process.readLine().trimmed().split(' ');
        ASSERT_EQ(first.size(), 3);
        ASSERT_EQ(first[0], "key");
        typist->firstKeyAt = first[2].toLongLong();
    }

    // Typist i is killed 1.0 s + i × 190 ms after its first key: the kills fall all over the
    // typing, before, on and after each write.
    for (int i = 0; i < kTypists; ++i) {
        Typist &typist = *typists[i];
        const qint64 due = typist.firstKeyAt + 1000 + i * 190;
        while (steadyMilliseconds() < due)
            QThread::msleep(1);
        typist.process.kill();
        typist.killedAt = steadyMilliseconds();
    }

    for (int i = 0; i < kTypists; ++i) {
        SCOPED_TRACE(i);
        Typist &typist = *typists[i];
        ASSERT_TRUE(typist.process.waitForFinished(10000));
        EXPECT_EQ(typist.process.exitStatus(), QProcess::CrashExit);
        // Every key the typist had staged a second before it was killed.
        qint64 olderThanASecond = 0;
        while (typist.process.canReadLine()) {
            const QList<QByteArray> key = typist.process.readLine().trimmed().split(' ');
            if (key.size() == 3 && key[2].toLongLong() <= typist.killedAt - 1000)
                olderThanASecond = std::max(olderThanASecond, key[1].toLongLong());
        }
        SqlConnection db = SqlConnection::open(typist.directory.filePath(u"orvel.sqlite"_s));
        const std::vector<SqlRow> drafts = db.query(u"SELECT sequence, content_json FROM local_note_drafts"_s);
        ASSERT_LE(drafts.size(), 1u);
        const qint64 written = drafts.empty() ? 0 : drafts[0].integer(u"sequence"_s);
        EXPECT_GE(written, olderThanASecond) << "killed " << (typist.killedAt - typist.firstKeyAt)
                                             << " ms after the first key";
        if (!drafts.empty()) {
            const TextDocumentContent content = TextDocumentContent::decode(drafts[0].text(u"content_json"_s));
            EXPECT_EQ(content.columns()[0].blocks()[0].text(), QString(written, u'a'));
        }
    }
}

} // namespace
} // namespace orvel
