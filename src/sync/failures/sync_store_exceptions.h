#pragma once

#include "core/errors/errors.h"
#include "core/utils/instant.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace orvel {

// The failures of the outbox and apply stores that the failure presentation tells apart.

// This device's local data is bound to another sync account.
class SyncLocalProfileBindingException : public OrvelError {
public:
    SyncLocalProfileBindingException()
        : OrvelError(QStringLiteral("Bu cihazdaki Orvel verileri başka bir hesaba bağlı. Verileri korumak için önce o "
                                    "hesapla giriş yapın veya güvenli bir profil aktarımı kullanın."))
    {
    }
};

// Only a full snapshot can repair the local state.
class SyncSnapshotRecoveryRequiredException : public OrvelError {
public:
    explicit SyncSnapshotRecoveryRequiredException(
        QString message = QStringLiteral("Yerel Sync durumu yalnızca tam snapshot ile onarılabilir."))
        : OrvelError(std::move(message))
    {
    }
};

// An inbound inventory category's name collides, ignoring case, with another category.
class CreatorCategoryNameConflictException : public SyncSnapshotRecoveryRequiredException {
public:
    explicit CreatorCategoryNameConflictException(QString categoryName)
        : SyncSnapshotRecoveryRequiredException(QStringLiteral("Envanter kategorisi adı başka bir kayıtla çakışıyor.")),
          _categoryName(std::move(categoryName))
    {
    }
    const QString &categoryName() const { return _categoryName; }

private:
    QString _categoryName;
};

class SyncApplyException : public OrvelError {
public:
    using OrvelError::OrvelError;
    QString text() const { return QStringLiteral("SyncApplyException: ") + message(); }
};

namespace detail {

// A pulled change met an outbox entry of the same entity that a push still holds.
class LiveLeaseException : public SyncApplyException {
public:
    LiveLeaseException(const QString &entityType, const QString &entityKey, std::optional<Instant> leaseUntil)
        : SyncApplyException(entityType + QStringLiteral("/") + entityKey + QStringLiteral(" pull sırasında hâlâ in-flight.")),
          _leaseUntil(leaseUntil)
    {
    }
    const std::optional<Instant> &leaseUntil() const { return _leaseUntil; }

private:
    std::optional<Instant> _leaseUntil;
};

// The page waits for entities that neither it nor the local tables hold; the first five,
// each as "type/sync id".
class UnresolvedSyncDependenciesException : public SyncApplyException {
public:
    explicit UnresolvedSyncDependenciesException(QStringList dependencies)
        : SyncApplyException(QStringLiteral("Pull ilişkileri çözülemedi: ") + dependencies.join(QStringLiteral(", "))),
          _dependencies(std::move(dependencies))
    {
    }
    const QStringList &dependencies() const { return _dependencies; }

private:
    QStringList _dependencies;
};

// A finished snapshot holds records that refer to rows it lacks (a device pushed them before
// their parents); applying it as staged would fail at every later attempt.
class SnapshotOrphansException : public SyncApplyException {
public:
    using SyncApplyException::SyncApplyException;
};

// A remote delete that must wait: local rows still depend on its target.
class DeferredDeleteBlockedException : public SyncApplyException {
public:
    using SyncApplyException::SyncApplyException;
};

// The running focus timer holds the delete's target or a row that would leave with it.
class ActiveTimerDeleteBlockedException : public DeferredDeleteBlockedException {
public:
    using DeferredDeleteBlockedException::DeferredDeleteBlockedException;
};

// A remote change this device refuses for good (a payload it cannot decode, an immutable
// record that differs, a link whose sync id names other ends): it is set aside with its
// reason, the page goes on.
class SyncChangeRefusedException : public SyncApplyException {
public:
    using SyncApplyException::SyncApplyException;
};

} // namespace detail

} // namespace orvel
