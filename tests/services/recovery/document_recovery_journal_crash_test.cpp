/*
 * Starts a child process that keeps staging text, kills it at a random moment and checks the
 * database it leaves behind. The child prints its session id and then a line per stage; the parent
 * notes when it read each line and derives from that how much text the draft row must hold. The
 * twenty runs share one database and one idea, so each run finds its row by session id.
 */
#include "data/repositories/creator_test_data.h"
#include "domain/document/document_revision_snapshot.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A stage as the parent saw it, timed on the parent's clock.
struct Stage {
    int characters;
    qint64 seenAtMs;
};

// A writer killed at any moment while typing steadily loses at most its last second: the file
// stays whole and its draft holds every change staged more than a second before the kill.
TEST(DocumentRecoveryJournalCrash, AKilledWriterKeepsEveryChangeOlderThanASecond)
{
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data(db);
    const qint64 idea = data.idea(u"Çökme"_s);
    // The seed goes into the trace, so the kill times of a failing run can be drawn again.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QProcess child;
        child.start(QStringLiteral(ORVEL_RECOVERY_JOURNAL_PATH), {QString::number(idea)});
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        const QByteArray opened = child.readLine().trimmed();
        ASSERT_TRUE(opened.startsWith("session ")) << opened.toStdString();
        const QString session = QString::fromLatin1(opened.mid(8));

        QElapsedTimer clock;
        clock.start();
        // bounded(2200) yields 0 to 2199, so the kill falls between 300 and 2499 ms.
        const qint64 killAt = 300 + random.bounded(2200);
        std::vector<Stage> stages;
        while (clock.elapsed() < killAt) {
            // At least 1 ms, because time passes after the loop condition was checked and a wait
            // of -1 would have no timeout.
            child.waitForReadyRead(int(std::max<qint64>(1, killAt - clock.elapsed())));
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                ASSERT_TRUE(line.startsWith("staged ")) << line.toStdString();
                // Read time is never earlier than the staging itself, so the requirement derived
                // from it cannot ask for too much.
                stages.push_back({line.mid(7).toInt(), clock.elapsed()});
            }
        }
        const qint64 killedAt = clock.elapsed();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        EXPECT_EQ(db.value(u"PRAGMA integrity_check"_s).toText(), u"ok"_s);
        EXPECT_TRUE(db.query(u"PRAGMA foreign_key_check"_s).empty());
        int required = 0;
        for (const Stage &stage : stages)
            if (stage.seenAtMs < killedAt - 1000)
                required = stage.characters;
        const auto drafts = db.query(u"SELECT * FROM local_document_drafts WHERE session_id = ?"_s, {session});
        // A kill at 900 ms puts the limit at -100 ms: no stage qualifies, and a missing row is
        // allowed.
        if (required == 0)
            continue;
        ASSERT_EQ(drafts.size(), 1u) << "killed at " << killedAt << " ms";
        const DocumentRevisionSnapshot held = DocumentRevisionSnapshot::decode(drafts.front().text(u"draft_json"_s));
        // The draft may hold more than required, since stages of the last second may have been
        // written too.
        EXPECT_GE(held.columns().front().blocks().front().text().size(), required) << "killed at " << killedAt << " ms";
        EXPECT_GE(drafts.front().integer(u"draft_sequence"_s), required);
    }
}

} // namespace
} // namespace orvel
