#pragma once

#include "core/errors/errors.h"
#include "core/utils/instant.h"

#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace orvel {

// The transport's failures. Each carries the Turkish message the transport chose; the user
// never reads it, only the presentation made of the class (SyncFailurePresentation).
class SyncException : public OrvelError {
public:
    // What the engine stores as the last error of a failed outbox entry.
    QString text() const { return QStringLiteral("SyncException: ") + message(); }

protected:
    using OrvelError::OrvelError;
};

class SyncConfigurationException : public SyncException {
public:
    using SyncException::SyncException;
};

class SyncConnectionException : public SyncException {
public:
    SyncConnectionException() : SyncException(QStringLiteral("Orvel Sync bağlantısı kurulamadı.")) {}
};

class SyncTimeoutException : public SyncException {
public:
    explicit SyncTimeoutException(QString message = QStringLiteral("Sync isteği zaman aşımına uğradı."))
        : SyncException(std::move(message))
    {
    }
};

// A stored cooldown still runs, until `until` when it is known. `waitsForInterruptedPush`: the
// outbox still holds rows of a push that never heard its answer, and pulls wait for their lease.
class SyncCooldownException : public SyncException {
public:
    explicit SyncCooldownException(std::optional<Instant> until = std::nullopt, bool waitsForInterruptedPush = false)
        : SyncException(QStringLiteral("Sunucu geçici olarak yeniden denenmeyi bekliyor.")), _until(until),
          _waitsForInterruptedPush(waitsForInterruptedPush)
    {
    }
    const std::optional<Instant> &until() const { return _until; }
    bool waitsForInterruptedPush() const { return _waitsForInterruptedPush; }

private:
    std::optional<Instant> _until;
    bool _waitsForInterruptedPush;
};

// A non-2xx answer. Only a 429 carries a wait; `code` is the server's machine-readable code as
// sent (trimmed), `categoryName` the inventory category a name conflict is about.
class SyncHttpException : public SyncException {
public:
    SyncHttpException(int statusCode, QString message, std::optional<std::chrono::microseconds> retryAfter = {},
                      std::optional<QString> code = {}, std::optional<QString> categoryName = {})
        : SyncException(std::move(message)), _statusCode(statusCode), _retryAfter(retryAfter), _code(std::move(code)),
          _categoryName(std::move(categoryName))
    {
    }
    int statusCode() const { return _statusCode; }
    const std::optional<std::chrono::microseconds> &retryAfter() const { return _retryAfter; }
    const std::optional<QString> &code() const { return _code; }
    const std::optional<QString> &categoryName() const { return _categoryName; }

private:
    int _statusCode;
    std::optional<std::chrono::microseconds> _retryAfter;
    std::optional<QString> _code;
    std::optional<QString> _categoryName;
};

class SyncUnauthorizedException : public SyncHttpException {
public:
    SyncUnauthorizedException() : SyncHttpException(401, QStringLiteral("Sync yetkilendirmesi geçersiz.")) {}
};

class SyncForbiddenException : public SyncHttpException {
public:
    explicit SyncForbiddenException(QString message = QStringLiteral("Sync isteği reddedildi."))
        : SyncHttpException(403, std::move(message))
    {
    }
};

// The server took an account request but its status does not prove that it was carried out.
class SyncMutationUnconfirmedException : public SyncException {
public:
    SyncMutationUnconfirmedException()
        : SyncException(QStringLiteral("Hesap isteği alındı; işlemin tamamlandığı doğrulanamadı."))
    {
    }
};

// The HTTPS client failed otherwise than by its connection or a time-out: a certificate it
// refused, an answer it could not read as HTTP. The client's own text follows the message.
class SyncClientException : public SyncException {
public:
    explicit SyncClientException(const QString &clientText)
        : SyncException(QStringLiteral("Sync isteği tamamlanamadı: ") + clientText)
    {
    }
};

class SyncProtocolException : public SyncException {
public:
    using SyncException::SyncException;
};

class SyncResponseTooLargeException : public SyncException {
public:
    explicit SyncResponseTooLargeException(QString message = QStringLiteral("Sync yanıtı boyut sınırını aşıyor."))
        : SyncException(std::move(message))
    {
    }
};

class SyncSnapshotRequiredException : public SyncException {
public:
    SyncSnapshotRequiredException() : SyncException(QStringLiteral("Yerel Sync geçmişi için tam snapshot gerekli.")) {}
};

// The sync configuration of this build refuses to give a server address.
class SyncAccountConfigurationException : public OrvelError {
public:
    using OrvelError::OrvelError;
};

// The stored session cannot be used or was changed by someone else.
class SyncSessionException : public OrvelError {
public:
    explicit SyncSessionException(
        QString message = QStringLiteral("Sync oturumu başka bir işlem tarafından eşzamanlı olarak değiştirildi."))
        : OrvelError(std::move(message))
    {
    }
    QString text() const { return QStringLiteral("SyncSessionException: ") + message(); }
};

class SyncSessionMissingException : public SyncSessionException {
public:
    SyncSessionMissingException() : SyncSessionException(QStringLiteral("Aktif Sync oturumu bulunamadı.")) {}
};

class SyncSessionExpiredException : public SyncSessionException {
public:
    SyncSessionExpiredException() : SyncSessionException(QStringLiteral("Sync oturumunun yenileme süresi doldu.")) {}
};

class SyncSessionIdentityException : public SyncSessionException {
public:
    SyncSessionIdentityException()
        : SyncSessionException(QStringLiteral("Yenilenen Sync oturumu farklı hesap veya cihaza ait."))
    {
    }
};

class SyncSessionSupersededException : public SyncSessionException {
public:
    SyncSessionSupersededException()
        : SyncSessionException(QStringLiteral("Oturum başka bir işlemde değişti; eski işlem uygulanmadı."))
    {
    }
};

class SyncSessionDeviceActionUnresolvedException : public SyncSessionException {
public:
    SyncSessionDeviceActionUnresolvedException()
        : SyncSessionException(QStringLiteral("Önceki cihaz işleminin sonucu doğrulanamadı. Yerel çalışma korunuyor; "
                                              "yeni bulut oturumu başlatılmadı."))
    {
    }
};

// The secure session entry or its lock file failed.
class SyncSessionStorageException : public OrvelError {
public:
    using OrvelError::OrvelError;
    QString text() const { return QStringLiteral("SyncSessionStorageException: ") + message(); }
};

class SyncEngineException : public OrvelError {
public:
    using OrvelError::OrvelError;
    QString text() const { return QStringLiteral("SyncEngineException: ") + message(); }
};

class SyncRunPausedException : public OrvelError {
public:
    SyncRunPausedException() : OrvelError(QStringLiteral("Hesap geçişi sürüyor.")) {}
    QString text() const { return QStringLiteral("SyncRunPausedException: Hesap geçişi sürüyor."); }
};

} // namespace orvel
