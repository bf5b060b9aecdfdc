#pragma once

#include <QFile>
#include <QString>

namespace orvel {

// A copy of an installer that nobody can change any more, this process included: a file in
// memory sealed against every write, started through its descriptor. What runs is then the
// copy that was checked, whatever happens to the downloaded file meanwhile. Linux only.
class SealedInstallerCopy {
public:
    // Copies the file at `path`, a link not followed; UpdateFailureError (installerLaunch) when
    // it cannot.
    explicit SealedInstallerCopy(const QString &path);
    ~SealedInstallerCopy();
    SealedInstallerCopy(const SealedInstallerCopy &) = delete;
    SealedInstallerCopy &operator=(const SealedInstallerCopy &) = delete;

    // The copy, read from its start.
    QIODevice &contents();
    // The program to start for it: its descriptor, which a started child inherits.
    QString program() const;

private:
    int _descriptor = -1;
    QFile _contents;
};

} // namespace orvel
