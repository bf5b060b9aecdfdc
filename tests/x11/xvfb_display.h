#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace orvel::x11_test {

// An Xvfb server of the test's own on a display it chose free, stopped with the object;
// `started()` is false when Xvfb is not installed or no display would start.
class XvfbDisplay {
public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit XvfbDisplay(const QString &screen = QStringLiteral("640x480x24"));
    ~XvfbDisplay();

    bool started() const { return _started; }
    // ":N"
    const QString &name() const { return _name; }

private:
    std::unique_ptr<QProcess> _server;
    QString _name;
    bool _started = false;
};

// Whether a program is on the PATH.
bool hasProgram(const QString &program);

// Has the kernel end `process`, once started, when this test process ends however it ends
// (a crash, a time-out's kill), so no server of a test outlives it.
void endWithThisProcess(QProcess &process);

} // namespace orvel::x11_test
