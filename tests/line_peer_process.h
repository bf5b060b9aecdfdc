#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvel::testing {

// A second process of a test, driven by one-line commands on its standard input and answering
// each with one line; it must end with status 0 once its input closes.
class LinePeerProcess {
public:
    explicit LinePeerProcess(const QString &program)
    {
        _process.start(program, QStringList());
        EXPECT_TRUE(_process.waitForStarted(10000));
    }
    ~LinePeerProcess()
    {
        _process.closeWriteChannel();
        EXPECT_TRUE(_process.waitForFinished(30000));
        EXPECT_EQ(_process.exitCode(), 0);
    }
    LinePeerProcess(const LinePeerProcess &) = delete;
    LinePeerProcess &operator=(const LinePeerProcess &) = delete;

    // Sends a command without waiting for its answer; answers come in the order sent.
    void send(const QString &command)
    {
        _process.write((command + QLatin1Char('\n')).toUtf8());
        EXPECT_TRUE(_process.waitForBytesWritten(10000));
    }
    // Whether an answer is there, waiting up to `milliseconds` for one.
    bool hasAnswer(int milliseconds)
    {
        return _process.canReadLine() || (_process.waitForReadyRead(milliseconds) && _process.canReadLine());
    }
    QString answer()
    {
        while (!_process.canReadLine()) {
            if (!_process.waitForReadyRead(60000)) {
                ADD_FAILURE() << "the peer process did not answer";
                return {};
            }
        }
        return QString::fromUtf8(_process.readLine()).trimmed();
    }
    QString run(const QString &command)
    {
        send(command);
        return answer();
    }

private:
    QProcess _process;
};

} // namespace orvel::testing
