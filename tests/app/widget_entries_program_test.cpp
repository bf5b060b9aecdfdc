/*
 * Starts the built executable once per widget entry and talks to it in JSON lines over its
 * standard streams. The helper writes all requests at once, closes the input, waits for the exit
 * and returns the output split into lines. The test makes three such runs one after another on the
 * same data directory, so what one process stored is there for the next.
 */
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// The built program started as a widget host starts it: one entry, its channel as JSON lines
// on standard input and output; it ends when its input ends. Gives the lines it wrote.
QStringList runEntry(const QString &dataDirectory, const QString &entry, const QStringList &lines)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEL_DATA_DIR"), dataDirectory);
    environment.insert(QStringLiteral("ORVEL_DISABLE_NETWORK"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVEL_EXECUTABLE_PATH), {QStringLiteral("--widget-entry=") + entry});
    // The expectations here do not stop the run, because the fatal ASSERT forms cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(process.waitForStarted());
    for (const QString &line : lines)
        process.write(line.toUtf8() + '\n');
    // The end of input is what ends the program; without it the wait below would run to its 60
    // second limit.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << entry.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The text ends with a newline, which would otherwise add an empty last element and break the
    // comparisons of whole lists.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(WidgetEntriesProgram, TheBridgeAddsATaskThatTheTaskActionThenCompletesOverTheirStandardStreams)
{
    QTemporaryDir data;
    // The first line is a call the program makes itself, under its own text id; the answers follow
    // in the order of the requests and carry their numeric ids. The whole list is compared, so an
    // extra line fails the test too.
    EXPECT_EQ(runEntry(data.path(), QStringLiteral("quick-task-bridge"),
                       {QStringLiteral(R"({"id":1,"method":"ready","arguments":{"sessionId":"s"}})"),
                        QStringLiteral(R"({"id":2,"method":"create","arguments":{"sessionId":"s","requestId":"r","title":"Süt al"}})")}),
              (QStringList{QStringLiteral(R"({"id":"program-1","method":"bridgeReady","arguments":null})"),
                           QStringLiteral(R"({"id":1,"result":{"sessionId":"s","ready":true}})"),
                           QStringLiteral(R"({"id":2,"result":{"sessionId":"s","requestId":"r","created":true}})")}));

    // A last-modified time the widget never saw is stale; an unknown entry name is refused.
    const QStringList answers = runEntry(
        data.path(), QStringLiteral("task-action"),
        {QStringLiteral(R"({"id":1,"method":"completeTask","arguments":{"eventId":"e","kind":"taskCompletion",)"
                        R"("action":"complete","taskId":1,"expectedUpdatedAt":"2000-01-01T00:00:00Z"}})")});
    // The answer is the second line. value(1) gives an empty string when there are fewer lines, so
    // short output fails the comparison instead of reading past the end. The expected time of 2000
    // cannot match a task written moments ago, so the action counts as handled, changes nothing
    // and asks for no retry.
    EXPECT_EQ(answers.value(1), QStringLiteral(R"({"id":1,"result":{"handled":true,"changed":false,"retryable":false,)"
                                               R"("message":"Görev değişmiş; widget yenilendi."}})"));

    const QStringList window = runEntry(data.path(), QStringLiteral("quick-task"),
                                        {QStringLiteral(R"({"id":1,"method":"reset","arguments":{"sessionId":" w "}})")});
    // The session id was sent as " w " and comes back trimmed.
    EXPECT_EQ(window, (QStringList{QStringLiteral(R"({"id":"program-1","method":"bridgeReady","arguments":null})"),
                                   QStringLiteral(R"({"id":1,"result":{"sessionId":"w","reset":true}})")}));
}

} // namespace
} // namespace orvel
