/*
 * Carries an update from the server to a started installer. fetchUpdateManifest() reads the
 * manifest; downloadUpdateInstaller() then puts the installer under its final name,
 * fetchInstallerSignature() gets the detached signature, verifyUpdateInstaller() checks size,
 * digest and signature, and launchUpdateInstaller() repeats that check on a sealed copy before
 * starting it. The three requests share get(), and both checks share installerMismatch().
 * Transport errors are translated into UpdateFailureError where the request is made. A file that
 * fails the check is deleted, so a later attempt downloads it anew.
 */
#include "update/update_transfer.h"

#include "core/platform/http_client.h"
#include "update/sealed_installer_copy.h"
#include "update/update_download_folder.h"
#include "update/update_failure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Both limits bound what is collected in memory while an answer is read.
constexpr qint64 kMaxManifestBytes = 1'048'576;
constexpr qint64 kMaxSignatureBytes = 16'384;

[[noreturn]] void fail(UpdateFailureCode code, const QString &message) { throw UpdateFailureError(code, message); }

QString errorText(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const OrvelError *>(&error))
        return ours->message();
    return QString::fromLocal8Bit(error.what());
}

// GETs `url`, handing each chunk of a 200 answer to `onChunk`; any other status fails with
// `statusMessage` and the status.
void get(HttpClient &client, const QByteArray &url, const QByteArray &accept, std::chrono::milliseconds timeout,
         const QString &statusPrefix, const std::function<void(const HttpResponseHead &)> &onHead,
         const HttpClient::ChunkReceiver &onChunk)
{
    const HttpRequest request{.method = "GET",
                              .url = url,
                              .headers = {{"accept", accept}},
                              .body = std::nullopt,
                              .phaseTimeout = timeout,
                              .timeoutBetweenChunks = true};
    client.send(
        request,
        [&](const HttpResponseHead &head) {
            // Tested before onHead, so an error answer such as 404 does not get as far as creating
            // the download file.
            if (head.status != 200)
                fail(UpdateFailureCode::httpStatus, statusPrefix + QString::number(head.status) + u" döndürdü."_s);
            if (onHead)
                onHead(head);
        },
        onChunk);
}

QString installerFileName(const UpdateManifest &manifest)
{
    // Built from the version alone, so a later attempt at the same release finds a finished
    // download.
    return u"OrvelSetup-"_s + manifest.latestVersion.toString() + u".exe"_s;
}

bool signatureVerifies(QIODevice &file, const QByteArray &signature, const QByteArray &publisherKeyPem)
{
    // Without a signature or a key nothing verifies, so a build that carries no key cannot accept
    // an installer.
    if (signature.isEmpty() || publisherKeyPem.isEmpty())
        return false;
    // This BIO reads the key's bytes in place rather than copying them, so publisherKeyPem must
    // outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publisherKeyPem.constData(),
                                                                        int(publisherKeyPem.size())),
                                                        &BIO_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    while (!file.atEnd()) {
        // Reads 64 KiB at a time from the device's current position, so the caller must have
        // rewound it. An empty chunk before the end means a read error and fails the check.
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty() || EVP_DigestVerifyUpdate(context.get(), chunk.constData(), size_t(chunk.size())) != 1)
            return false;
    }
    // OpenSSL returns 1 for a match, 0 for a mismatch and may return a negative value on an error,
    // so the result is compared with 1 instead of being taken as true.
    return EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                 size_t(signature.size()))
           == 1;
}

// Why `file`, read from its start, is not the installer the manifest and the publisher
// describe: its size or digest first, then its signature; none when it is that installer.
std::optional<QString> installerMismatch(QIODevice &file, const InstallerInfo &installer, const QByteArray &signature,
                                         const QByteArray &publisherKeyPem)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The size is compared first, so a file of the wrong length is refused without being hashed.
    if (file.size() != installer.sizeBytes || !hash.addData(&file)
        || QString::fromLatin1(hash.result().toHex()) != installer.sha256.toLower())
        return u"Installer SHA-256 doğrulaması başarısız oldu."_s;
    // Hashing left the device at its end; without the rewind the signature would be checked
    // against no data.
    if (!file.seek(0) || !signatureVerifies(file, signature, publisherKeyPem))
        return u"Installer imzası doğrulanamadı."_s;
    return std::nullopt;
}

} // namespace

