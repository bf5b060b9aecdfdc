/*
 * Streams the account export over HTTP into a ".part" file beside the destination and renames it
 * into place once the whole body has arrived. The head callback picks the route by status: a 2xx
 * body goes to the file, while other bodies are gathered in a bounded memory buffer and turned
 * into an exception after the transfer. Failures from the callbacks, the file and the client meet
 * in one catch block, which removes the partial file and translates the HTTP client's errors into
 * the sync exceptions that callers handle.
 */
#include "sync/transport/orvel_sync_transport.h"

#include "core/platform/curl_http_client.h"
#include "core/platform/private_directory.h"
#include "sync/failures/sync_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

void removeQuietly(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace

void OrvelSyncTransport::downloadAccountExport(const QString &accessToken, const QString &destination)
{
    _ensureOpen();
    if (destination.trimmed().isEmpty())
        throw SyncConfigurationException(u"Hesap dışa aktarma hedefi veya boyut sınırı geçersiz."_s);
    const QString partial = destination + u".part"_s;
    // A client of its own: the download must not hold one of the pools' connections for long.
    CurlHttpClient client(HttpClientOptions{1, std::chrono::seconds(15), std::chrono::seconds(15),
                                            _seam.extraCaCertificates});
    QFile file(partial);
    try {
        // A partial file left by an interrupted earlier download goes first, so a refused request
        // cannot leave the old one lying there.
        removeQuietly(partial);
        QDir().mkpath(QFileInfo(destination).absolutePath());
        HttpRequest request;
        request.method = "GET";
        request.url = _uri(u"/v1/auth/account/export"_s);
        request.phaseTimeout = _seam.requestTimeout;
        request.timeoutBetweenChunks = true;
        request.headers.emplace_back("Accept", "application/x-ndjson");
        request.headers.emplace_back("Authorization", "Bearer " + accessToken.toUtf8());
        // Shared by both callbacks and the code after send: the head sets status, and the chunk
        // callback relies on it to choose between file and errorBody.
        int status = 0;
        qint64 written = 0;
        QByteArray errorBody;
        client.send(
            request,
            [&](const HttpResponseHead &head) {
                status = head.status;
                if (status == 401)
                    throw SyncUnauthorizedException();
                if (status == 403)
                    throw SyncForbiddenException(u"Hesap dışa aktarma isteği reddedildi."_s);
                if (status < 200 || status >= 300) {
                    // A declared length allows refusal before the body is read. The header may be
                    // absent, so the chunk callback counts the bytes as well.
                    if (head.contentLength && *head.contentLength > kResponseLimit)
                        throw SyncResponseTooLargeException();
                    return;
                }
                if (head.contentLength && *head.contentLength > kExportLimit)
                    throw SyncResponseTooLargeException(u"Hesap dışa aktarma dosyası boyut sınırını aşıyor."_s);
                // Opened only after a 2xx head, so an error answer creates no file. The
                // permissions are given at creation, leaving no moment when the export exists with
                // wider ones.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kPrivateFilePermissions))
                    throw StateError(u"Cannot open "_s + partial + u": "_s + file.errorString());
            },
            [&](QByteArrayView chunk) {
                if (status < 200 || status >= 300) {
                    if (errorBody.size() + chunk.size() > kResponseLimit)
                        throw SyncResponseTooLargeException();
                    errorBody.append(chunk);
                    return;
                }
                // Checked before the write, so the file does not grow past the limit: a total of
                // exactly 536870912 bytes passes, one more is refused.
                if (written + chunk.size() > kExportLimit)
                    throw SyncResponseTooLargeException(u"Hesap dışa aktarma dosyası boyut sınırını aşıyor."_s);
                if (file.write(chunk.data(), chunk.size()) != chunk.size())
                    throw StateError(u"Cannot write "_s + partial + u": "_s + file.errorString());
                written += chunk.size();
            });
        if (status < 200 || status >= 300) {
            const detail::SyncServerError error = detail::readServerError(QString::fromUtf8(errorBody), status);
            throw SyncHttpException(status, error.message, std::nullopt, error.code, error.categoryName);
        }
        // QFile buffers writes, so a full disk may show only here, while the previous destination
        // still exists.
        if (!file.flush())
            throw StateError(u"Cannot flush "_s + partial + u": "_s + file.errorString());
        file.close();
        // Tested before the old destination is removed, so an empty answer does not replace an
        // earlier export.
        if (written == 0)
            throw SyncProtocolException(u"Hesap dışa aktarma dosyası boş döndü."_s);
        removeQuietly(destination);
        if (!QFile::rename(partial, destination))
            throw StateError(u"Cannot rename "_s + partial + u" to "_s + destination);
    } catch (...) {
        // Closed before the removal, because Windows does not delete a file that is still open.
        file.close();
        client.close(true);
        removeQuietly(partial);
        // Rethrows the current exception to sort it by type. Sync exceptions pass through as they
        // are, and a type without a handler below, such as StateError, also leaves unchanged.
        try {
            throw;
        } catch (const SyncException &) {
            throw;
        } catch (const HttpTimeoutError &) {
            throw SyncTimeoutException(u"Hesap dışa aktarma isteği zaman aşımına uğradı."_s);
        } catch (const HttpConnectionError &) {
            throw SyncConnectionException();
        } catch (const HttpClientError &error) {
            throw SyncClientException(error.message());
        }
    }
}

} // namespace orvel
