#pragma once

#include "update/update_config.h"
#include "update/update_manifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

class HttpClient;

// The blocking steps of an update, each on a worker thread; every failure is an
// UpdateFailureError with its code.

// GETs the manifest (no redirect followed, at most 1 MiB) and reads it.
UpdateManifest fetchUpdateManifest(HttpClient &client, const UpdateConfig &config);

// Downloads the installer into the download directory (updateDownloadDirectory) through a
// ".part" file of a name nobody can guess, made exclusively and renamed only when complete; a
// finished file of the right size is kept without a request. `progress` hears the fraction
// after every chunk. Returns the installer's path.
QString downloadUpdateInstaller(HttpClient &client, const UpdateManifest &manifest,
                                const std::function<void(double)> &progress);

// The detached signature served beside the installer (its address with ".sig"), at most 16 KiB.
QByteArray fetchInstallerSignature(HttpClient &client, const InstallerInfo &installer);

// The installer's size and SHA-256 against the manifest, then its detached signature against the
// publisher's key. A file that fails is deleted.
void verifyUpdateInstaller(const QString &path, const InstallerInfo &installer, const QByteArray &signature,
                           const QByteArray &publisherKeyPem);

// What the installer is started with: silent, no restart, over the running installation in
// `appDirectory` ("/DIR=" and the directory as one argument).
QStringList updateInstallerArguments(const QString &appDirectory);
// Starts the verified installer detached, in its own directory, from a sealed copy verified
// again right before (size, digest, signature): a file changed since its verification never
// runs and is deleted. Returns the installer's process id.
qint64 launchUpdateInstaller(const QString &path, const InstallerInfo &installer, const QByteArray &signature,
                             const QByteArray &publisherKeyPem, const QString &appDirectory);

} // namespace orvel