UpdateManifest fetchUpdateManifest(HttpClient &client, const UpdateConfig &config)
{
    if (!isSafeUpdateAddress(config.manifestUri))
        fail(UpdateFailureCode::invalidConfiguration, u"Güncelleme manifest URL’si güvenli değil."_s);
    QByteArray body;
    try {
        get(client, config.manifestUri.toEncoded(), "application/json", std::chrono::seconds(10),
            u"Güncelleme sunucusu HTTP "_s, {}, [&body](QByteArrayView chunk) {
                body.append(chunk);
                // Tested after each append, so the body can pass the limit by at most one chunk
                // before the transfer is stopped.
                if (body.size() > kMaxManifestBytes)
                    fail(UpdateFailureCode::malformedManifest, u"Güncelleme manifesti izin verilen boyutu aşıyor."_s);
            });
        return UpdateManifest::fromJson(parseJsonUtf8(body.toStdString()), config.installerHost);
    } catch (const UpdateFailureError &) {
        // Kept in front of the general handlers, so a code set inside the try, httpStatus or
        // invalidManifest for example, is not replaced by network.
        throw;
    } catch (const HttpTimeoutError &) {
        fail(UpdateFailureCode::network, u"Güncelleme sunucusu zaman aşımına uğradı."_s);
    } catch (const HttpConnectionError &error) {
        fail(UpdateFailureCode::network, u"Güncelleme sunucusuna bağlanılamadı: "_s + error.message());
    } catch (const FormatError &) {
        fail(UpdateFailureCode::malformedManifest, u"Güncelleme manifesti geçerli JSON değil."_s);
    } catch (const std::exception &error) {
        fail(UpdateFailureCode::network, u"Güncelleme kontrolü başarısız oldu: "_s + errorText(error));
    }
}

QString downloadUpdateInstaller(HttpClient &client, const UpdateManifest &manifest,
                                const std::function<void(double)> &progress)
{
    const InstallerInfo &installer = manifest.installer;
    if (!installer.url.startsWith(u"https://"_s, Qt::CaseInsensitive))
        fail(UpdateFailureCode::download, u"Installer yalnız HTTPS üzerinden indirilebilir."_s);
    const QString path = QDir(updateDownloadDirectory()).filePath(installerFileName(manifest));
    if (QFileInfo::exists(path)) {
        // Only the size is compared here. A file with the right size and the wrong content is
        // deleted by verifyUpdateInstaller(), so it is not found again on the next attempt.
        if (QFileInfo(path).size() == installer.sizeBytes)
            return path; // the verifier still checks it
        QFile::remove(path);
    }
    // The partial download under a name nobody can guess, made only if it did not exist.
    QTemporaryFile file(path + u".XXXXXX.part"_s);
    qint64 received = 0;
    try {
        get(
            client, installer.url.toUtf8(), "application/octet-stream", std::chrono::seconds(30),
            u"Installer sunucusu HTTP "_s,
            [&](const HttpResponseHead &head) {
                // An early refusal when the server announces too much. A smaller or absent length
                // passes here and is settled by the count below.
                if (head.contentLength && *head.contentLength > installer.sizeBytes)
                    fail(UpdateFailureCode::download, u"İndirilen installer beklenenden büyük."_s);
                if (!file.open())
                    fail(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + file.errorString());
            },
            [&](QByteArrayView chunk) {
                // Counted before writing, so no more than sizeBytes reaches the disk. With 200
                // bytes expected, 50 received report 0.25.
                received += chunk.size();
                if (received > installer.sizeBytes)
                    fail(UpdateFailureCode::download, u"İndirilen installer beklenenden büyük."_s);
                if (file.write(chunk.data(), chunk.size()) != chunk.size())
                    fail(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + file.errorString());
                progress(std::clamp(double(received) / double(installer.sizeBytes), 0.0, 1.0));
            });
        if (!file.isOpen() && !file.open())
            fail(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + file.errorString());
        if (!file.flush())
            fail(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + file.errorString());
        // After the flush the size on disk counts too: 990 of 1000 bytes, whether lost on the way
        // or in writing, fail here.
        if (received != installer.sizeBytes || file.size() != installer.sizeBytes)
            fail(UpdateFailureCode::download, u"Installer indirme boyutu doğrulanamadı."_s);
        file.close();
        // The final name appears only once the file is complete and closed, and QFile::rename()
        // does not overwrite, which is why an old file of another size was removed above.
        if (!QFile::rename(file.fileName(), path))
            fail(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + path);
        // Switched off only now: until the rename has succeeded, a throw lets the destructor
        // delete the partial file.
        file.setAutoRemove(false);
        return path;
    } catch (...) {
        try {
            // Rethrown inside a nested try to sort the error by type; a code already chosen above
            // passes unchanged.
            throw;
        } catch (const UpdateFailureError &) {
            throw;
        } catch (const HttpTimeoutError &) {
            fail(UpdateFailureCode::network, u"Installer indirme zaman aşımına uğradı."_s);
        } catch (const HttpConnectionError &error) {
            fail(UpdateFailureCode::network, u"Installer indirilemedi: "_s + error.message());
        } catch (const std::exception &error) {
            fail(UpdateFailureCode::download, u"Installer indirilemedi: "_s + errorText(error));
        }
    }
}

