#include "xvfb_display.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace orvel::x11_test {

bool hasProgram(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

XvfbDisplay::XvfbDisplay()
{
    if (!hasProgram(QStringLiteral("Xvfb")))
        return;
    for (int display = 90; display < 190 && !_started; ++display) {
        // A display whose lock or socket exists belongs to another server.
        const QString number = QString::number(display);
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        auto server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->start(QStringLiteral("Xvfb"), {u':' + number, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("640x480x24")});
        if (!server->waitForStarted(5000))
            return;
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && server->state() == QProcess::Running
               && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            QThread::msleep(20);
        if (server->state() != QProcess::Running)
            continue; // another server took the display first
        _server = std::move(server);
        _name = u':' + number;
        _started = QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
    }
}

XvfbDisplay::~XvfbDisplay()
{
    if (!_server)
        return;
    _server->terminate();
    if (!_server->waitForFinished(5000))
        _server->kill();
    _server->waitForFinished(5000);
}

} // namespace orvel::x11_test
