/*
 * Starts the built program as a child process with its own data directory and checks what
 * `--self-check` prints, its exit code and the database it leaves behind. A healthy run writes one
 * line to standard output and exits with 0; a failed one writes to standard error and exits with
 * 1. One test damages the database between two runs, and the last shows that similar arguments do
 * not start the check.
 */
#include "core/database/sqlite/sql_connection.h"
#include "core/platform/build_info.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end and collects both output streams. The data directory goes in through
// the environment, which keeps the run away from the user's own data.
RunResult runOrvel(const QString &dataDirectory, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEL_DATA_DIR"), dataDirectory);
    // The check must work without any display: no platform plugin is named here.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVEL_EXECUTABLE_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // A crash has no meaningful exit code, so it is reported as -1 and cannot be mistaken for the
    // 0 or 1 that the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The whole output, final newline included, so any extra line on standard output fails the
// comparison.
const QString kHealthy =
    QStringLiteral("Orvel ") + buildVersionText() + QStringLiteral(" self-check: schema=92 integrity=ok foreignKeys=ok\n");

TEST(SelfCheck, TheVersionTextIsTheProjectVersionAndTheBuildNumber)
{
    // Anchored at both ends: "v0.4.0+26" matches, while a missing build number or a suffix after
    // it does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v[0-9]+\\.[0-9]+\\.[0-9]+\\+[0-9]+$")).match(buildVersionText()).hasMatch())
        << buildVersionText().toStdString();
}

TEST(SelfCheck, NewDataDirectoryPassesAndKeepsItsDatabase)
{
    QTemporaryDir directory;
    const RunResult result = runOrvel(directory.path(), {QStringLiteral("--self-check")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kHealthy);
    EXPECT_EQ(result.err, QString());
    EXPECT_TRUE(QFile::exists(QDir(directory.path()).filePath(QStringLiteral("orvel.sqlite"))));

    // Surrounding blanks of the override are trimmed; the same file passes again.
    const RunResult again = runOrvel(QStringLiteral("  ") + directory.path() + QStringLiteral(" "),
                                     {QStringLiteral("--verbose"), QStringLiteral("--self-check")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, kHealthy);
}

TEST(SelfCheck, ForeignKeyViolationFailsOnStandardError)
{
    QTemporaryDir directory;
    // The first run creates the database and its tables, which the insert below needs.
    ASSERT_EQ(runOrvel(directory.path(), {QStringLiteral("--self-check")}).exitCode, 0);
    {
        // Written with foreign keys off, as a damaged or foreign writer could.
        SqlConnection db = SqlConnection::open(QDir(directory.path()).filePath(QStringLiteral("orvel.sqlite")));
        // Nothing creates a task 999, so the row breaks the foreign key while the file itself
        // stays intact; that is why the expected report says integrity=ok but foreignKeys=failed.
        db.execute(QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                                  "VALUES (999, '2024-05-01T08:00:00.000Z', '2024-05-01T09:00:00.000Z', 60)"));
        // Closed before the next run, so that the child process finds the row written and no
        // connection held open by the test.
        db.close();
    }
    const RunResult result = runOrvel(directory.path(), {QStringLiteral("--self-check")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QString());
    EXPECT_EQ(result.err, QStringLiteral("Orvel self-check failed: Bad state: schema=92 integrity=ok "
                                         "foreignKeys=failed expectedSchema=92\n"));
}

TEST(SelfCheck, OnlyTheExactArgumentRunsIt)
{
    // A value added, another letter case and a longer word: each must leave standard output empty
    // and create no database in the data directory.
    for (const char *argument : {"--self-check=1", "--SELF-CHECK", "--self-checks"}) {
        SCOPED_TRACE(argument);
        QTemporaryDir directory;
        const RunResult result = runOrvel(directory.path(), {QString::fromLatin1(argument)});
        EXPECT_EQ(result.out, QString());
        EXPECT_FALSE(QFile::exists(QDir(directory.path()).filePath(QStringLiteral("orvel.sqlite"))));
    }
}

} // namespace
} // namespace orvel
