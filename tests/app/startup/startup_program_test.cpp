/*
 * Runs the built executable as a separate process on a data directory where the database cannot be
 * opened, and checks what it leaves behind. The helper builds the child's environment, which
 * points it at temporary folders. The test then polls standard error and the log file until both
 * have arrived, checks that the process still runs, and kills it. Last it compares the two texts,
 * since the log must repeat the error that standard error showed.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The built program, offscreen, over `dataDirectory`. Qt's own console warnings (the offscreen
// plugin's) are switched off, so standard error holds only what the program writes.
QProcessEnvironment programEnvironment(const QString &dataDirectory, const QString &runtimeDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVEL_DATA_DIR"_s, dataDirectory);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeDirectory);
    environment.insert(u"QT_LOGGING_RULES"_s, u"default.warning=false"_s);
    return environment;
}

TEST(OrvelProgram, AnUnopenableDatabaseFailsOnStandardErrorLogsTheBootstrapAndStaysOpen)
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    // A directory stands where the database file belongs, so SQLite finds the path but cannot open
    // it as a file.
    ASSERT_TRUE(QDir(data.path()).mkdir(u"orvel.sqlite"_s));
    const QString logPath = QDir(data.path()).filePath(u"diagnostics/orvel-errors.log"_s);

    QProcess program;
    program.setProcessEnvironment(programEnvironment(data.path(), runtime.path()));
    program.start(QStringLiteral(ORVEL_EXECUTABLE_PATH), QStringList{});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray err;
    QElapsedTimer timer;
    timer.start();
    // Standard error can arrive in pieces and the log may come before or after it, so the loop
    // needs both a finished line and the file. It also stops when the process ends, so an early
    // exit does not use up the 30 seconds.
    while (!(err.endsWith('\n') && QFile::exists(logPath)) && timer.elapsed() < 30000
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    // It lives on with the failure view; there is no retry and no exit.
    QThread::msleep(200);
    EXPECT_EQ(program.state(), QProcess::Running);
    // Picks up what was written during the pause, so a late second line would break the count of
    // one below.
    err += program.readAllStandardError();
    program.kill();
    program.waitForFinished(10000);

    const QString text = QString::fromUtf8(err);
    EXPECT_TRUE(text.startsWith(u"Orvel database bootstrap failed: "_s)) << text.toStdString();
    EXPECT_EQ(text.count(u'\n'), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(u"unable to open database file"_s)) << text.toStdString();

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(log.readAll());
    const QString error = text.mid(QStringLiteral("Orvel database bootstrap failed: ").size()).chopped(1);
    // The fraction has three digits or six: .123Z and .123456Z match, .1234Z does not.
    EXPECT_TRUE(QRegularExpression(uR"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?Z\] database-bootstrap\n)"_s)
                    .match(entry)
                    .hasMatch())
        << entry.toStdString();
    EXPECT_TRUE(entry.endsWith(u"] database-bootstrap\n"_s + error + u"\n\n\n"_s)) << entry.toStdString();
}

} // namespace
} // namespace orvel