QByteArray fetchInstallerSignature(HttpClient &client, const InstallerInfo &installer)
{
    QByteArray signature;
    try {
        get(client, (installer.url + u".sig"_s).toUtf8(), "application/octet-stream", std::chrono::seconds(30),
            u"Installer sunucusu HTTP "_s, {}, [&signature](QByteArrayView chunk) {
                signature.append(chunk);
                // An oversized answer is taken for a bad signature, not a network fault. An empty
                // one is returned as it is and refused later by signatureVerifies().
                if (signature.size() > kMaxSignatureBytes)
                    fail(UpdateFailureCode::integrityMismatch, u"Installer imzası geçersiz."_s);
            });
    } catch (const UpdateFailureError &) {
        throw;
    } catch (const std::exception &error) {
        fail(UpdateFailureCode::network, u"Installer imzası indirilemedi: "_s + errorText(error));
    }
    return signature;
}

void verifyUpdateInstaller(const QString &path, const InstallerInfo &installer, const QByteArray &signature,
                           const QByteArray &publisherKeyPem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(UpdateFailureCode::integrityMismatch, u"Installer doğrulama dosyası bulunamadı."_s);
    const std::optional<QString> mismatch = installerMismatch(file, installer, signature, publisherKeyPem);
    // Closed before the removal below, since Windows does not delete a file that is held open.
    file.close();
    if (mismatch) {
        QFile::remove(path);
        fail(UpdateFailureCode::integrityMismatch, *mismatch);
    }
}

QStringList updateInstallerArguments(const QString &appDirectory)
{
    // The folder is part of one list element, so a path with spaces stays one argument.
    return {u"/VERYSILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s, u"/CLOSEAPPLICATIONS"_s,
            u"/UPDATE"_s, u"/DIR="_s + QDir::toNativeSeparators(appDirectory)};
}

qint64 launchUpdateInstaller(const QString &path, const InstallerInfo &installer, const QByteArray &signature,
                             const QByteArray &publisherKeyPem, const QString &appDirectory)
{
    const QFileInfo file(path);
    if (!file.exists() || !path.toLower().endsWith(u".exe"_s))
        fail(UpdateFailureCode::installerLaunch, u"Doğrulanmış installer dosyası bulunamadı."_s);
    // The file was verified before the close sequence and may have been changed since: what
    // starts is a copy nobody can change, verified again.
    SealedInstallerCopy copy(path);
    // A mismatch here deletes the download at `path`, so that the next attempt does not reuse it.
    if (const std::optional<QString> mismatch = installerMismatch(copy.contents(), installer, signature, publisherKeyPem)) {
        QFile::remove(path);
        fail(UpdateFailureCode::integrityMismatch, *mismatch);
    }
    qint64 pid = 0;
    // Started directly, never through a shell: QProcess quotes each argument by the platform's rules.
    if (!QProcess::startDetached(copy.program(), updateInstallerArguments(appDirectory), file.absolutePath(), &pid))
        fail(UpdateFailureCode::installerLaunch, u"Installer başlatılamadı: "_s + path);
    // A start reported as successful but without a process id counts as a failed launch.
    if (pid < 1)
        fail(UpdateFailureCode::installerLaunch, u"Installer başlatılamadı."_s);
    return pid;
}

} // namespace orvel
