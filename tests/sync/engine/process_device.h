#pragma once

#include "synced_device.h"

#include "support/sync_server/sync_client_stack.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace orvel::testing {

// A device with a data directory of its own, signed in to the account of `email`: a run is
// made by the sync client helper in a process of its own (one that can be killed, or that
// lives in another zone), or in this process over the same file.
class ProcessDevice {
public:
    ProcessDevice(SyncTestServer &server, QString email) : _server(server), _email(std::move(email))
    {
        QFile pem(_certificateFile);
        pem.open(QIODevice::WriteOnly);
        pem.write(server.certificatePem());
    }

    // The whole sync stack over the directory's file, with a clock `later` seconds ahead.
    std::unique_ptr<SyncClientStack> open(qint64 later = 0)
    {
        qputenv("ORVEL_DATA_DIR", _directory.path().toLocal8Bit());
        return std::make_unique<SyncClientStack>(_directory.path(), _server.baseUrl(), _server.certificatePem(), _email,
                                                 kSyncPassword, later);
    }

    // `runs` sync runs in a helper process, in the zone `zone` when one is given, with its
    // clock `later` seconds ahead.
    std::unique_ptr<QProcess> startSync(int runs, const QString &zone = {}, qint64 later = 0)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (!zone.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TZ"), zone);
            process->setProcessEnvironment(environment);
        }
        process->start(QStringLiteral(ORVEL_SYNC_CLIENT_PATH),
                       {_directory.path(), _server.baseUrl(), _certificateFile, _email, QStringLiteral("device"),
                        QString::number(later), QStringLiteral("sync"), QString::number(runs)});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

private:
    SyncTestServer &_server;
    QString _email;
    QTemporaryDir _directory;
    QString _certificateFile = _directory.filePath(QStringLiteral("server.pem"));
};

} // namespace orvel::testing
