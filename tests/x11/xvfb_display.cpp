/*
 * Starts a private Xvfb server and stops it again with the object. The constructor launches the
 * server, reads the display number it reports through a pipe and only then marks the object as
 * started. Each wait has a time limit, so a server that hangs leads to started() being false.
 */
#include "xvfb_display.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

namespace orvel::x11_test {

bool hasProgram(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

void endWithThisProcess(QProcess &process)
{
    // The modifier runs in the child between fork and exec, so it must be set before start(); the
    // death signal setting survives the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

XvfbDisplay::XvfbDisplay(const QString &screen)
{
    if (!hasProgram(QStringLiteral("Xvfb")))
        return;
    // The server picks a free display itself and writes its number to our pipe: test
    // processes run side by side, and two of them choosing a number first would race for it.
    auto server = std::make_unique<QProcess>();
    server->setReadChannel(QProcess::StandardOutput);
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(*server);
    server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           screen});
    if (!server->waitForStarted(5000))
        return;
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    // The number may arrive in pieces, so reading goes on to the newline: "1" followed by "2\n"
    // must give 12, not 1.
    while (!answer.contains('\n') && !deadline.hasExpired() && server->state() == QProcess::Running) {
        server->waitForReadyRead(100);
        answer += server->readAllStandardOutput();
    }
    bool isNumber = false;
    const int display = answer.trimmed().toInt(&isNumber);
    // Stored before the checks, so the destructor also stops a server whose answer was unusable.
    _server = std::move(server);
    if (!isNumber || _server->state() != QProcess::Running)
        return;
    // An answer of "99\n" becomes ":99", the form DISPLAY takes.
    _name = u':' + QString::number(display);
    _started = true;
}

XvfbDisplay::~XvfbDisplay()
{
    if (!_server)
        return;
    _server->terminate();
    if (!_server->waitForFinished(5000))
        _server->kill();
    // Waits again after a kill, so the process has ended before its QProcess is destroyed.
    _server->waitForFinished(5000);
}

} // namespace orvel::x11_test
